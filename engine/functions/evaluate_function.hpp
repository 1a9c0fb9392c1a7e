#pragma once
// The values of named functions: the one front door through which the
// simplifier and numeric evaluation ask what sin(0), gamma(5) or
// bessel_j(2, 1.5) is.

#include <optional>
#include <string_view>

#include "core/expression/expression.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {

// The value of name(args), or nothing when the library has no value for it
// (unknown name, no arguments, a missing second argument, a failed
// precondition).  A present value may again be a call, rebuilt with only the
// arguments the routine reads.  Never fails.
std::optional<Expression> evaluate_function(std::string_view name, const ExprList& args);
// The same for the function of an id (nothing for None): for a caller that
// knows the id already.
std::optional<Expression> evaluate_function(FunctionId id, const ExprList& args);

// Whether evaluate_function knows the name (byte for byte).
bool has_function_values(std::string_view name);

}  // namespace zentrope
