#pragma once
// The strategies of the integration chain that search: rational functions,
// integration by parts, substitution and the Risch step.  Each answers with
// an antiderivative or declines by returning nothing, and the chain goes on.
// Sub-problems they integrate go through `integrate` at the depths the chain
// documents, so the depth bound and the per-call memo cover them.  Each
// lives in its own file: rational_functions, by_parts, substitution, risch.

#include <cstdint>
#include <optional>

#include "calculus/integrals/integration.hpp"

namespace zentrope {

// A quotient of polynomials in the variable (or a polynomial).
std::optional<Expression> integrate_rational_function(const Expression& f, const Symbol& x);

// ∫ u·dv with u and dv the two factors in this order; `depth` is the calling
// chain's depth + 1.
std::optional<Expression> integrate_by_parts(const Expression& u, const Expression& dv, const Symbol& x,
                                             std::uint64_t depth);

// ∫ f by a change of variable; `depth` is the calling chain's own depth.
std::optional<Expression> integrate_by_substitution(const Expression& f, const Symbol& x, std::uint64_t depth);

// The Risch step, with the calling chain's context.
std::optional<Expression> try_risch_integration(const StrategyContext& context, const Expression& f,
                                                const Symbol& x);

}  // namespace zentrope
