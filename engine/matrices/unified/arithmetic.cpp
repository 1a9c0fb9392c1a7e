// Products, scaling, transpose and trace for all nine kinds.  Special kinds
// are answered from their stored lists; all-number matrices multiply in
// floating point; everything else entry by entry through the simplifier.

#include "core/expression/math_error.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/refusal.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "matrices/unified/dense_builder.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;

// Pairs the two diagonals position by position and stops at the end of the shorter list; the
// products are left unsimplified, so [2, x] and [3, y] give the products 2·3 and x·y.
ExprList multiply_diagonal_elements(const ExprList& d, const ExprList& e) {
    ExprList out;
    out.reserve(d.size());
    for (std::size_t k = 0; k < d.size() && k < e.size(); ++k) out.push_back(Expression::mul({d[k], e[k]}));
    return out;
}

// Puts the scalar on the left of the product and simplifies at once; scalar_multiply uses it for
// every entry it builds.
Expression scaled(const Expression& s, const Expression& e) { return Expression::mul({s, e}).simplify(); }

// Entry (i, j) is the unsimplified sum over k of a(i, k)·b(k, j), read through get_element so any
// kind can be an operand; the result stays Dense and is not passed through detect_special_form.
Matrix symbolic_product(const Matrix& a, const Matrix& b) {
    const std::uint64_t rows = a.dimensions().first, inner = a.dimensions().second, cols = b.dimensions().second;
    return dense_matrix(rows, cols, [&](std::uint64_t i, std::uint64_t j) {
        // With an inner dimension of 0, as in a 2 × 0 by 0 × 3 product, every entry is the integer
        // 0 rather than a sum of no terms.
        if (inner == 0) return Expression::integer(0);
        ExprList terms;
        terms.reserve(inner);
        for (std::uint64_t k = 0; k < inner; ++k)
            terms.push_back(Expression::mul({a.get_element(i, k), b.get_element(k, j)}));
        return Expression::add(std::move(terms));
    });
}

// A packed triangle read column by column: the transpose of the other
// triangular kind.
ExprList transposed_packing(const Matrix& m, std::uint64_t n, bool from_upper) {
    ExprList out;
    // n·n/2 + n is at least the n(n+1)/2 entries of a triangle (n = 4 reserves 12 for 10), and
    // checked_entry_count refuses a too-large n before anything is reserved.
    out.reserve(checked_entry_count(n, n, "transpose") / 2 + n);
    for (std::uint64_t c = 0; c < n; ++c) {
        // Column c of an upper triangle holds rows 0 … c, so n = 3 is read as (0,0), (0,1), (1,1),
        // (0,2), (1,2), (2,2); a lower triangle's column c holds rows c … n − 1.
        if (from_upper) {
            for (std::uint64_t r = 0; r <= c; ++r) out.push_back(m.get_element(r, c));
        } else {
            for (std::uint64_t r = c; r < n; ++r) out.push_back(m.get_element(r, c));
        }
    }
    return out;
}

}  // namespace

// Checks the shapes first, answers from the special kinds in a fixed order, reserves memory, and
// only then tries floating point before falling back to the symbolic product.
std::variant<Matrix, MathError> Matrix::multiply(const Matrix& a, const Matrix& b) {
    // Entries may be matrices themselves, whose products come back here.
    check_stack_depth();
    auto [ra, ca] = a.dimensions();
    auto [rb, cb] = b.dimensions();
    if (ca != rb)
        return MathError(MathError::DomainError{"matrix_multiplication", Expression::function("incompatible_matrices", {}),
                                      "Cannot multiply " + shape_text(ra, ca) + " matrix by " + shape_text(rb, cb) +
                                          " matrix (inner dimensions " + std::to_string(ca) + " != " +
                                          std::to_string(rb) + ")"});
    const Kind ka = a.kind(), kb = b.kind();
    // Zero is tested before Identity, so a zero factor always wins and the result takes the outer
    // shape ra × cb.
    if (ka == Kind::Zero || kb == Kind::Zero) return Matrix(ZeroMatrixData{ra, cb});
    if (ka == Kind::Identity) return b;
    if (kb == Kind::Identity) return a;
    if (ka == Kind::Diagonal && kb == Kind::Diagonal)
        return Matrix(DiagonalMatrixData{multiply_diagonal_elements(a.get<DiagonalMatrixData>().diagonal_elements,
                                                                    b.get<DiagonalMatrixData>().diagonal_elements)});
    // Two Scalar kinds stay Scalar, with a's size and the unsimplified product of the two values.
    if (ka == Kind::Scalar && kb == Kind::Scalar)
        return Matrix(ScalarMatrixData{a.get<ScalarMatrixData>().size,
                                       Expression::mul({a.get<ScalarMatrixData>().scalar_value,
                                                        b.get<ScalarMatrixData>().scalar_value})});
    // A Scalar on one side reduces to scaling the other operand, which keeps its special kind
    // where scalar_multiply can keep it.
    if (ka == Kind::Scalar) return scalar_multiply(b, a.get<ScalarMatrixData>().scalar_value);
    if (kb == Kind::Scalar) return scalar_multiply(a, b.get<ScalarMatrixData>().scalar_value);
    // The floating-point product's peak, before the operands are copied:
    // both copies, the result and its Float entries (the symbolic product
    // needs more still).
    ensure_room_for_bytes(
        doubles_bytes(ra, ca) + doubles_bytes(rb, cb) + doubles_bytes(ra, cb) + float_entries_bytes(ra, cb),
        [&] { return "product of a " + shape_text(ra, ca) + " matrix by a " + shape_text(rb, cb) + " matrix"; });
    // Floating point is used only when both operands convert; if either does not, the symbolic
    // product follows.
    if (auto x = to_numeric(a))
        if (auto y = to_numeric(b)) {
            auto product = NumericMatrix::multiply(*x, *y);
            // A failure of the numeric product is returned unchanged instead of falling back to
            // the symbolic product.
            if (auto* error = std::get_if<MathError>(&product)) return *error;
            return std::get<NumericMatrix>(product).to_matrix();
        }
    return symbolic_product(a, b);
}

// Special kinds keep their kind: Identity of size 3 scaled by 2 becomes Scalar(3, 2), Zero stays
// as it is, Diagonal and Scalar scale their stored values; any other kind is rebuilt entry by
// entry and its special form detected again.
Matrix Matrix::scalar_multiply(const Matrix& m, const Expression& s) {
    switch (m.kind()) {
        case Kind::Identity: return ScalarMatrixData{m.get<IdentityMatrixData>().size, s};
        case Kind::Zero: return m;
        case Kind::Diagonal: {
            ExprList out;
            for (const Expression& d : m.get<DiagonalMatrixData>().diagonal_elements) out.push_back(scaled(s, d));
            return DiagonalMatrixData{std::move(out)};
        }
        case Kind::Scalar:
            return ScalarMatrixData{m.get<ScalarMatrixData>().size, scaled(s, m.get<ScalarMatrixData>().scalar_value)};
        default: {
            auto [rows, cols] = m.dimensions();
            return detected_matrix(rows, cols,
                                   [&](std::uint64_t i, std::uint64_t j) { return scaled(s, m.get_element(i, j)); });
        }
    }
}

// Kinds equal to their own transpose are returned unchanged; Zero swaps its shape; the two
// triangular kinds turn into each other by repacking; every other kind, Permutation included, is
// rebuilt as Dense and re-detected.
Matrix Matrix::transpose(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity:
        case Kind::Diagonal:
        case Kind::Scalar:
        case Kind::Symmetric:
            return m;
        // A 2 × 3 zero matrix becomes 3 × 2.
        case Kind::Zero: return ZeroMatrixData{m.get<ZeroMatrixData>().cols, m.get<ZeroMatrixData>().rows};
        case Kind::UpperTriangular: {
            const std::uint64_t n = m.get<UpperTriangularMatrixData>().size;
            return LowerTriangularMatrixData{n, transposed_packing(m, n, true)};
        }
        case Kind::LowerTriangular: {
            const std::uint64_t n = m.get<LowerTriangularMatrixData>().size;
            return UpperTriangularMatrixData{n, transposed_packing(m, n, false)};
        }
        default: {
            auto [rows, cols] = m.dimensions();
            // The result is cols × rows, and its entry (i, j) reads m at (j, i).
            return detected_matrix(cols, rows, [&](std::uint64_t i, std::uint64_t j) { return m.get_element(j, i); });
        }
    }
}

// Identity gives its size as an expression, Scalar(3, x) the simplified 3·x, Diagonal the
// simplified sum of its list; other kinds sum the entries (i, i) for i below the row count.
Expression Matrix::trace(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity: return count_expression(m.get<IdentityMatrixData>().size);
        case Kind::Zero: return Expression::integer(0);
        case Kind::Diagonal: return Expression::add(m.get<DiagonalMatrixData>().diagonal_elements).simplify();
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            return Expression::mul({count_expression(s.size), s.scalar_value}).simplify();
        }
        default: {
            const std::uint64_t n = m.dimensions().first;
            ExprList diagonal;
            // checked_count refuses a row count too large to reserve before the list grows.
            diagonal.reserve(checked_count(n, "trace"));
            for (std::uint64_t i = 0; i < n; ++i) diagonal.push_back(m.get_element(i, i));
            return Expression::add(std::move(diagonal)).simplify();
        }
    }
}

}  // namespace zentrope
