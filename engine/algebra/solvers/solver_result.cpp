/*
 * Formats a solver error as its kind's name and the quoted message, for explanation steps.
 */
#include "algebra/solvers/solver_result.hpp"

#include <string_view>

#include "core/expression/structural_text.hpp"

namespace zentrope {

std::string SolverError::fmt_debug() const {
    // Listed in Kind's order, so the enum value indexes this array.
    static constexpr std::string_view names[] = {"InvalidEquation", "UnsupportedType", "NumericalInstability",
                                                 "ComplexityLimit"};
    std::string out(names[static_cast<int>(kind)]);
    out += '(';
    append_quoted_text(out, message);
    out += ')';
    return out;
}

}  // namespace zentrope
