#include "simplify/matrix_method_call.hpp"

namespace zentrope {

// The matrix operations are not in place yet: every method call on a matrix
// keeps its written form.
std::optional<Expression> apply_matrix_method(const Matrix&, std::string_view) { return std::nullopt; }

}  // namespace zentrope
