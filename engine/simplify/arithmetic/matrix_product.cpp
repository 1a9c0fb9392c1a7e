/*
 * Wraps Matrix::multiply: a Matrix alternative in its result becomes a Matrix node, and any other
 * alternative gives nothing.
 */
#include "simplify/arithmetic/matrix_product.hpp"

#include "core/expression/math_error.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

std::optional<Expression> multiply_matrix_factors(const Matrix& a, const Matrix& b) {
    auto product = Matrix::multiply(a, b);
    if (auto* matrix = std::get_if<Matrix>(&product)) return Expression::matrix(std::move(*matrix));
    return std::nullopt;
}

}  // namespace zentrope
