#pragma once
// The dict arguments that name values for symbols (`substitutions` of
// PyExpression.substitute, `variables` of EvalContext).

#include <optional>

#include "core/expression/substitution.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// A dict whose every key is a str (the symbol's name) and every value a
// PyExpression (copied; not converted, so an int or a str is refused).
// Absent with the argument error for `parameter` set: label "PyDict" for a
// non-dict, "PyString" for a key, "PyExpression" for a value.
std::optional<SubstitutionMap> substitution_map_argument(PyObject* value, const char* parameter);

}  // namespace zentrope::py
