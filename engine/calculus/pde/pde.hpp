#pragma once
// What the partial-differential-equation code shares: the equation record,
// its type, the errors and solutions of the solvers, the interface every
// solver implements, and the classifier that picks a type.
//
// Classification reads only the names of the independent variables and the
// top-level shape of the equation; the standard solvers (heat, wave,
// Laplace) read only the variables.  So the order of the independent
// variables is part of the question: the first is the spatial variable, the
// second the time variable (Laplace: the second spatial variable).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

enum class PdeType : std::uint8_t { Elliptic, Parabolic, Hyperbolic };

// "Elliptic", "Parabolic" or "Hyperbolic".
std::string_view pde_type_name(PdeType type);

struct Pde {
    // In the caller's order.
    std::vector<Symbol> independent_variables;
    Expression equation;
    // The function solved for; neither the classifier nor the standard
    // solvers read it.
    Symbol dependent_variable;
};

struct PdeError {
    struct NoSolverAvailable {
        PdeType pde_type;
    };
    struct ClassificationFailed {
        std::string reason;
    };
    struct SolutionFailed {
        std::string solver;
        std::string reason;
    };
    struct InvalidBoundaryConditions {
        std::string reason;
    };
    struct InvalidInitialConditions {
        std::string reason;
    };
    struct NotSeparable {
        std::string reason;
    };
    // A series function was given the wrong number of variables.
    struct InvalidForm {
        std::string reason;
    };

    std::variant<NoSolverAvailable, ClassificationFailed, SolutionFailed, InvalidBoundaryConditions,
                 InvalidInitialConditions, NotSeparable, InvalidForm>
        value;

    // The text users see: the variant name and its fields, as in
    // NoSolverAvailable { pde_type: Parabolic } or
    // InvalidForm { reason: "..." } (texts quoted and escaped).
    std::string fmt_debug() const;
};

// One variant per standard solver; each carries the truncated series in
// `solution` and the pieces it was built from.
struct PdeSolution {
    struct Heat {
        Expression solution;
        ExprList eigenvalues;
        // A_1 … A_N.
        ExprList coefficients;
        // The diffusivity used.
        Expression alpha;
    };
    struct Wave {
        Expression solution;
        ExprList eigenvalues;
        // A_1 … A_N, then B_1 … B_N.
        ExprList coefficients;
        Expression wave_speed;
    };
    struct Laplace {
        Expression solution;
        ExprList eigenvalues;
        // C_1 … C_N.
        ExprList coefficients;
    };

    std::variant<Heat, Wave, Laplace> value;

    const Expression& solution() const;
};

// A value of T, or the error that prevented it.
template <typename T>
using PdeOutcome = std::variant<T, PdeError>;

// A solver the registry can try.  Solvers are immutable once built, so one
// can serve several threads.
class PdeSolver {
public:
    virtual ~PdeSolver() = default;
    virtual PdeOutcome<PdeSolution> solve(const Pde& pde) const = 0;
    virtual bool can_solve(PdeType type) const = 0;
    // A higher priority is tried first.
    virtual std::uint8_t priority() const = 0;
    virtual std::string_view name() const = 0;
    virtual std::string_view description() const = 0;
};

// The type of a PDE, or why it has none.  Fewer than two independent
// variables cannot be classified.  A variable named "x" together with one
// named "y" in a sum is elliptic; of exactly two variables forming a
// time-space pair ("t" or "time" with "x" or "space", either order), a
// product is hyperbolic; everything else is parabolic.  Names compare as
// exact texts; nothing else of the equation is examined.
std::variant<PdeType, std::string> classify_pde(const Pde& pde);

}  // namespace zentrope
