#pragma once
// The matrix methods that parsed text can call as object.method():
// det / determinant, trace, transpose and inverse.

#include <optional>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope {

// The value of target.method_name(), or nothing when the name is not one of
// the matrix methods (the call then stays as it was written).  A failed
// determinant or inverse is the function "undefined" with no arguments.
std::optional<Expression> apply_matrix_method(const Matrix& target, std::string_view method_name);

}  // namespace zentrope
