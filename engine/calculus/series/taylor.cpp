#include "calculus/series/taylor.hpp"

#include <utility>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/singular_values.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/substitution.hpp"
#include "core/polynomial/properties.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using notation::integer;

// n! for n = 0, 1, 2, … in turn, exact: an Integer while it fits 64 bits, a
// BigInteger beyond.
class Factorials {
public:
    // (n+1)! after n!; the first call gives 1! = 1 from 0! = 1.
    void step() { value_ *= ++n_; }
    Expression reciprocal() const { return simplify_power(Expression::number(integer_number(value_)), integer(-1)); }

private:
    mpz_class value_ = 1;
    unsigned long n_ = 0;
};

// The sign of the k-th term of the sine and cosine series.
std::int64_t alternating_sign(std::uint64_t k) { return k % 2 == 0 ? 1 : -1; }

// s·x^n/n!, simplified.
Expression power_term(std::int64_t s, const Symbol& x, std::uint64_t n, const Factorials& factorials) {
    Expression power = simplify_power(Expression::symbol(x), integer(static_cast<std::int64_t>(n)));
    return simplify_multiplication({integer(s), power, factorials.reciprocal()}).simplify();
}

// sin (odd powers) and cos (even powers) about 0: the powers of the given
// parity up to the order, with alternating signs.
ExprList alternating_series(const Symbol& x, std::uint32_t order, std::uint64_t parity) {
    ExprList terms;
    Factorials factorials;
    for (std::uint64_t n = 1; n <= order; ++n) {
        factorials.step();
        if (n % 2 == parity) terms.push_back(power_term(alternating_sign(n / 2), x, n, factorials));
    }
    return terms;
}

}  // namespace

Expression unevaluated_taylor_series(const Expression& f, const Symbol& x, const Expression& a, std::uint32_t order) {
    return Expression::function("taylor_series",
                                {f, Expression::symbol(x), a, Expression::integer(static_cast<std::int64_t>(order))});
}

Expression series_substitute_point(const Expression& e, const Symbol& x, const Expression& a) {
    return substitute_symbol(e, x, a, {.reach = SubstitutionOptions::Reach::Arithmetic, .resimplify_arithmetic = true});
}

std::optional<Expression> known_taylor_series(std::string_view name, const Symbol& x, const Expression& a,
                                              std::uint32_t order) {
    ExprList terms;
    const FunctionId f = function_id(name);
    if (f == FunctionId::Exp && a.is_zero()) {
        terms.push_back(integer(1));
        Factorials factorials;
        for (std::uint64_t n = 1; n <= order; ++n) {
            factorials.step();
            terms.push_back(power_term(1, x, n, factorials));
        }
    } else if (f == FunctionId::Sin && a.is_zero()) {
        terms = alternating_series(x, order, 1);
    } else if (f == FunctionId::Cos && a.is_zero()) {
        terms.push_back(integer(1));
        ExprList rest = alternating_series(x, order, 0);
        terms.insert(terms.end(), rest.begin(), rest.end());
    } else if (f == FunctionId::Ln && a.is_integer(1)) {
        // Σ (-1)^(n+1)·(x − 1)^n/n, the terms left as built.
        Expression shifted = simplify_addition({Expression::symbol(x), integer(-1)});
        for (std::uint64_t n = 1; n <= order; ++n) {
            Expression power = simplify_power(shifted, integer(static_cast<std::int64_t>(n)));
            Expression reciprocal = simplify_power(integer(static_cast<std::int64_t>(n)), integer(-1));
            terms.push_back(simplify_multiplication({integer(n % 2 == 1 ? 1 : -1), power, reciprocal}));
        }
    } else {
        return std::nullopt;
    }
    return simplify_addition(terms);
}

std::variant<Expression, TaylorTooLarge> taylor_series(const Expression& f, const Symbol& x, const Expression& a,
                                                       std::uint32_t order) {
    // Beyond the bound only a polynomial whose derivatives vanish in time
    // has a Taylor polynomial that can be built.
    if (order > kMaxTaylorOrder &&
        !(is_polynomial_in_variable(f, x) && order_of_vanishing(f, x, kMaxTaylorOrder)))
        return TaylorTooLarge{};
    if (f.is_function() && f.function_args().size() == 1 &&
        is_symbol(f.function_args().front(), x))
        if (std::optional<Expression> known = known_taylor_series(f.function_name(), x, a, order))
            return std::move(*known);

    // No Taylor polynomial about ±∞, nor where f or a derivative is
    // singular (ln(x) about 0, sqrt(x) about 0, tan(x) about pi/2).
    if (holds_infinity(a) || holds_singular_value(a)) return unevaluated_taylor_series(f, x, a, order);
    const Expression base = a.is_zero() ? Expression::symbol(x)
                                        : simplify_addition({Expression::symbol(x),
                                                             simplify_multiplication({integer(-1), a})});
    DerivativeSequence derivatives(f, x);
    Factorials factorials;
    ExprList terms;
    for (std::uint64_t k = 0; k <= order; ++k) {
        if (k > 0) {
            if (!derivatives.advance()) return TaylorTooLarge{derivatives.order()};
            factorials.step();
        }
        if (derivatives.reached_zero()) break;
        Expression value = series_substitute_point(derivatives.current(), x, a);
        if (holds_singular_value(value) || holds_infinity(value)) return unevaluated_taylor_series(f, x, a, order);
        if (k == 0) {
            terms.push_back(std::move(value));
            continue;
        }
        terms.push_back(simplify_multiplication(
            {value, simplify_power(base, integer(static_cast<std::int64_t>(k))), factorials.reciprocal()}));
    }
    return simplify_addition(terms).simplify();
}

}  // namespace zentrope
