#include "algebra/expand.hpp"

#include <optional>

#include "algebra/monomial_product.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

// Powers up to this exponent are multiplied out.
constexpr std::int64_t kMaxExpandedExponent = 10;
// A product that would have more terms than this stays a product, as an
// exact number too large to hold stays unevaluated: the value is kept, and
// memory is not exhausted.
constexpr std::size_t kMaxExpandedTerms = std::size_t{1} << 18;

std::size_t term_count(const Expression& e) { return e.is_add() ? e.operands().size() : 1; }

// a·b distributed, or nothing when the result would be too large.
std::optional<Expression> distributed(const Expression& a, const Expression& b) {
    check_stack_depth();
    if (!a.is_add() && !b.is_add()) return simplify_multiplication({a, b});
    MonomialProductResult fast = monomial_sum_product(a, b, kMaxExpandedTerms);
    if (Expression* product = std::get_if<Expression>(&fast)) return std::move(*product);
    if (std::holds_alternative<TooManyTerms>(fast)) return std::nullopt;
    if (term_count(a) > kMaxExpandedTerms / term_count(b)) return std::nullopt;
    const bool left = a.is_add();
    ExprList products;
    products.reserve((left ? a : b).operands().size());
    for (const Expression& term : (left ? a : b).operands()) {
        std::optional<Expression> product = left ? distributed(term, b) : distributed(a, term);
        if (!product) return std::nullopt;
        products.push_back(std::move(*product));
    }
    return simplify_addition(products);
}

Expression square(const Expression& e) { return simplify_power(e, Expression::integer(2)); }

// (a + b)^2 term by term; a·b and b·a stay apart when they do not commute.
Expression expand_binomial_square(const Expression& a, const Expression& b) {
    if (!a.is_noncommutative() && !b.is_noncommutative())
        return simplify_addition({expand(square(a)), expand(simplify_multiplication({Expression::integer(2), a, b})),
                                  expand(square(b))});
    return simplify_addition({expand(square(a)), expand(simplify_multiplication({a, b})),
                              expand(simplify_multiplication({b, a})), expand(square(b))});
}

Expression expand_power(const Expression& power) {
    const Expression& base = power.base();
    const Expression& exponent = power.exponent();
    const bool small_exponent = exponent.is_number() && exponent.as_number().is_integer() &&
                                exponent.as_number().as_integer() >= 0 &&
                                exponent.as_number().as_integer() <= kMaxExpandedExponent;
    if (!small_exponent) return simplify_power(base, exponent);
    const std::int64_t n = exponent.as_number().as_integer();
    if (n == 0) return Expression::integer(1);
    if (n == 1) return expand(base);
    if (n == 2 && base.is_add() && base.operands().size() == 2)
        return expand_binomial_square(base.operands()[0], base.operands()[1]);
    Expression expanded = expand(base);
    if (expanded.is_add()) {
        MonomialProductResult fast = monomial_sum_power(expanded, static_cast<std::uint64_t>(n), kMaxExpandedTerms);
        if (Expression* result = std::get_if<Expression>(&fast)) return std::move(*result);
        if (std::holds_alternative<TooManyTerms>(fast)) return simplify_power(base, exponent);  // left as it is
    }
    Expression accumulated = expanded;
    for (std::int64_t k = 1; k < n; ++k) {
        std::optional<Expression> next = distributed(accumulated, expanded);
        if (!next) return simplify_power(base, exponent);  // too large: left as it is
        accumulated = std::move(*next);
    }
    return accumulated;
}

// The product of the factors before factor i expanded, factor i expanded,
// and the factors after it expanded, when multiplying in factor i would
// make the product too large.
Expression kept_as_factors(const ExprList& factors, std::size_t i, Expression accumulated, Expression factor) {
    ExprList rest{std::move(accumulated), std::move(factor)};
    for (std::size_t j = i + 1; j < factors.size(); ++j) rest.push_back(expand(factors[j]));
    return simplify_multiplication(rest);
}

// Factors that would make the product too large stay as factors.
Expression expand_product(const ExprList& factors) {
    if (factors.empty()) return Expression::integer(1);
    MonomialFactorsResult fast = expanded_monomial_product(factors, kMaxExpandedExponent, kMaxExpandedTerms);
    if (Expression* product = std::get_if<Expression>(&fast)) return std::move(*product);
    if (RefusedProduct* refused = std::get_if<RefusedProduct>(&fast))
        return kept_as_factors(factors, refused->index, std::move(refused->accumulated), std::move(refused->factor));
    Expression accumulated = expand(factors.front());
    for (std::size_t i = 1; i < factors.size(); ++i) {
        Expression factor = expand(factors[i]);
        std::optional<Expression> next = distributed(accumulated, factor);
        if (!next) return kept_as_factors(factors, i, std::move(accumulated), std::move(factor));
        accumulated = std::move(*next);
    }
    return accumulated;
}

}  // namespace

Expression distribute_product(const Expression& a, const Expression& b) {
    if (std::optional<Expression> product = distributed(a, b)) return *product;
    return simplify_multiplication({a, b});
}

Expression expand(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add: {
            if (is_expanded_monomial_sum(e)) return e;
            ExprList terms;
            terms.reserve(e.operands().size());
            for (const Expression& term : e.operands()) terms.push_back(expand(term));
            return simplify_addition(terms);
        }
        case ExprKind::Mul: return expand_product(e.operands());
        case ExprKind::Pow: return expand_power(e);
        case ExprKind::Function: {
            ExprList args;
            args.reserve(e.function_args().size());
            for (const Expression& arg : e.function_args()) args.push_back(expand(arg));
            return Expression::function(e.function_name(), std::move(args));
        }
        default: return e;
    }
}

}  // namespace zentrope
