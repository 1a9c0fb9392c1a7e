/*
 * Checks how Matrix::detect_special_form picks a kind for dense, ragged and diagonal input, and
 * how get_element reads packed and special kinds. detect builds a Dense MatrixData and renders the
 * detected matrix with structural_text, so each case compares strings, or only a prefix when the
 * full Dense text would be long. read_all walks dimensions() row by row and turns each element
 * into symbol text or an integer, so it suits only matrices of symbols and Integers. Outside the
 * stored part, reads give Integer 0 rather than failing.
 */
#include <gtest/gtest.h>

#include "core/expression/structural_text.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// rows is moved into the MatrixData, so each call owns its own rows and the caller's temporaries
// are consumed.
std::string detect(std::vector<ExprList> rows) {
    return structural_text(Matrix::detect_special_form(MatrixData{std::move(rows)}));
}

TEST(DetectSpecialForm, DenseMatricesTakeTheirMostSpecialKind) {
    // An empty row list gives a 0×0 Zero, and two empty rows give 2×0, so the row count is the
    // list length even when no row has entries.
    EXPECT_EQ(detect({}), "Zero(ZeroMatrixData { rows: 0, cols: 0 })");
    EXPECT_EQ(detect({{}, {}}), "Zero(ZeroMatrixData { rows: 2, cols: 0 })");
    // Float 0.0 counts as zero alongside Integer 0, so this mixed matrix is still Zero.
    EXPECT_EQ(detect({{num(0), flt(0.0), num(0)}, {num(0), num(0), num(0)}}), "Zero(ZeroMatrixData { rows: 2, cols: 3 })");
    // A tiny float is a value: the matrix stays Dense.
    EXPECT_EQ(detect({{num(0), flt(1e-12), num(0)}, {num(0), num(0), num(0)}}).substr(0, 5), "Dense");
    // Integer ones on the diagonal give Identity, while Float 1.0 on the next case gives Scalar,
    // so Identity needs Integer ones.
    EXPECT_EQ(detect({{num(1), num(0)}, {num(0), num(1)}}), "Identity(IdentityMatrixData { size: 2 })");
    EXPECT_EQ(detect({{flt(1.0), num(0)}, {num(0), flt(1.0)}}),
              "Scalar(ScalarMatrixData { size: 2, scalar_value: Number(Float(1.0)) })");
    EXPECT_EQ(detect({{num(2), num(0)}, {num(0), num(3)}}),
              "Diagonal(DiagonalMatrixData { diagonal_elements: [Number(Integer(2)), Number(Integer(3))] })");
    EXPECT_EQ(detect({{num(1), num(2)}, {num(0), num(1)}}).substr(0, 5), "Dense");
    EXPECT_EQ(detect({{num(5)}}), "Scalar(ScalarMatrixData { size: 1, scalar_value: Number(Integer(5)) })");
    EXPECT_EQ(detect({{num(1)}}), "Identity(IdentityMatrixData { size: 1 })");
    EXPECT_EQ(detect({{num(0)}}), "Zero(ZeroMatrixData { rows: 1, cols: 1 })");
    // Equal symbolic diagonal entries give Scalar, and differing ones give Diagonal, so comparison
    // is structural and needs no numeric values.
    EXPECT_EQ(detect({{sym("x"), num(0)}, {num(0), sym("x")}}).substr(0, 6), "Scalar");
    EXPECT_EQ(detect({{sym("x"), num(0)}, {num(0), sym("y")}}).substr(0, 8), "Diagonal");
}

TEST(DetectSpecialForm, RaggedRowsLookOnlyAtPresentEntries) {
    // The second row lacks its (1,1) entry, yet the result is a size-2 Identity; with a 2 in place
    // of the 1, the same shape stays Dense.
    EXPECT_EQ(detect({{num(1), num(0)}, {num(0)}}), "Identity(IdentityMatrixData { size: 2 })");
    EXPECT_EQ(detect({{num(2), num(0)}, {num(0)}}).substr(0, 5), "Dense");
    EXPECT_EQ(detect({{num(1), num(2), num(3)}, {num(4), num(5)}}).substr(0, 5), "Dense");
}

TEST(DetectSpecialForm, DiagonalMatrices) {
    auto diag = [](ExprList d) { return structural_text(Matrix::detect_special_form(DiagonalMatrixData{std::move(d)})); };
    // An empty diagonal gives a size-0 Identity, not a Zero.
    EXPECT_EQ(diag({}), "Identity(IdentityMatrixData { size: 0 })");
    EXPECT_EQ(diag({num(0), num(0)}), "Zero(ZeroMatrixData { rows: 2, cols: 2 })");
    EXPECT_EQ(diag({num(3), num(3), num(3)}), "Scalar(ScalarMatrixData { size: 3, scalar_value: Number(Integer(3)) })");
    EXPECT_EQ(diag({num(1), num(2)}).substr(0, 8), "Diagonal");
    // A matrix already in a packed kind keeps that kind.
    Matrix upper = UpperTriangularMatrixData{1, {num(1)}};
    EXPECT_EQ(Matrix::detect_special_form(upper).kind(), Matrix::Kind::UpperTriangular);
}

std::vector<std::string> read_all(const Matrix& m) {
    std::vector<std::string> out;
    auto [rows, cols] = m.dimensions();
    // Row-major order: for a 3×3 the output index is 3*i + j.
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j) {
            Expression e = m.get_element(i, j);
            out.push_back(e.is_symbol() ? std::string(e.as_symbol().text()) : std::to_string(e.as_number().as_integer()));
        }
    return out;
}

TEST(MatrixElements, PackedKindsReadByRows) {
    ExprList six{sym("a"), sym("b"), sym("c"), sym("d"), sym("e"), sym("f")};
    using V = std::vector<std::string>;
    // Upper packing fills each row from the diagonal rightward: row 0 takes a,b,c, row 1 takes
    // d,e, and row 2 takes f. Lower packing fills each row up to the diagonal: a, then b,c, then
    // d,e,f.
    EXPECT_EQ(read_all(UpperTriangularMatrixData{3, six}), (V{"a", "b", "c", "0", "d", "e", "0", "0", "f"}));
    EXPECT_EQ(read_all(LowerTriangularMatrixData{3, six}), (V{"a", "0", "0", "b", "c", "0", "d", "e", "f"}));
    // A size-2 symmetric matrix stores a, b, c as the upper half, and (1,0) mirrors b.
    EXPECT_EQ(read_all(SymmetricMatrixData{2, {sym("a"), sym("b"), sym("c")}}), (V{"a", "b", "b", "c"}));
    // A packed list too short for its size reads 0 past its end.
    EXPECT_EQ(read_all(UpperTriangularMatrixData{2, {sym("a")}}), (V{"a", "0", "0", "0"}));
}

TEST(MatrixElements, OutsideTheStoredPartIsZero) {
    // Reading (5,5) from a 2×2 Zero or (3,3) from a size-3 Identity gives 0 instead of an error.
    EXPECT_TRUE(Matrix(ZeroMatrixData{2, 2}).get_element(5, 5).is_integer(0));
    EXPECT_TRUE(Matrix(IdentityMatrixData{3}).get_element(3, 3).is_integer(0));
    // The permutation {1, 0} puts row 0's one in column 1, so (0,0) reads 0.
    EXPECT_TRUE(Matrix(PermutationMatrixData{{1, 0}}).get_element(0, 1).is_integer(1));
    EXPECT_TRUE(Matrix(PermutationMatrixData{{1, 0}}).get_element(0, 0).is_integer(0));
    // The second row is empty, so (1,0) is absent and reads 0.
    EXPECT_TRUE(Matrix(MatrixData{{{num(4)}, {}}}).get_element(1, 0).is_integer(0));
    // One row of two entries gives 1×2, with the column count taken from the row length.
    EXPECT_EQ(Matrix(MatrixData{{{num(1), num(2)}}}).dimensions(), (std::pair<std::uint64_t, std::uint64_t>{1, 2}));
}

}  // namespace
}  // namespace zentrope
