#pragma once
// The function registry's antiderivatives as a step of the integration chain:
// ∫ f(x) dx from the registry's rule for f, ∫ f(y) dx = x·f(y) for another
// symbol y, and ∫ f(c·x) dx = c⁻¹·F(c·x) for a number c.  The rules
// themselves live with the registry (registry_antiderivative).

#include <optional>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope {

// The registry step: an antiderivative of the call f, or nothing when the
// registry has no usable rule (an unevaluated antiderivative counts as none).
std::optional<Expression> registry_integral(const Expression& f, const Symbol& x);

// ∫ name(c·x) dx for the number c (≠ 0): c⁻¹ times the registry's
// antiderivative with c·x put in place of x, or that antiderivative
// unevaluated when the registry has none.
Expression registry_antiderivative_linear(std::string_view name, const Expression& c, const Symbol& x);

// `e` with every x replaced by c·x; calls are rebuilt without simplifying
// them, sums, products and powers through the simplifiers.
Expression scale_variable(const Expression& e, const Expression& c, const Symbol& x);

}  // namespace zentrope
