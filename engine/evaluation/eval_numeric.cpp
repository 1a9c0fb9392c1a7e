#include "evaluation/eval_numeric.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "core/expression/error_free_sums.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/numbers_power.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/wide_forms.hpp"
#include "core/expression/wide_real.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "evaluation/values_beyond_the_doubles.hpp"
#include "functions/elementary/periodic_reduction.hpp"
#include "functions/evaluate_function.hpp"
#include "functions/real_kernels.hpp"
#include "functions/registry/function_id.hpp"
#include "matrices/unified/matrix.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

bool failed(const EvalResult& r) { return std::holds_alternative<MathError>(r); }
MathError take_error(EvalResult& r) { return std::move(std::get<MathError>(r)); }
Expression take_value(EvalResult& r) { return std::move(std::get<Expression>(r)); }

// Evaluates `items` in order; the first error ends it, otherwise `build`
// makes the result from the evaluated items.
template <typename Evaluate, typename Build>
EvalResult with_evaluated(Evaluate& evaluate_item, const ExprList& items, Build&& build) {
    ExprList out;
    out.reserve(items.size());
    for (const Expression& item : items) {
        EvalResult r = evaluate_item(item);
        if (failed(r)) return r;
        out.push_back(take_value(r));
    }
    return build(out);
}

bool is_leaf(const Expression& e) {
    return e.kind() == ExprKind::Number || e.kind() == ExprKind::Symbol || e.kind() == ExprKind::Constant;
}

// The value of each shared node, evaluated once and reused where the node
// comes again, so that evaluating a graph of shared subtrees costs time
// linear in the graph.  Only values are kept: the first error ends the
// evaluation, and a node that came before it had a value.
template <typename Evaluate>
EvalResult evaluated_once(SharedNodeMemo<Expression>& values, const Expression& e, Evaluate&& evaluate) {
    if (is_leaf(e)) return evaluate(e);
    if (const Expression* known = values.find(e)) return *known;
    EvalResult r = evaluate(e);
    if (const Expression* value = std::get_if<Expression>(&r)) values.remember(e, *value);
    return r;
}

// Zero with no tolerance: a tiny float such as 6.626e-34 is a value, and
// 1/6.626e-34 and ln(1e-11) have values.  A non-number counts when it
// simplifies to such a zero.
bool simplifies_to_exact_zero(const Expression& e) {
    return e.is_number() ? e.is_exact_zero() : e.simplify().is_exact_zero();
}

// to_f64 of a number: each exact part rounded on its own.
double rounded_parts(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return nearest_double(n.as_big_integer());
        case Number::Kind::Rational:
            return nearest_double(n.as_rational().numer) / nearest_double(n.as_rational().denom);
    }
    return 0.0;
}

// The double nearest to a number (a Rational rounded from its exact value).
double nearest_value(const Number& n) {
    return n.is_rational() ? rational_to_f64(n.as_rational()) : rounded_parts(n);
}

// Whether an exact number has a double to compute with: 0, or a normal one.
bool exact_has_double(const Number& n, double nearest) {
    return n.is_float() || n.is_exactly(0) || std::isnormal(nearest);
}

// ---- Quotients ----
//
// A quotient is a product with a power to a negative exponent (x/y is
// x·y^-1, x/y^2 is x·y^-2).  Where the divisor is a float to such a power,
// the other numbers of the product, folded as the product folds them, are
// divided by the double of its positive power in one IEEE division, as x/y
// is computed: multiplying by the rounded reciprocal would round twice
// (3.0/2.5 would be 1.2000000000000002, 12/2.5^4 0.30720000000000003, and
// 0.7/0.1 - 7 would be 0).  Where the divisor sorts in the product makes no
// difference (7.3^4/0.028 divides too); two divisors divide in the order of
// the product.  A divisor with no other number beside it keeps its own
// value, the double of the power; so does every divisor where a double on
// the way is no normal one (the range rules of the product then apply to
// the power, as to any other).  Every other product folds as the simplifier
// folds it, a power evaluated to its double first.

// A factor b^e whose exponent is a negative number.
bool is_divisor(const Expression& factor) {
    return factor.is_pow() && factor.exponent().is_number() && factor.exponent().as_number().is_negative();
}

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

// `dividend` divided by each divisor in turn: nothing where it is no
// number, or where a double on the way is no normal one.
std::optional<double> divided(const Expression& dividend, std::span<const Divisor> divisors) {
    if (!dividend.is_number()) return std::nullopt;
    double quotient = nearest_value(dividend.as_number());
    if (!std::isnormal(quotient)) return std::nullopt;
    for (const Divisor& divisor : divisors) {
        quotient /= divisor.value;
        if (!std::isnormal(quotient)) return std::nullopt;
    }
    return quotient;
}

// The evaluated factors `values` (the divisors taken out) with the divisors
// applied: the numbers among them folded and divided by each divisor, or,
// without numbers, the first divisor's own value divided by the others;
// where that cannot be, each divisor's own value put back in its place.
template <typename Power>
std::optional<MathError> with_divisors_applied(Power& power, ExprList& values, std::vector<Divisor>& divisors) {
    ExprList numbers;
    for (const Expression& f : values)
        if (f.is_number()) numbers.push_back(f);
    std::optional<double> quotient;
    if (!numbers.empty()) {
        quotient = divided(simplify_multiplication(numbers), divisors);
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

// Evaluates the factors of a product in order, as with_evaluated does, the
// divisors dividing the other numbers where they can; `power` makes the
// value of a power from its evaluated [base, exponent].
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
        if (std::optional<double> d = positive_power_double(power, b, k)) {
            divisors.push_back({out.size(), *d, b, k});
            continue;
        }
        ExprList operands{b, k};
        EvalResult value = power(operands);
        if (failed(value)) return value;
        out.push_back(take_value(value));
    }
    if (!divisors.empty())
        if (std::optional<MathError> error = with_divisors_applied(power, out, divisors)) return std::move(*error);
    return build(out);
}

std::optional<Expression> power_in_doubles(const Expression& power);

// 1 divided by the double of b^-e, for a power b^e of a float b to a
// negative exponent e: nothing where a double on the way is no normal one
// (the power then keeps its own value).
std::optional<double> reciprocal_of_positive_power(const Expression& power) {
    std::optional<Expression> positive =
        Expression::pow(power.base(), Expression::mul({Expression::integer(-1), power.exponent()}));
    if (!positive->is_number()) positive = power_in_doubles(*positive);
    if (!positive || !positive->is_number() || !positive->as_number().is_float()) return std::nullopt;
    const double d = positive->as_number().as_float();
    const double reciprocal = 1.0 / d;
    if (!std::isnormal(d) || !std::isnormal(reciprocal)) return std::nullopt;
    return reciprocal;
}

// A power of two numbers that the exact simplifier left standing (a float
// base or exponent, an irrational root such as 2^(1/2)) as a double.
// Absent when the power has no real double value: a negative base to a
// fractional exponent (a complex value), or, from finite operands, a result
// beyond the double range or below the normal doubles (0.5^2000 is no 0).
// The power then stays, and its value is read through the range
// (wide_forms.hpp).
//
// A power with an exact operand (3^0.5, 0.3^2, (98/99)^13996.5, 2.5^(1/3),
// (10^400)^(1/400)) is the double nearest to its exact value, the operands
// taken as they are (numbers_power.hpp): pow would round an exact operand
// first and magnify that rounding by the other, up to thousands of units,
// and is itself not always the nearest.  A power of two floats is the C
// library's pow, within a unit in the last place.
//
// A float to a negative whole exponent is a divisor standing alone (1/0.3^3
// is the power 0.3^-3): 1 divided by the double of its positive power, as
// every divisor of a product divides, so that 1/b^k is Python's 1/b**k.  A
// root (0.3^(-1/3)) is no quotient anyone wrote, and stays the nearest.
std::optional<Expression> power_in_doubles(const Expression& power) {
    if (!power.is_pow() || !power.base().is_number() || !power.exponent().is_number()) return std::nullopt;
    const Number& b = power.base().as_number();
    const Number& x = power.exponent().as_number();
    if (b.is_float() && x.is_integer() && x.as_integer() < 0)
        if (std::optional<double> reciprocal = reciprocal_of_positive_power(power)) return Expression::float_value(*reciprocal);
    if ((!b.is_float() || !x.is_float()) && !b.is_exactly(0))
        if (std::optional<PowerValue> exact = numbers_power_value(b, x)) {
            std::optional<double> value = nearest_normal_double(*exact, b, x);
            if (!value) return std::nullopt;
            return Expression::float_value(*value);
        }
    double base = nearest_value(b);
    double exponent = nearest_value(x);
    if (!exact_has_double(b, base) || !exact_has_double(x, exponent)) return std::nullopt;
    double value = std::pow(base, exponent);
    bool finite_operands = std::isfinite(base) && std::isfinite(exponent);
    if (finite_operands && base != 0.0 && !std::isnormal(value)) return std::nullopt;
    return Expression::float_value(value);
}

// A node that evaluation left as a numeric form because a double on the way
// left the range: the double of its value where that lies inside the range
// again (0.5^2000·2^1990 is 2^-10), else the form as it is.  A form made
// only of numbers is read exactly and rounded once; others through their
// wide value.
Expression through_the_range(Expression value, WideFormMemo& memo) {
    if (value.is_number()) return value;
    std::optional<WideReal> wide = value_through_the_range(value, &memo);
    if (!wide) return value;
    if (std::optional<ExactForm> exact = exact_numbers_value(value)) {
        const double nearest = nearest_double(exact->value);
        if (std::isnormal(nearest) || sgn(exact->value) == 0) return Expression::float_value(nearest);
        return value;
    }
    if (std::optional<double> v = wide->as_double()) return Expression::float_value(*v);
    return value;
}

// The exact sum of the evaluated terms of a sum, each a number or a form
// made only of numbers: the doubles and the other dyadic values (a float
// times a power of two) in one integer scaled by a power of two, anything
// else as a rational.
class ExactSum {
public:
    // Adds a term; false for a term that has no exact value here.
    bool add(const Expression& term) {
        if (term.is_number() && term.as_number().is_float()) {
            const double v = term.as_number().as_float();
            if (!std::isfinite(v)) return false;
            inexact_ = true;
            add_double(v);
            return true;
        }
        if (term.is_number() && term.as_number().is_integer()) {
            add_scaled(mpz_class(static_cast<long>(term.as_number().as_integer())), 0);
            return true;
        }
        if (!term.is_number() && term.kind() != ExprKind::Mul && term.kind() != ExprKind::Pow) return false;
        std::optional<ExactForm> exact = exact_numbers_value(term);
        if (!exact) return false;
        inexact_ = inexact_ || exact->inexact;
        ensure_room_for(rest_, exact->value, BigWork::Sum);
        rest_ += exact->value;
        return true;
    }

    bool inexact() const { return inexact_; }

    // The sum.
    mpq_class total() const {
        mpz_class numer = scaled_, denom = 1;
        if (exponent_ >= 0)
            numer <<= static_cast<mp_bitcnt_t>(exponent_);
        else
            denom <<= static_cast<mp_bitcnt_t>(-exponent_);
        mpq_class total(numer, denom);
        total.canonicalize();
        return total + rest_;
    }

private:
    void add_double(double v) {
        if (v == 0.0) return;
        int e = 0;
        const double mantissa = std::frexp(v, &e);  // v = mantissa·2^e, |mantissa| in [0.5, 1)
        add_scaled(mpz_class(static_cast<long>(std::ldexp(mantissa, 53))), e - 53);
    }

    // Adds m·2^e.
    void add_scaled(const mpz_class& m, long e) {
        if (sgn(m) == 0) return;
        if (sgn(scaled_) == 0) {
            scaled_ = m;
            exponent_ = e;
        } else if (e >= exponent_) {
            scaled_ += m << static_cast<mp_bitcnt_t>(e - exponent_);
        } else {
            scaled_ <<= static_cast<mp_bitcnt_t>(exponent_ - e);
            scaled_ += m;
            exponent_ = e;
        }
    }

    mpz_class scaled_;   // the dyadic part is scaled_·2^exponent_
    long exponent_ = 0;
    mpq_class rest_;
    bool inexact_ = false;
};

// A sum of doubles added in IEEE arithmetic with the error of every step
// carried beside it (each error is a double, exactly): the double nearest to
// the exact sum wherever the carried errors, and a bound on the rounding of
// their own sum, leave no doubt about it, which is nearly always; exact
// arithmetic settles the rest.
class CarriedSum {
public:
    void add(double x) {
        const auto [sum, error] = two_sum(sum_, x);
        sum_ = sum;
        errors_ += error;
        error_sizes_ += std::fabs(error);
        ++count_;
    }

    // The double nearest to the exact sum, when it is beyond doubt.
    std::optional<double> nearest() const {
        const auto [d, error] = two_sum(sum_, errors_);
        if (!std::isfinite(d) || !std::isfinite(error_sizes_)) return std::nullopt;
        // The errors' own sum is off by at most (n - 1)·u·Σ|error| (u = 2^-53;
        // additions below the normal doubles are exact), taken twice over.
        const double bound = error_sizes_ == 0.0 ? 0.0
                                                 : 2.0 * count_ * 0x1p-53 * error_sizes_ + count_ * 0x1p-1074;
        // The exact sum lies within |error| + bound of d: inside half the gap
        // to either neighbour, it rounds to d.
        const double gap = std::min(std::nextafter(d, INFINITY) - d, d - std::nextafter(d, -INFINITY));
        if (2.0 * (std::fabs(error) + bound) * (1 + 0x1p-40) < gap) return d;
        return std::nullopt;
    }

private:
    double sum_ = 0.0, errors_ = 0.0, error_sizes_ = 0.0;
    double count_ = 0;
};

// The double of a term that is a finite float, or an integer that a double
// holds exactly.
std::optional<double> double_term(const Expression& term) {
    if (!term.is_number()) return std::nullopt;
    const Number& n = term.as_number();
    if (n.is_float() && std::isfinite(n.as_float())) return n.as_float();
    constexpr std::int64_t kExact = std::int64_t{1} << 53;
    if (n.is_integer() && n.as_integer() >= -kExact && n.as_integer() <= kExact)
        return static_cast<double>(n.as_integer());
    return std::nullopt;
}

// The double nearest to the sum of terms that are all floats or small
// integers, a float among them; nothing for other terms, or where IEEE
// addition with its errors carried cannot tell.
std::optional<double> nearest_sum_of_doubles(const ExprList& terms) {
    CarriedSum sum;
    bool has_float = false;
    for (const Expression& term : terms) {
        std::optional<double> v = double_term(term);
        if (!v) return std::nullopt;
        has_float = has_float || term.as_number().is_float();
        sum.add(*v);
    }
    if (!has_float) return std::nullopt;
    return sum.nearest();
}

// The evaluated terms of a sum, all numbers or forms made only of numbers
// with a float among them, added exactly and rounded once: the double where
// a normal one holds the value (1.0 + 2^-53 + 3·2^-57 is 1.0000000000000002,
// where adding them one at a time would tie back to 1.0, and 1.0 - 1.0 +
// 1e-310 keeps the tiny term) or where it is a double exactly, 0 where they
// cancel exactly.  Nothing where no double holds the value, or for any
// other sum: the sum then takes the simplifier's form, read through the
// range.
std::optional<Expression> rounded_once(const ExprList& terms) {
    if (terms.size() < 2) return std::nullopt;
    if (std::optional<double> nearest = nearest_sum_of_doubles(terms)) {
        // A sum of doubles is a whole multiple of the least subnormal: below
        // the normal doubles it is a double exactly, and 0 where that is 0.
        if (*nearest == 0.0) return Expression::integer(0);
        return Expression::float_value(*nearest);
    }
    ExactSum sum;
    for (const Expression& term : terms)
        if (!sum.add(term)) return std::nullopt;
    if (!sum.inexact()) return std::nullopt;
    const mpq_class total = sum.total();
    if (sgn(total) == 0) return Expression::integer(0);
    const double nearest = nearest_double(total);
    if (std::isnormal(nearest) || (std::isfinite(nearest) && mpq_class(nearest) == total))
        return Expression::float_value(nearest);
    return std::nullopt;
}

// The doubles that IEEE arithmetic gives a numeric tree, infinities and
// flushed zeros included: the nearest double of a form beyond the range
// that the wide forms do not read (a call of a special function that
// underflowed, inside a product).  Numbers, sums, products, powers and
// calls that have a real kernel; nothing for anything else.
class IeeeValue {
public:
    std::optional<double> operator()(const Expression& e) {
        if (++nodes_ > kMaxNodes) return std::nullopt;
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: return nearest_value(e.as_number());
            case ExprKind::Add:
            case ExprKind::Mul: {
                const bool product = e.is_mul();
                double total = product ? 1.0 : 0.0;
                for (const Expression& operand : e.operands()) {
                    std::optional<double> v = (*this)(operand);
                    if (!v) return std::nullopt;
                    total = product ? total * *v : total + *v;
                }
                return total;
            }
            case ExprKind::Pow: {
                std::optional<double> base = (*this)(e.base()), exponent = (*this)(e.exponent());
                if (!base || !exponent) return std::nullopt;
                return std::pow(*base, *exponent);
            }
            case ExprKind::Function: return call(e);
            default: return std::nullopt;
        }
    }

private:
    std::optional<double> call(const Expression& e) {
        const RealKernel* kernel = find_real_kernel(e.function_id());
        const ExprList& args = e.function_args();
        if (!kernel) return std::nullopt;
        if (args.size() == 1 && kernel->unary) {
            std::optional<double> v = (*this)(args[0]);
            if (v) return finite_value(kernel->unary(*v), {*v});
        } else if (args.size() == 2 && kernel->binary) {
            std::optional<double> a = (*this)(args[0]), b = (*this)(args[1]);
            if (a && b) return finite_value(kernel->binary(*a, *b), {*a, *b});
        } else if (args.size() == 2 && kernel->indexed && args[0].is_number() && args[0].as_number().is_integer()) {
            const std::int64_t n = args[0].as_number().as_integer();
            std::optional<double> v = (*this)(args[1]);
            if (v && n >= kernel->min_index && n <= kernel->max_index) return finite_value(kernel->indexed(n, *v), {*v});
        }
        return std::nullopt;
    }

    // A kernel's infinity at finite arguments is a pole (zeta(1.0), cot(0.0))
    // as often as an overflow, and the kernel cannot tell which: no value.
    // The functions whose values overflow are read by the wide forms first.
    static std::optional<double> finite_value(double value, std::initializer_list<double> arguments) {
        const bool finite_arguments = std::all_of(arguments.begin(), arguments.end(), [](double a) { return std::isfinite(a); });
        if (std::isinf(value) && finite_arguments) return std::nullopt;
        return value;
    }

    static constexpr int kMaxNodes = 256;
    int nodes_ = 0;
};

// The double nearest to the value of a numeric form `form` whose wide value
// is `wide`: ±inf beyond the range, a subnormal or ±0 below the normal
// doubles.  A form made only of numbers is rounded once from its exact
// value (0.5^1040 + 1.0000000000009095·0.5^1075 is 2^-1040 + 2^-1074, where
// the wide value would round twice).
struct NearestDouble {
    double value;
    bool of_zero;  // the form's value is 0
};
NearestDouble nearest_double_of(const Expression& form, const WideReal& wide) {
    if (std::optional<ExactForm> exact = exact_numbers_value(form))
        return {nearest_double(exact->value), sgn(exact->value) == 0};
    return {wide.nearest_double(), wide.is_zero()};
}

// That double at the root of an evaluation: a subnormal one too.  Nothing
// where it is no double: ±inf beyond the largest double, 0 for a value that
// is not 0.
std::optional<double> double_at_the_root(const NearestDouble& nearest) {
    if (std::isinf(nearest.value) || (nearest.value == 0.0 && !nearest.of_zero)) return std::nullopt;
    return nearest.value;
}

// Evaluation's error for a value that no double holds.
MathError outside_the_double_range(const NearestDouble& nearest) {
    if (std::isinf(nearest.value)) return MathError::NumericOverflow{"evaluation beyond the double range"};
    return MathError::NumericOverflow{"evaluation below the double range", true};
}

bool is_float_number(const Expression& e) { return e.is_number() && e.as_number().is_float(); }

// An evaluated argument that is a sum of numbers with a float part whose
// value lies below the normal doubles (a subnormal float beside terms it
// does not hold exactly, which the sum keeps): the double nearest to its
// value.  Nothing for any other argument: a power or a product below the
// doubles, or a sum of them without a float, keeps the call, as it did
// before sums kept such terms.
std::optional<NearestDouble> sum_below_the_normals(const Expression& argument, WideFormMemo& memo) {
    if (!argument.is_add() || std::none_of(argument.operands().begin(), argument.operands().end(), is_float_number))
        return std::nullopt;
    std::optional<WideReal> wide = value_through_the_range(argument, &memo);
    if (!wide) return std::nullopt;
    const NearestDouble nearest = nearest_double_of(argument, *wide);
    if (!(std::fabs(nearest.value) < std::numeric_limits<double>::min())) return std::nullopt;
    return nearest;
}

// A call's evaluated arguments with each sum below the normal doubles put
// in as its nearest double, as an argument computed in doubles would be:
// a function that does not read such a sum through the range (cos, abs)
// takes that double (cos(5e-324 + 5e-324^2) is cos(5e-324), 1).  `unheld`
// is a sum whose value is not 0 but rounds to 0: it has no double; it
// stays in `args` at `unheld_at`.
struct ArgumentsAtDoubles {
    ExprList args;
    std::optional<NearestDouble> unheld;
    std::size_t unheld_at = 0;
};

// Nothing where no argument is such a sum.
std::optional<ArgumentsAtDoubles> sums_at_their_doubles(const ExprList& args, WideFormMemo& memo) {
    std::optional<ArgumentsAtDoubles> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<NearestDouble> nearest = sum_below_the_normals(args[i], memo);
        if (!nearest) continue;
        if (!out) out = ArgumentsAtDoubles{args, std::nullopt};
        std::optional<double> v = double_at_the_root(*nearest);
        if (!v) {
            out->unheld = nearest;
            out->unheld_at = i;
            return out;
        }
        out->args[i] = Expression::float_value(*v);
    }
    return out;
}

// The functions that have no real value at any negative number, however
// near 0 it lies.
bool is_undefined_below_zero(FunctionId id) {
    return id == FunctionId::Ln || id == FunctionId::Log || id == FunctionId::Log10 || id == FunctionId::Sqrt;
}

// What evaluation in the real domain makes of `call` at arguments that
// hold a sum no double holds, `value` being the call there:
// - a value read from the sum's own (gamma of it lies beyond the doubles),
//   named at the root for where that value lies;
// - where the sum is negative and the function has no real value below 0,
//   what any negative number gets: the branch cut of ln and log, the
//   domain error of sqrt, the call of log10 (log10(-1) stays).  The sum's
//   double, -0, would meet the pole of ln instead;
// - else the error of the sum itself, as it is alone.
EvalResult at_an_unheld_sum(const Expression& call, const Expression& value, const ArgumentsAtDoubles& at_doubles,
                            WideFormMemo& memo) {
    if (value_through_the_range(value, &memo)) return value;
    const NearestDouble& sum = *at_doubles.unheld;
    const FunctionId id = call.function_id();
    if (at_doubles.unheld_at == 0 && std::signbit(sum.value) && is_undefined_below_zero(id)) {
        constexpr double kNegativeNextToZero = -std::numeric_limits<double>::denorm_min();
        if (auto error = real_domain_error(id, kNegativeNextToZero, at_doubles.args.front())) return std::move(*error);
        return value;
    }
    return outside_the_double_range(sum);
}

bool involves_float(const Expression& power) {
    return power.is_pow() && ((power.base().is_number() && power.base().as_number().is_float()) ||
                              (power.exponent().is_number() && power.exponent().as_number().is_float()));
}

// ---- Numeric evaluation ----

std::optional<double> constant_value(MathConstant c) {
    switch (c) {
        case MathConstant::Pi: return 3.141592653589793;
        case MathConstant::E: return 2.718281828459045;
        case MathConstant::GoldenRatio: return 1.618033988749895;
        case MathConstant::EulerGamma: return 0.5772156649015329;
        case MathConstant::TribonacciConstant: return 1.839286755214161;
        default: return std::nullopt;  // I, the infinities and Undefined stay as they are
    }
}

// How deep numeric evaluation may go into the values of calls (a closed
// form evaluated again, a call retried at float arguments): each turn is a
// new evaluation, so the bound keeps a value that names itself from looping.
constexpr unsigned kMaxValueNesting = 8;

Expression numeric_call_value(const Expression& call, const ExprList& args, unsigned nesting);

class NumericEvaluation {
public:
    explicit NumericEvaluation(unsigned nesting = 0) : nesting_(nesting) {}

    EvalResult operator()(const Expression& e) {
        return evaluated_once(values_, e, [this](const Expression& node) { return evaluate_node(node); });
    }

private:
    EvalResult evaluate_node(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Symbol:
            case ExprKind::Calculus:
            case ExprKind::MethodCall:
                return e;
            case ExprKind::Constant: {
                auto value = constant_value(e.as_constant());
                return value ? Expression::float_value(*value) : e;
            }
            case ExprKind::Add:
                return then(e.operands(), [this](ExprList& t) {
                    if (std::optional<Expression> value = rounded_once(t)) return std::move(*value);
                    return through_the_range(simplify_addition(t), forms_);
                });
            case ExprKind::Mul:
                return with_factors_evaluated(
                    *this, [this](ExprList& p) { return power(p); }, e.operands(),
                    [this](ExprList& f) -> EvalResult { return through_the_range(simplify_multiplication(f), forms_); });
            case ExprKind::Pow: return then({e.base(), e.exponent()}, [this](ExprList& p) { return power(p); });
            case ExprKind::Function: return function(e);
            case ExprKind::Set: return then(e.operands(), Expression::make_set);
            case ExprKind::Complex:
                return then({e.as_complex().real, e.as_complex().imag},
                            [](ExprList& p) { return Expression::complex(p[0], p[1]); });
            case ExprKind::Matrix: return matrix(e.as_matrix());
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                return then({r.left, r.right},
                            [&](ExprList& s) { return Expression::relation(s[0], s[1], r.relation_type); });
            }
            case ExprKind::Piecewise: return piecewise(e.as_piecewise());
            case ExprKind::Interval: {
                const IntervalData& i = e.as_interval();
                return then({i.start, i.end}, [&](ExprList& x) {
                    return Expression::interval(x[0], x[1], i.start_inclusive, i.end_inclusive);
                });
            }
        }
        return e;
    }

    template <typename Build>
    EvalResult then(const ExprList& items, Build&& build) {
        return with_evaluated(*this, items, [&](ExprList& evaluated) -> EvalResult { return build(evaluated); });
    }

    // [base, exponent], evaluated.
    EvalResult power(ExprList& operands) {
        const Expression& base = operands[0];
        const Expression& exponent = operands[1];
        if (exponent.is_number() && exponent.as_number().is_negative() && simplifies_to_exact_zero(base))
            return MathError::DivisionByZero{};
        Expression power = Expression::pow(base, exponent);
        if (auto value = power_in_doubles(power)) return std::move(*value);
        return through_the_range(std::move(power), forms_);
    }

    EvalResult function(const Expression& e) {
        return then(e.function_args(), [&](ExprList& args) -> EvalResult {
            std::optional<ArgumentsAtDoubles> at_doubles = sums_at_their_doubles(args, forms_);
            Expression value = through_the_range(numeric_call_value(e, args, nesting_), forms_);
            // A sum that no double holds stays in the call, as it stays alone.
            if (!at_doubles || at_doubles->unheld || value.is_number()) return value;
            return through_the_range(numeric_call_value(e, at_doubles->args, nesting_), forms_);
        });
    }

    EvalResult piecewise(const PiecewiseData& data) {
        PiecewiseData out;
        out.pieces.reserve(data.pieces.size());
        for (const auto& [condition, value] : data.pieces) {
            EvalResult v = (*this)(value);
            if (failed(v)) return v;
            out.pieces.emplace_back(condition, take_value(v));
        }
        if (data.default_value) {
            EvalResult v = (*this)(*data.default_value);
            if (failed(v)) return v;
            out.default_value = take_value(v);
        }
        return Expression::piecewise(std::move(out));
    }

    // The matrix of the evaluated entries, in its most special form: what
    // evaluating every position (i, j) into a dense matrix would give.  The
    // kinds that store fewer entries than positions evaluate each stored
    // entry once, so a huge identity or scalar matrix costs nothing.
    EvalResult matrix(const Matrix& m) {
        auto [rows, cols] = m.dimensions();
        switch (m.kind()) {
            case Matrix::Kind::Identity:
            case Matrix::Kind::Zero:
                if (rows == 0) break;
                return Expression::matrix(m);
            case Matrix::Kind::Diagonal:
                if (rows == 0) break;
                return then(m.get<DiagonalMatrixData>().diagonal_elements, [](ExprList& diagonal) {
                    return Expression::matrix(Matrix::detect_special_form(DiagonalMatrixData{std::move(diagonal)}));
                });
            case Matrix::Kind::Scalar: {
                if (rows == 0) break;
                EvalResult value = (*this)(m.get<ScalarMatrixData>().scalar_value);
                if (failed(value)) return value;
                const Expression& v = std::get<Expression>(value);
                if (is_numeric_zero_entry(v)) return Expression::matrix(ZeroMatrixData{rows, rows});
                if (is_unit_entry(v)) return Expression::matrix(IdentityMatrixData{rows});
                return Expression::matrix(ScalarMatrixData{rows, v});
            }
            default: break;
        }
        MatrixData dense;
        dense.rows.reserve(rows);
        for (std::uint64_t i = 0; i < rows; ++i) {
            ExprList row;
            row.reserve(cols);
            for (std::uint64_t j = 0; j < cols; ++j) {
                EvalResult entry = (*this)(m.get_element(i, j));
                if (failed(entry)) return entry;
                row.push_back(take_value(entry));
            }
            dense.rows.push_back(std::move(row));
        }
        return Expression::matrix(Matrix::detect_special_form(std::move(dense)));
    }

    unsigned nesting_;
    SharedNodeMemo<Expression> values_;
    WideFormMemo forms_;
};

bool same_nodes(const ExprList& a, const ExprList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Expression& x, const Expression& y) { return x.identity() == y.identity(); });
}

// The library's unevaluated answer: the very call it was asked about.
bool is_same_call(const Expression& value, const std::string& name, const ExprList& args) {
    return value.is_function(name) && same_nodes(value.function_args(), args);
}

bool is_finite_number(const Expression& e) {
    if (!e.is_number()) return false;
    return !e.as_number().is_float() || std::isfinite(e.as_number().as_float());
}

// Where a call reads an exact number that has no double to compute with
// (1/10^400 is no 0, 2^1100 no infinity, 3/2^1076 no 5e-324): the normal
// double beside the number's own on its side, ±DBL_MIN beside 0 or a
// subnormal, ±DBL_MAX beside an infinity.  A subnormal that holds the
// number exactly (1/2^1074) is its own: no number lies between.
Expression double_beside(const Number& n, double nearest) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    constexpr double kLeastNormal = std::numeric_limits<double>::min();
    if (nearest != 0 && !std::isinf(nearest) && exact_value(n) == mpq_class(nearest))
        return Expression::float_value(nearest);
    return Expression::float_value(std::copysign(std::isinf(nearest) ? kLargest : kLeastNormal, nearest));
}

// A call with its exact number arguments read as the nearest doubles.  An
// exact number that has no double to compute with is read at its nearest
// double all the same, and `beside` holds the arguments again with each
// such number at the double beside it: the reading holds only where the
// function takes the same normal double at both (numeric_call_value).
struct FloatReading {
    ExprList args;
    std::optional<ExprList> beside;
};

// The readings of a call whose arguments are all numbers: all of them as
// doubles, or all but a leading Integer (an order, a degree), which several
// functions take only as an Integer.
std::vector<FloatReading> float_readings(const ExprList& args) {
    if (!std::all_of(args.begin(), args.end(), [](const Expression& a) { return a.is_number(); })) return {};
    ExprList all, beside;
    bool some_without_double = false;
    for (const Expression& a : args) {
        const Number& n = a.as_number();
        const double nearest = nearest_value(n);
        const Expression as_float = n.is_float() ? a : Expression::float_value(nearest);
        all.push_back(as_float);
        const bool has_double = exact_has_double(n, nearest);
        beside.push_back(has_double ? as_float : double_beside(n, nearest));
        some_without_double = some_without_double || !has_double;
    }
    auto reading = [&](ExprList at, ExprList next_to_it) {
        return FloatReading{std::move(at), some_without_double ? std::optional(std::move(next_to_it)) : std::nullopt};
    };
    std::vector<FloatReading> readings{reading(all, beside)};
    if (args.size() > 1 && args.front().as_number().is_integer()) {
        all.front() = beside.front() = args.front();
        readings.push_back(reading(std::move(all), std::move(beside)));
    }
    std::erase_if(readings, [&](const FloatReading& r) { return same_nodes(r.args, args); });
    return readings;
}

// The one normal double that a function's values at a number's double and
// at the double beside it round to.  Over the numbers between those two
// points (0 and DBL_MIN, DBL_MAX and infinity) a function here that takes
// one normal double at both is monotonic (one that oscillates out there,
// such as bessel_j, is 0 or has no value at infinity), so its value at the
// number rounds to that double too (atan(2^1100) is pi/2, acos(1/10^400)
// is pi/2): a double, not an exact value (zeta(0.0) is -1/2, zeta(1/10^400)
// is not).  Nothing where the values are 0 or subnormal (sin(1/10^400) is
// 1e-400, no double), or differ: a pole, or a jump (arccot at -1/10^400,
// a function of two arguments at (tiny, 0)).
std::optional<double> one_normal_double(const Expression& value, const Expression& beside) {
    if (!value.is_number() || !beside.is_number()) return std::nullopt;
    const double v = nearest_value(value.as_number());
    if (!std::isnormal(v) || v != nearest_value(beside.as_number())) return std::nullopt;
    return v;
}

// ln and log10 of a positive BigInteger or Rational, from its exact value
// (to about 2^-110 of itself, wide_real.hpp) rounded once to the nearest
// double: the double of the argument would lose every place of it next to
// 1 (ln((10^40 + 1)/10^40) is 1e-40, where ln 1.0 is 0).  A logarithm that
// is not 0 but lies below the doubles (ln((10^400 + 1)/10^400) is 1e-400)
// is the call itself, as a power of numbers below them stays: never 0.
// Nothing for any other call.
std::optional<Expression> logarithm_of_exact_number(const Expression& call, const ExprList& args) {
    const FunctionId id = call.function_id();
    if (id != FunctionId::Ln && id != FunctionId::Log && id != FunctionId::Log10) return std::nullopt;
    if (args.size() != 1 || !args[0].is_number()) return std::nullopt;
    const Number& n = args[0].as_number();
    if (!n.is_big_integer() && !n.is_rational()) return std::nullopt;
    std::optional<mpq_class> q = exact_value(n);
    if (!q || sgn(*q) <= 0) return std::nullopt;
    LongDoublePair log = log_of(*q);
    if (id != FunctionId::Ln) log = log / kLn10;
    const double value = nearest_double(log);
    if (value == 0.0 && *q != 1) return Expression::function(call.function_name(), args);
    return Expression::float_value(value);
}

// What numeric evaluation makes of the call with its arguments evaluated: the
// function's value; a value that is a closed form (sqrt(pi) for gamma(0.5),
// -EulerGamma for digamma(1)) evaluated in turn; and where no number comes
// of it, the logarithm of an exact number from its exact value, the value
// at a number beyond the doubles that the doubles cannot give (asinh,
// digamma, zeta, the logarithm to a base: values_beyond_the_doubles.hpp),
// or the value at the arguments read as floats when that is a finite
// number (gamma(3/2), sec(1), polygamma(1, 2)), and at a number that no
// double holds a normal double that the function keeps beside it.
// Otherwise the value (or the call) as it is.
Expression numeric_call_value(const Expression& call, const ExprList& args, unsigned nesting) {
    const std::string& name = call.function_name();
    std::optional<Expression> value = evaluate_function(call.function_id(), args);
    Expression result = value ? *value : Expression::function(name, args);
    if (result.is_number() || nesting >= kMaxValueNesting) return result;
    if (value && !is_same_call(result, name, args)) {
        EvalResult again = NumericEvaluation(nesting + 1)(result);
        // A closed form that fails to evaluate stays as the library gave it.
        if (Expression* evaluated = std::get_if<Expression>(&again)) result = std::move(*evaluated);
        if (result.is_number()) return result;
    }
    // sin, cos, tan, sec, csc, cot of an exact number no double holds: from
    // the number, as its double would be off by all the function magnifies.
    if (std::optional<Expression> periodic = functions::periodic_value_at_exact_number(call, args))
        return std::move(*periodic);
    if (std::optional<Expression> log = logarithm_of_exact_number(call, args)) return std::move(*log);
    if (std::optional<Expression> beyond = value_beyond_the_doubles(call, args)) return std::move(*beyond);
    for (const FloatReading& reading : float_readings(args)) {
        Expression at_floats = numeric_call_value(call, reading.args, nesting + 1);
        if (!is_finite_number(at_floats)) continue;
        if (!reading.beside) return at_floats;
        const Expression beside = same_nodes(*reading.beside, reading.args)
                                      ? at_floats
                                      : numeric_call_value(call, *reading.beside, nesting + 1);
        if (std::optional<double> v = one_normal_double(at_floats, beside)) return Expression::float_value(*v);
    }
    return result;
}

// ---- Evaluation in the real domain ----

class RealEvaluation {
public:
    EvalResult operator()(const Expression& e) {
        return evaluated_once(values_, e, [this](const Expression& node) { return evaluate_node(node); });
    }

private:
    EvalResult evaluate_node(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Add: return then(e.operands(), [this](ExprList& t) { return simplified_sum(t); });
            case ExprKind::Mul:
                return with_factors_evaluated(*this, [this](ExprList& p) { return power(p); }, e.operands(),
                                              [this](ExprList& f) -> EvalResult { return simplified_product(f); });
            case ExprKind::Pow: return then({e.base(), e.exponent()}, [this](ExprList& p) { return power(p); });
            case ExprKind::Function: return function(e);
            default: return e.simplify();  // children are not evaluated, constants stay
        }
    }

    template <typename Build>
    EvalResult then(const ExprList& items, Build&& build) {
        return with_evaluated(*this, items, [&](ExprList& evaluated) -> EvalResult { return build(evaluated); });
    }

    Expression simplified_sum(const ExprList& terms) {
        if (std::optional<Expression> value = rounded_once(terms)) return std::move(*value);
        return through_the_range(simplify_addition(terms).simplify(), forms_);
    }
    Expression simplified_product(const ExprList& factors) {
        return through_the_range(simplify_multiplication(factors).simplify(), forms_);
    }

    // [base, exponent], evaluated.
    EvalResult power(ExprList& operands) {
        const Expression& base = operands[0];
        const Expression& exponent = operands[1];
        if (base.is_number() && base.as_number().is_exactly(0)) {
            std::optional<double> k = to_f64(exponent);
            if (k && *k < 0.0) return MathError::DivisionByZero{};
        }
        Expression power = Expression::pow(base, exponent).simplify();
        // A float operand makes the power inexact anyway; an exact one such
        // as 2^(1/2) stays exact, as constants do.
        if (involves_float(power))
            if (auto value = power_in_doubles(power)) return std::move(*value);
        return through_the_range(std::move(power), forms_);
    }

    EvalResult function(const Expression& e) {
        // A value that does not exist has no value in any domain.
        if (is_call(e, FunctionId::Undefined)) return MathError::DivisionByZero{};
        return then(e.function_args(), [&](ExprList& args) -> EvalResult {
            std::optional<ArgumentsAtDoubles> at_doubles = sums_at_their_doubles(args, forms_);
            EvalResult value = call_value(e, args);
            if (!failed(value) && std::get<Expression>(value).is_number()) {
                // ln and log10 of an exact number that have a value here (the
                // number lies beyond the doubles, read through the range) are
                // rounded once from its exact value, as under a context.
                std::optional<Expression> log = logarithm_of_exact_number(e, args);
                return log && log->is_number() ? std::move(*log) : value;
            }
            if (!at_doubles || failed(value)) return value;
            if (at_doubles->unheld) return at_an_unheld_sum(e, std::get<Expression>(value), *at_doubles, forms_);
            return call_value(e, std::move(at_doubles->args));
        });
    }

    EvalResult call_value(const Expression& e, ExprList args) {
        EvalResult value = evaluate_call(e, std::move(args));
        if (Expression* v = std::get_if<Expression>(&value)) *v = through_the_range(std::move(*v), forms_);
        return value;
    }

    SharedNodeMemo<Expression> values_;
    WideFormMemo forms_;
};

}  // namespace

EvalResult evaluate_call(const Expression& call, ExprList evaluated_args) {
    const FunctionId id = call.function_id();
    if (id == FunctionId::Undefined) return MathError::DivisionByZero{};
    if (!evaluated_args.empty())
        if (std::optional<double> v = to_f64(evaluated_args.front()))
            if (auto error = real_domain_error(id, *v, evaluated_args.front())) return std::move(*error);
    if (auto value = evaluate_function(id, evaluated_args)) return std::move(*value);
    return Expression::function(call.function_name(), std::move(evaluated_args)).simplify();
}

// Inside an evaluation a numeric form below the normal doubles stays a form,
// so that what it is multiplied by later reads its full value; at the root
// it is the double nearest to that value, a subnormal one too.  Numeric
// evaluation keeps a form that no double holds.
EvalResult eval_numeric(const Expression& e) {
    EvalResult result = NumericEvaluation()(e);
    if (const Expression* value = std::get_if<Expression>(&result))
        if (std::optional<WideReal> wide = value_through_the_range(*value))
            if (std::optional<double> v = double_at_the_root(nearest_double_of(*value, *wide)))
                return Expression::float_value(*v);
    return result;
}

// Evaluation in the real domain keeps a numeric form whose value lies
// beyond the double range as it is (evaluate_to_f64 reads its nearest
// double); evaluate reports it, as an overflow or an underflow.
EvalResult evaluate(const Expression& e) {
    EvalResult result = RealEvaluation()(e);
    if (const Expression* value = std::get_if<Expression>(&result)) {
        if (std::optional<WideReal> wide = value_through_the_range(*value)) {
            const NearestDouble nearest = nearest_double_of(*value, *wide);
            if (std::optional<double> v = double_at_the_root(nearest)) return Expression::float_value(*v);
            return outside_the_double_range(nearest);
        }
    }
    return result;
}

std::optional<double> to_f64(const Expression& e) {
    if (!e.is_number()) return std::nullopt;
    return rounded_parts(e.as_number());
}

// The quotient of the parts as they are: rounding needs no lowest terms, and
// reducing parts of millions of bits would cost a gcd at every sample.
double rational_to_f64(const BigRational& value) {
    if (sgn(value.denom) == 0) return std::numeric_limits<double>::quiet_NaN();  // not a number at all
    return nearest_double_of_quotient(value.numer, value.denom);
}

std::variant<double, MathError> evaluate_to_f64(const Expression& e) {
    EvalResult evaluated = RealEvaluation()(e);
    if (failed(evaluated)) return take_error(evaluated);
    // Constants and exact roots that evaluation keeps take their double values.
    if (!std::get<Expression>(evaluated).is_number()) evaluated = eval_numeric(std::get<Expression>(evaluated));
    if (failed(evaluated)) return take_error(evaluated);
    Expression value = take_value(evaluated);
    // A numeric form beyond the double range reads as its nearest double, as
    // an exact number does: ±inf beyond it, 0 below it.
    if (!value.is_number()) {
        if (std::optional<WideForm> form = wide_form(value)) return nearest_double_of(value, form->value).value;
        if (std::optional<double> ieee = IeeeValue()(value)) return *ieee;
        return MathError::NonNumericalResult{std::move(value)};
    }
    double result = nearest_value(value.as_number());
    if (std::isnan(result) && value.as_number().is_rational())
        return MathError::NumericOverflow{"rational to f64 conversion"};
    return result;
}

}  // namespace zentrope
