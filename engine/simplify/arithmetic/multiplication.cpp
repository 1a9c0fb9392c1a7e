// Products: flatten, settle two-factor products outright where a rule
// applies, fold the numbers into one coefficient, merge equal bases, sort.
#include <algorithm>
#include <optional>
#include <vector>

#include "core/expression/ordering.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/arithmetic_steps.hpp"
#include "simplify/arithmetic/helpers/numeric_fold.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"
#include "simplify/arithmetic/matrix_product.hpp"
#include "simplify/canonical.hpp"

namespace zentrope {
namespace {

// Nested products are spliced in; every other factor is simplified once and
// not examined again, so a factor whose value is a product stays one factor.
ExprList flatten_factors(const ExprList& factors) {
    ExprList flat;
    flat.reserve(factors.size());
    for_each_spliced_operand(factors, ExprKind::Mul, [&](const Expression& factor) { flat.push_back(factor.simplify()); });
    return flat;
}

// ---- combine_factor_pair ----

// The value of an Integer, or of a Rational n/1 whose n fits 64 bits: the
// numbers that multiply as integers in a two-factor product.
std::optional<std::int64_t> integral_value(const Number& n) {
    if (n.is_integer()) return n.as_integer();
    if (n.is_rational() && n.as_rational().denom == 1) return as_int64(n.as_rational().numer);
    return std::nullopt;
}

bool is_minus_one(const Expression& exponent) {
    if (!exponent.is_number()) return false;
    const Number& n = exponent.as_number();
    if (n.is_integer()) return n.as_integer() == -1;
    if (!n.is_rational()) return false;
    auto value = rational_value(n);
    return value && *value == -1;
}

// k for a power k^-1 whose base is a number of the given kind.
const Number* reciprocal_base(const Expression& e, Number::Kind kind) {
    if (!e.is_pow() || !is_minus_one(e.exponent()) || !e.base().is_number()) return nullptr;
    const Number& k = e.base().as_number();
    return k.kind() == kind ? &k : nullptr;
}

Expression exact_quotient(const mpq_class& q) {
    if (q.get_den() == 1) return Expression::number(integer_number(q.get_num()));
    return Expression::number(rational_number(q));
}

// m · k^-1 for an Integer m.
std::optional<Expression> integer_over(const Number& m, const Number& k) {
    if (k.as_integer() == 0) return std::nullopt;
    mpq_class q(mpz_class(static_cast<long>(m.as_integer())), mpz_class(static_cast<long>(k.as_integer())));
    q.canonicalize();
    return exact_quotient(q);
}

// r · q^-1 for Rationals r and q: always a Rational.
std::optional<Expression> rational_over(const Number& r, const Number& q) {
    auto numer = rational_value(r);
    auto denom = rational_value(q);
    if (!numer || !denom || sgn(*denom) == 0) return std::nullopt;
    return Expression::number(rational_number(*numer / *denom));
}

std::optional<Expression> combine_numbers(const Number& a, const Number& b) {
    if (a.is_float() && b.is_float()) return Expression::float_value(a.as_float() * b.as_float());
    auto m = integral_value(a);
    auto n = integral_value(b);
    if (!m || !n) return std::nullopt;
    ExactInteger product(*m);
    product.multiply(*n);
    return Expression::number(product.to_number());
}

std::optional<Expression> combine_number_and_reciprocal(const Expression& number, const Expression& power) {
    const Number& n = number.as_number();
    if (n.is_integer())
        if (const Number* k = reciprocal_base(power, Number::Kind::Integer)) return integer_over(n, *k);
    if (n.is_rational())
        if (const Number* q = reciprocal_base(power, Number::Kind::Rational)) return rational_over(n, *q);
    return std::nullopt;
}

// ---- the general fold ----

bool is_undefined_call(const Expression& e) { return e.is_function("undefined"); }

// The factors split into the folded numeric coefficient and the rest.  A
// zero number makes the whole product zero, unless `keeps_zero`: a factor
// undefined() or a NaN, which a zero must not swallow.
struct Folded {
    std::optional<Expression> coefficient;
    ExprList others;
    bool is_zero = false;
};

Folded fold_numbers(const ExprList& factors, bool keeps_zero) {
    Folded folded;
    NumericProduct numbers;
    for (const Expression& factor : factors) {
        if (numbers.absorb(factor)) {
            if (!keeps_zero && numbers.is_zero()) {
                folded.is_zero = true;
                return folded;
            }
        } else {
            folded.others.push_back(factor);
        }
    }
    folded.coefficient = numbers.coefficient();
    return folded;
}

// Two or more factors, simplified: merge equal bases, fold any numbers the
// merging produced into the coefficient (x·x^-1 is 1, and 2·x·x^-1 is 2),
// and sort.
Expression final_product(ExprList factors, bool keeps_zero) {
    if (std::any_of(factors.begin(), factors.end(), [](const Expression& f) { return f.is_noncommutative(); }))
        return Expression::make_mul(std::move(factors));
    Folded folded = fold_numbers(combine_powers(std::move(factors)), keeps_zero);
    if (folded.is_zero) return Expression::integer(0);
    ExprList& result = folded.others;
    if (folded.coefficient) result.insert(result.begin(), std::move(*folded.coefficient));
    if (result.empty()) return Expression::integer(1);
    if (result.size() == 1) return std::move(result.front());
    canonical_sort(result);
    return Expression::make_mul(std::move(result));
}

Expression fold_product(const ExprList& factors) {
    bool keeps_zero = std::any_of(factors.begin(), factors.end(),
                                  [](const Expression& f) { return is_undefined_call(f) || is_nan_float(f); });
    Folded folded = fold_numbers(factors, keeps_zero);
    if (folded.is_zero) return Expression::integer(0);
    if (folded.others.empty()) return folded.coefficient ? *folded.coefficient : Expression::integer(1);
    if (folded.others.size() == 1) {
        Expression only = folded.others.front().simplify();
        if (!folded.coefficient) return only;
        if (is_foldable_number(only)) return detail::product_step({std::move(*folded.coefficient), std::move(only)});
        return Expression::make_mul({std::move(*folded.coefficient), std::move(only)});
    }
    ExprList result;
    result.reserve(folded.others.size() + 1);
    if (folded.coefficient) result.push_back(std::move(*folded.coefficient));
    for (const Expression& factor : folded.others) result.push_back(factor.simplify());
    return final_product(std::move(result), keeps_zero);
}

// Two factors: a pair rule, a matrix product, or a sum factor that stops
// being a sum once simplified.
std::optional<Expression> two_factor_rules(const Expression& f, const Expression& g) {
    if (auto combined = combine_factor_pair(f, g)) return combined;
    if (f.is(ExprKind::Matrix) && g.is(ExprKind::Matrix))
        if (auto product = multiply_matrix_factors(f.as_matrix(), g.as_matrix())) return product;
    if (g.is_add()) {
        Expression sum = g.simplify();
        if (!sum.is_add()) return detail::product_step({f, std::move(sum)});
    } else if (f.is_add()) {
        Expression sum = f.simplify();
        if (!sum.is_add()) return detail::product_step({std::move(sum), g});
    }
    return std::nullopt;
}

}  // namespace

std::optional<Expression> combine_factor_pair(const Expression& f, const Expression& g) {
    if (f.is_number() && g.is_number()) return combine_numbers(f.as_number(), g.as_number());
    if (f.is_number() && g.is_pow()) return combine_number_and_reciprocal(f, g);
    if (f.is_pow() && g.is_number()) return combine_number_and_reciprocal(g, f);
    if (f.is_pow() && g.is_pow() && f.base() == g.base())
        return simplify_power(f.base(), simplify_addition({f.exponent(), g.exponent()}));
    return std::nullopt;
}

namespace detail {

Expression product_step(const ExprList& input) {
    check_stack_depth();
    if (input.empty()) return Expression::integer(1);
    if (input.size() == 1) return input.front();
    ExprList factors = flatten_factors(input);
    if (factors.size() == 2)
        if (auto settled = two_factor_rules(factors[0], factors[1])) return std::move(*settled);
    return fold_product(factors);
}

}  // namespace detail

Expression simplify_multiplication(const ExprList& factors) {
    return detail::settle(detail::product_step(factors));
}

}  // namespace zentrope
