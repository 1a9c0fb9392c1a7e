#pragma once
// The quotients of numbers that evaluation computes: one IEEE division.
//
// A quotient is a product with a power to a negative exponent (x/y is
// x·y^-1, x/y^2 is x·y^-2).  Where the divisor is a float to such a power,
// the other numbers of the product, folded as the product folds them
// (numeric_fold.hpp), are divided by the double of its positive power in
// one IEEE division, as x/y is computed: multiplying by the rounded
// reciprocal would round twice (3.0/2.5 would be 1.2000000000000002,
// 12/2.5^4 0.30720000000000003, and 0.7/0.1 - 7 would be 0).  Where the
// divisor sorts in the product makes no difference (7.3^4/0.028 divides
// too); two divisors divide in the order of the product.  A divisor with no
// other number beside it keeps its own value, the double of the power; so
// does every divisor where a double on the way is no normal one (the range
// rules of the product then apply to the power, as to any other).  Every
// other product folds as the simplifier folds it, a power evaluated to its
// double first.
//
// Both evaluators walk a product through with_factors_evaluated, each with
// its own evaluation of a factor and of a power.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/math_error.hpp"

namespace zentrope {

// A factor b^e whose exponent is a negative number.
bool is_divisor(const Expression& factor);

// A divisor among the evaluated factors of a product.
struct Divisor {
    std::size_t place;    // how many other evaluated factors come before it
    double value;         // the double of its positive power
    Expression base;      // evaluated
    Expression exponent;  // evaluated

    // Its own value, as `power` makes it.
    template <typename Power>
    EvalResult own_value(Power& power) const {
        ExprList operands{base, exponent};
        return power(operands);
    }
};

// `dividend` divided by each divisor in turn: nothing where it is no
// number, or where a double on the way is no normal one.
std::optional<double> divided(const Expression& dividend, std::span<const Divisor> divisors);

// The numbers among `values`, folded as a product folds them.
Expression folded_numbers(const ExprList& values);

namespace quotients {

// The double of b^-e for an evaluated float b and negative exponent e,
// where `power` makes that a normal double.
template <typename Power>
std::optional<double> positive_power_double(Power& power, const Expression& base, const Expression& exponent) {
    if (!base.is_number() || !base.as_number().is_float()) return std::nullopt;
    if (exponent.is_number() && exponent.as_number().is_exactly(-1)) {
        const double d = base.as_number().as_float();  // x/y: the float itself
        if (!std::isnormal(d)) return std::nullopt;
        return d;
    }
    ExprList positive{base, Expression::mul({Expression::integer(-1), exponent})};
    EvalResult value = power(positive);
    const Expression* number = std::get_if<Expression>(&value);
    if (!number || !number->is_number() || !number->as_number().is_float()) return std::nullopt;
    const double d = number->as_number().as_float();
    if (!std::isnormal(d)) return std::nullopt;
    return d;
}

// The evaluated factors `values` (the divisors taken out) with the divisors
// applied: the numbers among them folded and divided by each divisor, or,
// without numbers, the first divisor's own value divided by the others;
// where that cannot be, each divisor's own value put back in its place.
template <typename Power>
std::optional<MathError> with_divisors_applied(Power& power, ExprList& values, std::vector<Divisor>& divisors) {
    std::optional<double> quotient;
    if (std::any_of(values.begin(), values.end(), [](const Expression& f) { return f.is_number(); })) {
        quotient = divided(folded_numbers(values), divisors);
    } else if (divisors.size() > 1) {
        EvalResult first = divisors.front().own_value(power);
        if (failed(first)) return take_error(first);
        quotient = divided(std::get<Expression>(first), std::span<const Divisor>(divisors).subspan(1));
    }
    if (quotient) {
        std::erase_if(values, [](const Expression& f) { return f.is_number(); });
        values.push_back(Expression::float_value(*quotient));
        return std::nullopt;
    }
    ExprList out;
    out.reserve(values.size() + divisors.size());
    std::size_t next = 0;
    for (Divisor& divisor : divisors) {
        while (next < divisor.place) out.push_back(std::move(values[next++]));
        EvalResult value = divisor.own_value(power);
        if (failed(value)) return take_error(value);
        out.push_back(take_value(value));
    }
    while (next < values.size()) out.push_back(std::move(values[next++]));
    values = std::move(out);
    return std::nullopt;
}

}  // namespace quotients

// Evaluates the factors of a product in order (the first error ends it),
// the divisors dividing the other numbers where they can, and makes the
// result from the evaluated factors with `build`; `evaluate_item` evaluates
// a factor, `power` makes the value of a power from its evaluated [base,
// exponent].
template <typename Evaluate, typename Power, typename Build>
EvalResult with_factors_evaluated(Evaluate& evaluate_item, Power&& power, const ExprList& factors, Build&& build) {
    ExprList out;
    out.reserve(factors.size());
    std::vector<Divisor> divisors;
    for (const Expression& factor : factors) {
        if (!is_divisor(factor)) {
            EvalResult r = evaluate_item(factor);
            if (failed(r)) return r;
            out.push_back(take_value(r));
            continue;
        }
        EvalResult base = evaluate_item(factor.base());
        if (failed(base)) return base;
        EvalResult exponent = evaluate_item(factor.exponent());
        if (failed(exponent)) return exponent;
        const Expression& b = std::get<Expression>(base);
        const Expression& k = std::get<Expression>(exponent);
        if (std::optional<double> d = quotients::positive_power_double(power, b, k)) {
            divisors.push_back({out.size(), *d, b, k});
            continue;
        }
        ExprList operands{b, k};
        EvalResult value = power(operands);
        if (failed(value)) return value;
        out.push_back(take_value(value));
    }
    if (!divisors.empty())
        if (std::optional<MathError> error = quotients::with_divisors_applied(power, out, divisors))
            return std::move(*error);
    return build(out);
}

}  // namespace zentrope
