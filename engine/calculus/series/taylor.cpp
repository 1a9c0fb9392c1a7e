#include "calculus/series/taylor.hpp"

#include <utility>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/series/exact_derivatives.hpp"
#include "calculus/series/taylor_polynomial.hpp"
#include "calculus/singular_values.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/tree_size.hpp"
#include "core/polynomial/properties.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "core/expression/exact_numbers.hpp"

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

namespace {

// What is decided before any derivative: an order too large to build, a
// known expansion, a point where no Taylor polynomial exists.
std::optional<std::variant<Expression, TaylorTooLarge>> decided_without_derivatives(const Expression& f,
                                                                                   const Symbol& x,
                                                                                   const Expression& a,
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
    return std::nullopt;
}

// f^(k)(a) by differentiating f k times.
std::variant<Expression, TaylorTooLarge> by_successive_derivatives(const Expression& f, const Symbol& x,
                                                                   const Expression& a, std::uint32_t order) {
    DerivativeSequence derivatives(f, x);
    TaylorTerms terms(x, a);
    for (std::uint64_t k = 0; k <= order; ++k) {
        if (k > 0 && !derivatives.advance()) return TaylorTooLarge{derivatives.order()};
        if (derivatives.reached_zero()) break;
        Expression value = series_substitute_point(derivatives.current(), x, a);
        if (holds_singular_value(value) || holds_infinity(value)) return unevaluated_taylor_series(f, x, a, order);
        terms.add(std::move(value));
    }
    return terms.polynomial();
}

}  // namespace

std::optional<Expression> taylor_series_by_exact_derivatives(const Expression& f, const Symbol& x, const Expression& a,
                                                             std::uint32_t order) {
    if (order == 0 || order > kMaxTaylorOrder) return std::nullopt;
    std::optional<mpq_class> point = exact_value(a);
    if (!point) return std::nullopt;
    // An expression too large to differentiate is left to the other route,
    // which refuses it as it always has.
    if (tree_size_exceeds(f, kMaxDifferentiatedNodes)) return std::nullopt;
    std::optional<std::vector<mpq_class>> derivatives = exact_derivatives_at(f, x, *point, order + 1ul);
    if (!derivatives) return std::nullopt;
    if (sgn(*point) == 0) return polynomial_about_zero(*derivatives, x);
    // f(a) as differentiating writes it, calls left for the last simplify.
    Expression value = series_substitute_point(f, x, a);
    if (holds_singular_value(value) || holds_infinity(value)) return std::nullopt;
    TaylorTerms terms(x, a);
    terms.add(std::move(value));
    for (std::size_t k = 1; k <= order; ++k) terms.add(Expression::number(exact_number((*derivatives)[k])));
    return terms.polynomial();
}

std::variant<Expression, TaylorTooLarge> taylor_series(const Expression& f, const Symbol& x, const Expression& a,
                                                       std::uint32_t order) {
    if (auto decided = decided_without_derivatives(f, x, a, order)) return std::move(*decided);
    if (std::optional<Expression> exact = taylor_series_by_exact_derivatives(f, x, a, order)) return std::move(*exact);
    return by_successive_derivatives(f, x, a, order);
}

std::variant<Expression, TaylorTooLarge> taylor_series_by_derivatives(const Expression& f, const Symbol& x,
                                                                      const Expression& a, std::uint32_t order) {
    if (auto decided = decided_without_derivatives(f, x, a, order)) return std::move(*decided);
    return by_successive_derivatives(f, x, a, order);
}

}  // namespace zentrope
