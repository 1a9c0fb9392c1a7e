/*
 * Maps a matrix method name onto the matrix library: det and determinant share one path, trace and
 * transpose pass through, and a failed determinant or inverse becomes undefined. Any other name
 * gives nothing, so the caller keeps the call as written.
 */
#include "simplify/matrix_method_call.hpp"

#include "core/expression/math_error.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {
namespace {

// A zero-row dense result counts as a failed inverse only when the input had rows, so an input
// with zero rows keeps its zero-row result.
bool is_failed_inverse(const Matrix& input, const Matrix& inverse) {
    return inverse.kind() == Matrix::Kind::Dense && inverse.dimensions().first == 0 && input.dimensions().first != 0;
}

}  // namespace

std::optional<Expression> apply_matrix_method(const Matrix& target, std::string_view method_name) {
    if (method_name == "det" || method_name == "determinant") {
        auto det = Matrix::determinant(target);
        // The determinant comes back as a variant; any alternative other than an Expression is
        // treated as failure.
        if (auto* value = std::get_if<Expression>(&det)) return std::move(*value);
        return Expression::undefined();
    }
    if (method_name == "trace") return Matrix::trace(target);
    if (method_name == "transpose") return Expression::matrix(Matrix::transpose(target));
    if (method_name == "inverse") {
        Matrix inverse = Matrix::inverse(target);
        if (is_failed_inverse(target, inverse)) return Expression::undefined();
        return Expression::matrix(std::move(inverse));
    }
    return std::nullopt;
}

}  // namespace zentrope
