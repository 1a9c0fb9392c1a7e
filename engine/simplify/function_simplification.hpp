#pragma once
// Simplification of function calls, complex values and method calls.
//
// These need the function library (function values, inverse pairs such as
// exp(ln(x))) and the matrix library (det, trace, transpose, inverse);
// until those are in place every call keeps its symbolic form with its
// arguments simplified, which is also what happens whenever no rule applies.

#include <string>

#include "core/expression/expression.hpp"

namespace zentrope {

// The call name(args), simplified; a call without arguments is returned
// unchanged.
Expression simplify_function(const std::string& name, const ExprList& args);
// A Complex node with simplified parts; any other node is returned as is.
Expression simplify_complex(const Expression& complex);
// A method call whose object and arguments are already simplified; any other
// node is returned as is.
Expression simplify_method_call(const Expression& call);

}  // namespace zentrope
