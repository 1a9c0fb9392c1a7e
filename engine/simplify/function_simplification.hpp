#pragma once
// Simplification of function calls, complex values and method calls: the
// steps of the simplifier for the Function, Complex and MethodCall variants.

#include <string>

#include "core/expression/expression.hpp"

namespace zentrope {

// The call name(args) with simplified arguments, replaced by its value when
// the function library has one: exp(ln(y)), exp(log(y)), ln(exp(y)) and
// log(exp(y)) give y; a value that is again a call is not taken.  The
// trigonometric family keeps an exact non-zero integer argument symbolic
// (sin(1) stays sin(1)), and a call without arguments is returned unchanged.
// Names are compared byte for byte ("Sin" is not "sin"); `id` is the id of
// the name, which a call node keeps.
Expression simplify_function(FunctionId id, const std::string& name, const ExprList& args);

// A Complex node with its parts simplified: with a zero imaginary part just
// the real part, with a zero real part the product imag * i.  Any other node
// is returned as is.
Expression simplify_complex(const Expression& complex);

// A method call whose object is a matrix (or a chain of method calls that
// starts at one, as in m.transpose().det()) evaluated through the matrix
// methods; every other call, and any other node, is returned as is.
Expression simplify_method_call(const Expression& call);

}  // namespace zentrope
