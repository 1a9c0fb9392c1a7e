#pragma once
// The product of two matrix factors inside a product.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// The matrix product a·b as a Matrix node, or nothing when it cannot be
// formed (a shape mismatch); the product simplifier then keeps both factors
// in written order.
std::optional<Expression> multiply_matrix_factors(const Matrix& a, const Matrix& b);

}  // namespace zentrope
