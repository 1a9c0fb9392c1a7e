/*
 * Turns sums over an index into closed forms when the summand has one of a few shapes. Any other
 * summand becomes an unevaluated call carrying the same arguments. finite_sum tests for the bare
 * index first (an arithmetic series). It then tests for a power of the index starting at 1, which
 * it passes to power_sum_closed_form. That function picks a formula from a table by degree.
 * infinite_sum folds only a geometric series with a float ratio. Products are never evaluated.
 * Each formula is built through the arithmetic simplifiers.
 */
#include "calculus/series/sums.hpp"

#include <array>
#include <cmath>

#include "core/expression/notation.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/polynomial/properties.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using notation::half;
using notation::integer;
using notation::negated;

// n(n+1)/2, shared by the sums of i and of i^3.
Expression triangular(const Expression& n, const Expression& m) {
    // Callers pass m = n + 1, so the result is n(n+1)/2. For example, n = 4 and m = 5 give 10.
    return simplify_multiplication({n, m, half()}).simplify();
}

using ClosedForm = Expression (*)(const Expression& n, const Expression& m);  // m = n + 1

// Σ_{i=1}^{n} i^k for k = 0 … 3.
constexpr std::array<ClosedForm, 4> kPowerSums = {
    [](const Expression& n, const Expression&) { return n; },
    [](const Expression& n, const Expression& m) { return triangular(n, m); },
    [](const Expression& n, const Expression& m) {
        // t = 2n + 1, so this entry is n(n+1)(2n+1)/6. For n = 3 that is 3·4·7/6 = 14.
        Expression t = simplify_addition({simplify_multiplication({integer(2), n}).simplify(), integer(1)}).simplify();
        // The 1/6 factor is written as 1·6^-1 through the power simplifier, not as a division.
        Expression sixth = simplify_multiplication({integer(1), simplify_power(integer(6), integer(-1))});
        return simplify_multiplication({n, m, t, sixth}).simplify();
    },
    [](const Expression& n, const Expression& m) { return simplify_power(triangular(n, m), integer(2)).simplify(); },
};

Expression index_expression(const Symbol& index) { return Expression::symbol(index); }

}  // namespace

// Only an exact Integer k from 0 to 3 picks a table entry. A symbolic k, or an Integer outside
// that range, falls through to the call power_sum(k, n).
Expression power_sum_closed_form(const Expression& k, const Expression& n) {
    if (k.is_number() && k.as_number().is_integer()) {
        std::int64_t degree = k.as_number().as_integer();
        if (degree >= 0 && degree < static_cast<std::int64_t>(kPowerSums.size())) {
            // m = n + 1 is simplified once here and handed to every formula. For n = 4 the
            // formulas see m = 5.
            Expression m = simplify_addition({n, integer(1)}).simplify();
            return kPowerSums[static_cast<std::size_t>(degree)](n, m);
        }
    }
    return Expression::function("power_sum", {k, n});
}

Expression finite_sum(const Expression& summand, const Symbol& index, const Expression& start,
                      const Expression& end) {
    // The summand is the index itself: the number of terms times the mean of the two ends. For
    // start 3 and end 7: (7 − 3 + 1)·(3 + 7)/2 = 25.
    if (is_symbol(summand, index)) {
        // (b − a + 1)·(a + b)/2
        Expression count = simplify_addition({end, negated(start), integer(1)});
        return simplify_multiplication({count, simplify_addition({start, end}), half()}).simplify();
    }
    // i^k from 1, where k does not depend on i (power_sum binds its own index).
    if (summand.is_pow() && is_symbol(summand.base(), index) && start.is_integer(1) &&
        !contains_symbol(summand.exponent(), index))
        return power_sum_closed_form(summand.exponent(), end);
    // Everything else stays unevaluated. That includes a power of the index from a start other
    // than 1, and an exponent that contains the index.
    return Expression::function("finite_sum", {summand, index_expression(index), start, end});
}

Expression infinite_sum(const Expression& summand, const Symbol& index, const Expression& start) {
    // r^i from a with a float |r| < 1: r^a/(1 − r), a float like its ratio
    // (for an Integer start the value itself).
    if (summand.is_pow() && is_symbol(summand.exponent(), index) && summand.base().is_number() &&
        summand.base().as_number().is_float() && std::fabs(summand.base().as_number().as_float()) < 1.0) {
        // |r| < 1 was checked above, so 1 − r is never 0 in either branch below.
        const double r = summand.base().as_number().as_float();
        // With an Integer start a, the value is r^a/(1 − r). For r = 0.5 and a = 0 that is 1/0.5 =
        // 2.0.
        if (start.is_number() && start.as_number().is_integer())
            return Expression::float_value(std::pow(r, static_cast<double>(start.as_number().as_integer())) / (1.0 - r));
        // With a symbolic start, the result is the float 1/(1 − r) times r^start. For r = 0.5 that
        // is 2.0·0.5^start.
        return simplify_multiplication({Expression::float_value(1.0 / (1.0 - r)), simplify_power(summand.base(), start)})
            .simplify();
    }
    // Every other summand comes back unevaluated. This includes exact ratios and floats with |r| ≥
    // 1.
    return Expression::function("infinite_sum", {summand, index_expression(index), start});
}

Expression finite_product(const Expression& factor, const Symbol& index, const Expression& start,
                          const Expression& end) {
    // Products have no closed form here; the arguments go back as the call.
    return Expression::function("finite_product", {factor, index_expression(index), start, end});
}

Expression infinite_product(const Expression& factor, const Symbol& index, const Expression& start) {
    return Expression::function("infinite_product", {factor, index_expression(index), start});
}

}  // namespace zentrope
