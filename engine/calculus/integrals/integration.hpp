#pragma once
// Indefinite integration: an antiderivative without the constant of
// integration, found by a fixed chain of strategies.  Each strategy answers
// or declines; the first answer is the result, returned as the strategy
// built it.  When all decline, the result is the unevaluated integral, so
// integration never fails.
//
// The chain, in order: the integral table, rational functions, the function
// registry's antiderivatives, integration by parts, substitution,
// trigonometric integrals, the Risch step, the basic rules (linearity and
// the power rule), and finally the unevaluated integral.  When a top-level
// call leaves an integral unevaluated, it runs again reading integrands in
// other forms as well: square roots as powers (before the strategies), and
// polynomial factors multiplied out (when the basic rules do not finish).
// For an integrand holding i, logarithms of the result take no absolute
// value.
//
// Strategies integrate sub-problems by calling `integrate` again one or two
// levels deeper; past kMaxIntegrationDepth a call gives up at once, which
// bounds the search.  Within one top-level call every (integrand, variable,
// depth) is worked out once and then remembered, so repeated sub-problems
// cost nothing more (in the second run, only the finished ones).

#include <bitset>
#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// Calls at a greater depth return the unevaluated integral untried.
inline constexpr std::uint64_t kMaxIntegrationDepth = 9;

// The strategies that a search may want to mark as tried.
enum class IntegrationStrategy : std::uint8_t { ByParts = 3, Substitution = 4, Trigonometric = 5, Risch = 6 };

// What one call of `integrate` lends the Risch step: the strategies already
// attempted (empty when the chain makes it) and the call's depth.  The Risch
// step may copy it and mark more strategies in the copy.
struct StrategyContext {
    std::bitset<8> attempted;
    std::uint64_t depth = 0;

    bool was_attempted(IntegrationStrategy s) const { return attempted.test(static_cast<std::size_t>(s)); }
    void mark_attempted(IntegrationStrategy s) { attempted.set(static_cast<std::size_t>(s)); }
};

// ∫ integrand d(variable), tried at `depth` (0 for a caller outside the
// chain).  Never fails; the integrand is not changed.
Expression integrate(const Expression& integrand, const Symbol& variable, std::uint64_t depth = 0);

// The last strategy: linearity over sums and constant factors, the power rule
// for the variable to an exact exponent, and c·x for an integrand c free of
// the variable (numbers, other symbols, constants, calls and powers of
// them).  Pieces are integrated one level deeper.  What it cannot take apart
// (a product of several factors with the variable, other powers, calculus
// nodes) comes back as the unevaluated integral; calls with the variable and
// the other kinds of node give nothing.
std::optional<Expression> integrate_basic_rules(const Expression& e, const Symbol& x, std::uint64_t depth);

}  // namespace zentrope
