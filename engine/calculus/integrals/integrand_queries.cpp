/*
 * Predicates that integration strategies run over an integrand's tree, each built on a node walk
 * that stops at the first node where its callback returns true. is_free_of_variable passes
 * straight to is_arithmetic_free_of, and is_polynomial_expression rejects on the first offending
 * node. has_rational_function_shape combines that polynomial test with a power check on each
 * factor. expression_complexity sums node weights as it walks, and the unevaluated-integral tests
 * look for an Integral calculus node without bounds.
 */
#include "calculus/integrals/integrand_queries.hpp"

#include <limits>

#include "core/expression/tree_size.hpp"

namespace zentrope {
namespace {

bool is_non_negative_integer(const Expression& e) {
    return e.is_number() && e.as_number().is_integer() && e.as_number().as_integer() >= 0;
}

// A polynomial to an Integer power of either sign.
bool is_integer_power_of_polynomial(const Expression& e) {
    return e.is_pow() && e.exponent().is_number() && e.exponent().as_number().is_integer() &&
           is_polynomial_expression(e.base());
}

}  // namespace

bool is_free_of_variable(const Expression& e, const Symbol& x) { return is_arithmetic_free_of(e, x); }

bool is_polynomial_expression(const Expression& e) {
    // Only the bases of powers are entered in effect: a polynomial exponent
    // is a non-negative Integer, which passes on its own.
    return !any_reachable_node(e, [](const Expression& node) {
        switch (node.kind()) {
            case ExprKind::Number:
            case ExprKind::Symbol:
            case ExprKind::Constant:
            case ExprKind::Add:
            case ExprKind::Mul: return false;
            // A power is rejected unless its exponent is a non-negative Integer, so x^-1 and
            // x^(1·2^-1) fail here, while x^3 passes.
            case ExprKind::Pow: return !is_non_negative_integer(node.exponent());
            // Calls, and any kind not listed above, reject the whole expression, so sin(x)+1 is
            // not polynomial.
            default: return true;
        }
    });
}

bool has_rational_function_shape(const Expression& f) {
    // A bare power such as (x+1)^-1 is accepted by the second test, since the polynomial test
    // alone would reject its negative exponent.
    if (is_polynomial_expression(f) || is_integer_power_of_polynomial(f)) return true;
    if (!f.is_mul()) return false;
    for (const Expression& factor : f.operands()) {
        // Power factors may carry a negative Integer exponent, so x·(x+1)^-2 passes, but any
        // factor that is a call, such as sqrt(x), fails.
        const bool fits = factor.is_pow() ? is_integer_power_of_polynomial(factor) : is_polynomial_expression(factor);
        if (!fits) return false;
    }
    return true;
}

std::uint64_t expression_complexity(const Expression& e, std::uint64_t limit) {
    std::uint64_t total = 0;
    any_reachable_tree_node(e, [&](const Expression& node) {
        // Calls weigh 2 and every other node 1; saturating_add holds the total at the top instead
        // of wrapping.
        total = saturating_add(total, node.is_function() ? 2u : 1u);
        // Returning true ends the walk, so the result is the first running total past the limit.
        return total > limit;
    });
    return total;
}

bool is_unevaluated_integral(const Expression& e) {
    if (!e.is(ExprKind::Calculus)) return false;
    // get_if gives null when the calculus node holds some other kind of data; an Integral with
    // bounds is definite and does not count.
    const auto* integral = std::get_if<CalculusData::Integral>(&e.as_calculus().value);
    return integral && !integral->bounds;
}

bool is_small_enough_to_guess_on(const Expression& e) { return !tree_size_exceeds(e, kMaxGuessNodes); }

bool contains_unevaluated_integral(const Expression& e) { return any_reachable_node(e, is_unevaluated_integral); }

}  // namespace zentrope
