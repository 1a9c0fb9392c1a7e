#include "simplify/arithmetic/matrix_product.hpp"

namespace zentrope {

std::optional<Expression> multiply_matrix_factors(const Matrix&, const Matrix&) { return std::nullopt; }

}  // namespace zentrope
