#pragma once
// The Risch step of the integration chain: a restricted, Risch-style
// integrator.
//
// An integrand free of elementary transcendental functions with a negative
// power among its factors is a rational integrand: polynomial division, then
// a logarithm where the remainder is a multiple of the denominator's
// derivative; what is left stays an unevaluated integral inside the answer.
// Every other integrand with a reciprocal or transcendental shape goes to a
// small solver of the Risch differential equation, which knows exponentials
// of linear arguments, logarithmic derivatives and x·e^x, and recognises a
// few integrals without an elementary antiderivative.  Whatever it cannot
// do makes the step decline, so the chain goes on.

#include <optional>
#include <variant>

#include "core/expression/expression.hpp"

namespace zentrope {

// What the solver of the Risch differential equation found.
struct RdeResult {
    struct Solved {
        Expression antiderivative;
    };
    // One of the recognised integrals without an elementary antiderivative
    // (e^(±x²), e^x/x, sin(x)/x, 1/ln(x)).
    struct NonElementary {};
    // No rule applied.
    struct Unsolved {};
    std::variant<Solved, NonElementary, Unsolved> value;
};

RdeResult solve_risch_differential_equation(const Expression& f, const Symbol& x);

// The antiderivative, possibly holding unevaluated integrals of what was
// left; nothing when the step declines.
std::optional<Expression> risch_integrate(const Expression& f, const Symbol& x);

// Whether no ln, exp, log or trigonometric or hyperbolic function occurs in
// the sums, products and Integer powers of e (other calls count as free,
// their arguments unchecked).
bool is_free_of_transcendentals(const Expression& e);

}  // namespace zentrope
