#pragma once
// The one conversion of an arbitrary Python value into an Expression, used
// by the arithmetic methods and operators of PyExpression and by the
// module's function constructors.

#include <optional>

#include "core/expression/expression.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// In this order: a PyExpression is copied; an int, bool or object with
// __index__ becomes an exact integer (Integer when it fits 64 signed bits,
// else BigInteger); a float or anything with a float form becomes a Float;
// a str becomes the scalar symbol of exactly that name (never parsed).
// Anything else: TypeError "Cannot convert <type> to Expression".  An
// exception that the object's own __index__ or __float__ raises and that is
// no conversion failure (KeyboardInterrupt, MemoryError, SystemExit, ...)
// propagates as itself.
std::optional<Expression> convert_to_expression(PyObject* object);

}  // namespace zentrope::py
