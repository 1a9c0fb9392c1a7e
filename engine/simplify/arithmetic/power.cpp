// Powers: the exact powers of integers and rationals, and the few algebraic
// rules that hold for every value of the base.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/arithmetic_steps.hpp"
#include "simplify/arithmetic/helpers/numeric_fold.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"
#include "simplify/canonical.hpp"

namespace zentrope {
namespace {

// Exact powers are evaluated for exponents below 2^32 in magnitude, and
// only while the result is within reach (result_within_reach: it fits in
// the memory left and its work is not beyond any use); a larger one stays
// unevaluated at once, as 10^(10^12).
constexpr std::int64_t kExponentLimit = std::int64_t{1} << 32;

bool is_exponent_one(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    if (n.is_integer()) return n.as_integer() == 1;
    if (!n.is_rational()) return false;
    auto value = rational_value(n);
    return value && *value == 1;
}

bool power_within_reach(const mpz_class& n, std::int64_t k) {
    return sgn(n) == 0 || result_within_reach(log2_magnitude(n) * static_cast<double>(k));
}

// n^k (k >= 1) exactly, when it is within reach.
std::optional<mpz_class> capped_power(const mpz_class& n, std::int64_t k) {
    if (!power_within_reach(n, k)) return std::nullopt;
    return big::power(n, static_cast<unsigned long>(k));
}

// n^k for an exact integer n other than 0 and 1.
std::optional<Expression> integer_power(const mpz_class& n, std::int64_t k) {
    if (k >= 1 && k < kExponentLimit) {
        auto power = capped_power(n, k);
        if (!power) return std::nullopt;
        return Expression::number(integer_number(std::move(*power)));
    }
    if (k <= -1 && k > -kExponentLimit) {
        auto power = capped_power(n, -k);
        if (!power) return std::nullopt;
        // The sign goes to the numerator.
        return Expression::number(exact_number(fraction_of(1, std::move(*power))));
    }
    return std::nullopt;
}

// r^k for a Rational r: the reciprocal for k = -1, numer^k/denom^k for
// positive k, and the reciprocal's power for k <= -2.
std::optional<Expression> rational_power(const mpq_class& r, std::int64_t k) {
    if (k == -1) {
        if (sgn(r) == 0) return Expression::undefined();
        return Expression::number(exact_number(1 / r));
    }
    if (k <= -2) {
        if (sgn(r) == 0 || k <= -kExponentLimit) return std::nullopt;
        return rational_power(1 / r, -k);
    }
    if (k < 1 || k >= kExponentLimit) return std::nullopt;
    if (!power_within_reach(r.get_num(), k) || !power_within_reach(r.get_den(), k) ||
        !result_within_reach(bits_of(r) * static_cast<double>(k)))
        return std::nullopt;
    mpq_class power;
    power.get_num() = big::power(r.get_num(), static_cast<unsigned long>(k));
    power.get_den() = big::power(r.get_den(), static_cast<unsigned long>(k));
    return Expression::number(exact_number(std::move(power)));
}

// The exact q-th root of n >= 0, when n is a perfect q-th power.
std::optional<mpz_class> exact_root(const mpz_class& n, const mpz_class& q) {
    if (n <= 1) return n;
    // A q-th root above 1 needs at least q bits.
    if (!q.fits_ulong_p() || q.get_ui() > mpz_sizeinbase(n.get_mpz_t(), 2)) return std::nullopt;
    return big::exact_root(n, q.get_ui());
}

// r^(p/q) for an exact r >= 0 that is a perfect q-th power: (r^(1/q))^p,
// exactly.  A negative base stays: its principal root is not real.
std::optional<Expression> perfect_root_power(const mpq_class& r, const mpq_class& e) {
    if (sgn(r) < 0) return std::nullopt;
    if (sgn(r) == 0) {
        if (sgn(e) > 0) return Expression::integer(0);
        return std::nullopt;
    }
    if (!e.get_num().fits_slong_p()) return std::nullopt;
    std::optional<mpz_class> numerator = exact_root(r.get_num(), e.get_den());
    if (!numerator) return std::nullopt;
    std::optional<mpz_class> denominator = exact_root(r.get_den(), e.get_den());
    if (!denominator) return std::nullopt;
    // The roots of coprime parts are coprime: the root is in lowest terms.
    mpq_class root = fraction_of(std::move(*numerator), std::move(*denominator));
    const std::int64_t p = e.get_num().get_si();
    if (p == 1) return Expression::number(reduced_number(std::move(root)));
    if (root.get_den() == 1 && root.get_num() != 1) return integer_power(root.get_num(), p);
    return rational_power(root, p);
}

bool is_positive_integer(const Number& n) {
    return (n.is_integer() && n.as_integer() >= 1) || (n.is_big_integer() && sgn(n.as_big_integer()) > 0);
}

bool is_positive_number(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return n.as_integer() > 0;
        case Number::Kind::Float: return n.as_float() > 0.0;  // +inf too, NaN not
        case Number::Kind::BigInteger: return sgn(n.as_big_integer()) > 0;
        case Number::Kind::Rational: {
            const BigRational& r = n.as_rational();
            return sgn(r.numer) * sgn(r.denom) > 0;
        }
    }
    return false;
}

bool is_positive_constant(MathConstant c) {
    switch (c) {
        case MathConstant::Pi:
        case MathConstant::E:
        case MathConstant::GoldenRatio:
        case MathConstant::EulerGamma:
        case MathConstant::TribonacciConstant:
        case MathConstant::Infinity: return true;
        default: return false;
    }
}

// Whether e is known to be a positive real: a positive number of any kind,
// a positive constant, or a sum, product or real power of such (pi/2,
// 2^(1/2)).  Symbols may be anything, so nothing that holds one is.
bool is_known_positive(const Expression& e, int depth = 0) {
    constexpr int kMaxDepth = 8;
    if (depth > kMaxDepth) return false;
    switch (e.kind()) {
        case ExprKind::Number: return is_positive_number(e.as_number());
        case ExprKind::Constant: return is_positive_constant(e.as_constant());
        case ExprKind::Add:
        case ExprKind::Mul:
            return std::all_of(e.operands().begin(), e.operands().end(),
                               [&](const Expression& operand) { return is_known_positive(operand, depth + 1); });
        case ExprKind::Pow: {
            const Expression& exponent = e.exponent();
            const bool real_number = exponent.is_number() && is_foldable_number(exponent) && !is_nan_float(exponent);
            const bool real_exponent = real_number || is_known_positive(exponent, depth + 1);
            return real_exponent && is_known_positive(e.base(), depth + 1);
        }
        default: return false;
    }
}

// 0^e for a zero base and a positive exponent of any kind: 0, or for a
// float zero the float zero the double power gives (-0.0 to an odd power
// keeps its sign).
Expression zero_to_positive_power(const Number& zero, const Expression& e) {
    if (!zero.is_float()) return Expression::integer(0);
    if (e.is_number() && e.as_number().is_float())
        return Expression::float_value(std::pow(zero.as_float(), e.as_number().as_float()));
    const bool odd = e.is_number() && e.as_number().is_integer() && e.as_number().as_integer() % 2 != 0;
    return Expression::float_value(odd ? zero.as_float() : 0.0);
}

// A number base; nothing when the power stays as it is.
std::optional<Expression> number_power(const Number& base, const Expression& e) {
    // 0^1.5, 0^(1/3), 0^pi: 0 to every positive exponent, the exponent's
    // kind whatever it is (a negative one has no value).
    if (base.is_exactly(0) && is_known_positive(e)) return zero_to_positive_power(base, e);
    const Number* exponent = e.is_number() ? &e.as_number() : nullptr;
    const bool integer_exponent = exponent && exponent->is_integer();
    if (base.is_integer() && base.as_integer() == 0) {
        if (exponent && is_positive_integer(*exponent)) return Expression::integer(0);
        if (e.is_integer(-1)) return Expression::undefined();
        if (exponent && exponent->is_rational()) return perfect_root_power(0, rational_value(*exponent).value_or(0));
        return std::nullopt;
    }
    if (base.is_integer() && base.as_integer() == 1) return Expression::integer(1);
    if (exponent && exponent->is_rational()) {
        // Exact roots of perfect powers: 4^(1/2) = 2, 8^(2/3) = 4, (9/4)^(1/2) = 3/2.
        std::optional<mpq_class> r = exact_value(base), q = rational_value(*exponent);
        if (r && q) return perfect_root_power(*r, *q);
        return std::nullopt;
    }
    if (!integer_exponent) return std::nullopt;
    if (is_exact_integer(base)) return integer_power(integer_value(base), exponent->as_integer());
    if (base.is_rational())
        if (auto r = rational_value(base)) return rational_power(*r, exponent->as_integer());
    return std::nullopt;  // a Float base is never evaluated
}

bool magnitude_below_one(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return n.as_integer() == 0;
        case Number::Kind::Float: return std::fabs(n.as_float()) < 1.0;
        case Number::Kind::BigInteger: return false;
        case Number::Kind::Rational: {
            auto value = rational_value(n);
            return value && abs(*value) < 1;
        }
    }
    return false;
}

bool is_integer_valued(const Number& n) {
    if (is_exact_integer(n)) return true;
    if (!n.is_rational()) return false;
    auto value = rational_value(n);
    return value && value->get_den() == 1;
}

// (x^a)^e = x^(a·e) for every complex x exactly when e is an integer, or
// when -1 < a < 1 (then a·arg(x) stays within the principal branch).
bool powers_multiply(const Expression& inner, const Expression& outer) {
    if (outer.is_number() && is_integer_valued(outer.as_number())) return true;
    return inner.is_number() && magnitude_below_one(inner.as_number());
}

// The new power is simplified in turn: (2^(1/2))^4 is 4.
Expression power_of_power(const Expression& b, const Expression& e) {
    if (!powers_multiply(b.exponent(), e)) return detail::kept_node(Expression::make_pow(b, e));
    return simplify_power(b.base(), simplify_multiplication({b.exponent(), e}));
}

// (f1·f2·…)^k = f1^k·f2^k·… for a positive integer k when the factors commute.
Expression power_of_product(const Expression& b, const Expression& e) {
    bool distributes = e.is_number() && e.as_number().is_integer() && e.as_number().as_integer() >= 1 &&
                       !b.is_noncommutative();
    if (!distributes) return detail::kept_node(Expression::make_pow(b, e));
    ExprList powers;
    powers.reserve(b.operands().size());
    for (const Expression& factor : b.operands()) powers.push_back(simplify_power(factor, e));
    return simplify_multiplication(powers);
}

}  // namespace

namespace detail {

Expression power_step(const Expression& base, const Expression& exponent) {
    check_stack_depth();
    Expression b = base.simplify();
    Expression e = exponent.simplify();
    // An undefined base or exponent stays undefined, also to the power 0.
    if (is_undefined_value(b) || is_undefined_value(e)) return *absorbing_undefined({b, e});
    if (is_exponent_one(e)) return b;
    if (e.is_integer(0)) return Expression::integer(1);  // 0^0 included
    switch (b.kind()) {
        case ExprKind::Number:
            if (auto value = number_power(b.as_number(), e)) return std::move(*value);
            break;
        case ExprKind::Mul: return power_of_product(b, e);
        case ExprKind::Pow: return power_of_power(b, e);
        case ExprKind::Function:
            if (is_call(b, FunctionId::Sqrt) && b.function_args().size() == 1 && e.is_integer(2))
                return b.function_args().front();
            break;
        default: break;
    }
    return detail::kept_node(Expression::make_pow(std::move(b), std::move(e)));
}

}  // namespace detail

Expression simplify_power(const Expression& base, const Expression& exponent) {
    return detail::settle(detail::power_step(base, exponent));
}

}  // namespace zentrope
