#include "calculus/integrals/rewritten_integrands.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "algebra/expand.hpp"
#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/integration.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/parts_mapped.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/complex_parts.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

using namespace notation;

bool is_unary_call(const Expression& e, FunctionId f) { return is_call(e, f) && e.function_args().size() == 1; }

bool is_square_root(const Expression& e) { return is_unary_call(e, FunctionId::Sqrt); }

bool is_log_of_abs(const Expression& e) {
    return is_unary_call(e, FunctionId::Ln) && is_unary_call(e.function_args()[0], FunctionId::Abs);
}

bool is_log_of_abs_of_complex(const Expression& e) {
    return is_log_of_abs(e) && holds_imaginary_unit(e.function_args()[0].function_args()[0]);
}

// ---- Polynomial factors multiplied out ----

ExprList factors_of(const Expression& e) { return e.is_mul() ? e.operands() : ExprList{e}; }

// The factors of a term, products within it opened too: a multiplied-out
// sum may hold a term such as 2·(x·y).
void append_flat_factors(const Expression& e, ExprList& out) {
    check_stack_depth();
    if (!e.is_mul()) {
        out.push_back(e);
        return;
    }
    for (const Expression& factor : e.operands()) append_flat_factors(factor, out);
}

// x, or x to a power: what multiplying out leaves of the variable in a term.
bool is_power_of_variable(const Expression& e, const Symbol& x) {
    return is_symbol(e, x) || (e.is_pow() && is_symbol(e.base(), x));
}

// The factors of an integrand: free of x, polynomial in x, and the others.
struct FactorKinds {
    ExprList constants;
    ExprList polynomial;
    ExprList others;
};

FactorKinds sort_factors(const Expression& f, const Symbol& x) {
    FactorKinds kinds;
    for (const Expression& factor : factors_of(f)) {
        if (is_free_of_variable(factor, x))
            kinds.constants.push_back(factor);
        else if (is_polynomial_expression(factor))
            kinds.polynomial.push_back(factor);
        else
            kinds.others.push_back(factor);
    }
    return kinds;
}

struct ExpressionHash {
    std::size_t operator()(const Expression& e) const { return e.structure_hash(); }
};

// The terms of a multiplied-out polynomial gathered by their power of x
// (1 for the terms without x): the power and the sum of its coefficients.
struct PowerOfVariable {
    Expression power;
    ExprList coefficients;
};

// Nothing when a term keeps more of x than a power of it: expand left a
// factor as it was (an exponent above its bound, a product too large).
std::optional<std::vector<PowerOfVariable>> gather_by_power(const Expression& polynomial, const Symbol& x) {
    std::vector<PowerOfVariable> gathered;
    std::unordered_map<Expression, std::size_t, ExpressionHash> index;
    for (const Expression& term : polynomial.is_add() ? polynomial.operands() : ExprList{polynomial}) {
        ExprList coefficient, with_variable, factors;
        append_flat_factors(term, factors);
        for (const Expression& factor : factors)
            (is_free_of_variable(factor, x) ? coefficient : with_variable).push_back(factor);
        if (with_variable.size() > 1 || (with_variable.size() == 1 && !is_power_of_variable(with_variable[0], x)))
            return std::nullopt;
        Expression power = with_variable.empty() ? integer(1) : with_variable[0];
        auto [at, added] = index.try_emplace(power, gathered.size());
        if (added) gathered.push_back({std::move(power), {}});
        gathered[at->second].coefficients.push_back(product_of(std::move(coefficient)));
    }
    return gathered;
}

}  // namespace

std::optional<Expression> integrate_multiplied_out(const Expression& f, const Symbol& x, std::uint64_t depth) {
    if (!f.is_mul() && !f.is_pow()) return std::nullopt;
    FactorKinds kinds = sort_factors(f, x);
    const bool expandable = std::any_of(kinds.polynomial.begin(), kinds.polynomial.end(),
                                        [&](const Expression& p) { return !is_power_of_variable(p, x); });
    // A lone sum is integrated term by term by the basic rules already.
    const bool lone_sum = kinds.others.empty() && kinds.polynomial.size() == 1 && kinds.polynomial[0].is_add();
    if (!expandable || lone_sum) return std::nullopt;
    std::optional<std::vector<PowerOfVariable>> powers = gather_by_power(expand(product_of(kinds.polynomial)), x);
    if (!powers) return std::nullopt;
    const Expression rest = product_of(std::move(kinds.others));
    ExprList terms;
    terms.reserve(powers->size());
    for (PowerOfVariable& p : *powers) {
        Expression integral = integrate(times(std::move(p.power), rest), x, depth);
        if (contains_unevaluated_integral(integral)) return std::nullopt;
        terms.push_back(times(Expression::add(std::move(p.coefficients)), std::move(integral)));
    }
    Expression sum = Expression::add(std::move(terms)).simplify();
    if (kinds.constants.empty()) return sum;
    return times(product_of(std::move(kinds.constants)), std::move(sum)).simplify();
}

std::optional<Expression> integrate_with_roots_as_powers(const Expression& f, const Symbol& x, std::uint64_t depth) {
    if (!any_reachable_node(f, is_square_root)) return std::nullopt;
    const Expression rewritten = square_roots_as_powers(f);
    if (rewritten == f) return std::nullopt;
    Expression integral = integrate(rewritten, x, depth);
    if (contains_unevaluated_integral(integral)) return std::nullopt;
    return integral;
}

Expression square_roots_as_powers(const Expression& e) {
    check_stack_depth();
    if (!any_reachable_node(e, is_square_root)) return e;
    if (is_square_root(e)) return power(square_roots_as_powers(e.function_args()[0]), fraction(1, 2));
    return with_parts_mapped(e, square_roots_as_powers);
}

Expression complex_logarithms(const Expression& antiderivative) {
    check_stack_depth();
    if (!any_reachable_node(antiderivative, is_log_of_abs_of_complex)) return antiderivative;
    if (is_log_of_abs_of_complex(antiderivative))
        return call("ln", complex_logarithms(antiderivative.function_args()[0].function_args()[0]));
    return with_parts_mapped(antiderivative, complex_logarithms);
}

}  // namespace zentrope
