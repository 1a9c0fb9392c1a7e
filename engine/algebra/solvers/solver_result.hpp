#pragma once
// What every equation solver returns for one variable, and the solver error
// that explanation steps show as text (no operation returns it).

#include <cstdint>
#include <string>
#include <variant>

#include "core/expression/expression.hpp"

namespace zentrope {

struct SolverResult {
    struct Single {
        Expression solution;
    };
    struct Multiple {
        ExprList solutions;
    };
    struct NoSolution {};
    // Every value of the variable solves the equation.
    struct InfiniteSolutions {};
    struct Parametric {
        ExprList solutions;
    };
    // Some roots were found, perhaps not all.
    struct Partial {
        ExprList solutions;
    };
    enum class Kind : std::uint8_t { Single, Multiple, NoSolution, InfiniteSolutions, Parametric, Partial };

    std::variant<Single, Multiple, NoSolution, InfiniteSolutions, Parametric, Partial> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
};

struct SolverError {
    enum class Kind : std::uint8_t { InvalidEquation, UnsupportedType, NumericalInstability, ComplexityLimit };

    Kind kind;
    std::string message;

    // The variant name and the quoted message:
    // InvalidEquation("Cannot invert zero matrix").
    std::string fmt_debug() const;
};

}  // namespace zentrope
