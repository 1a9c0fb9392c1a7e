// The matrix methods of PyExpression: three static constructors and the
// methods that act on a matrix expression.  The mathematics is the matrix
// library's; this file binds arguments, checks the receiver and wraps.

#include <cmath>
#include <cstdio>

#include "core/expression/math_error.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/eigenvalues/eigen.hpp"
#include "matrices/unified/matrix_functions.hpp"
#include "simplify/matrix_method_call.hpp"

namespace zentrope::py {
namespace {

// Each Parameters value pairs the Python-facing method name with its parameter names; the bound
// result is indexed in this order, so (*bound)[0] is "rows" for kMatrix and (*bound)[1] is "cols"
// for kZeroMatrix.
constexpr Parameters<1> kMatrix{"matrix", {"rows"}};
constexpr Parameters<1> kIdentityMatrix{"identity_matrix", {"size"}};
constexpr Parameters<2> kZeroMatrix{"zero_matrix", {"rows", "cols"}};
constexpr Parameters<1> kMatrixPower{"matrix_power", {"n"}};

// Takes the Matrix by value and moves it through a matrix Expression into a new PyExpression;
// nullptr comes back when wrapping fails.
PyObject* wrap_matrix(Matrix m) { return wrap_expression(Expression::matrix(std::move(m))); }

// Sets ValueError with the given text and returns nullptr, so a compute lambda can end with return
// value_error(...) as its failure result.
PyObject* value_error(const char* message) {
    PyErr_SetString(PyExc_ValueError, message);
    return nullptr;
}

// MemoryError naming the size the entries of the power would need.
PyObject* power_too_large(const MatrixPowerTooLarge& refused) {
    // The fixed text takes 60 characters, which leaves 67 for the digits of the count; snprintf
    // cuts a longer message short instead of writing past the buffer.
    char message[128];
    // floor rounds the estimate down before %.0f, which would otherwise round to nearest: 70.9
    // bits prints as 70, not 71, so "at least" stays true.
    std::snprintf(message, sizeof message, "Matrix power too large: its entries would need at least %.0f bits",
                  std::floor(refused.bits));
    // A size refusal raises MemoryError, while any other failure of matrix_power raises
    // ValueError, so callers can tell the two apart by exception type.
    PyErr_SetString(PyExc_MemoryError, message);
    return nullptr;
}

// Builds a new list or tuple holding one PyExpression per item, in order. make must create one of
// those two types, because the fill step only knows their two SET_ITEM macros. The container stays
// in an OwnedRef until release() hands it to the caller.
PyObject* wrap_all(const ExprList& items, PyObject* (*make)(Py_ssize_t)) {
    // steal takes over the new reference from make; when make fails, the check below returns
    // nullptr with make's error.
    OwnedRef container = OwnedRef::steal(make(static_cast<Py_ssize_t>(items.size())));
    if (!container) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = wrap_expression(items[i]);
        // A failed wrap returns at once, before the container is ever handed out.
        if (!item) return nullptr;
        // The container's own type picks the macro. Both SET_ITEM macros take over item's
        // reference and do no bounds check, so i must stay below the size passed to make; both
        // come from items.size().
        if (PyList_Check(container.get()))
            PyList_SET_ITEM(container.get(), static_cast<Py_ssize_t>(i), item);
        else
            PyTuple_SET_ITEM(container.get(), static_cast<Py_ssize_t>(i), item);
    }
    // release() gives the caller the one reference and leaves the OwnedRef empty.
    return container.release();
}

// Taken by value and moved into the tuple (pass them with std::move: a copy
// would copy every entry).
template <typename... Matrices>
PyObject* matrix_tuple(Matrices... matrices) {
    // A fold over the comma operator moves each argument into a matrix Expression in parameter
    // order, so matrix_tuple(l, u, p) gives the tuple (l, u, p).
    ExprList items;
    (items.push_back(Expression::matrix(std::move(matrices))), ...);
    // Passing PyTuple_New makes wrap_all fill the container with PyTuple_SET_ITEM.
    return wrap_all(items, PyTuple_New);
}

// Runs `compute` on the receiver's matrix; TypeError "<name>() requires a
// matrix expression" when the receiver is not one.
template <typename Compute>
PyObject* on_matrix(PyObject* self, const char* name, Compute&& compute) {
    // compute gets the receiver's matrix as a const Matrix& and must itself return a new
    // reference, or nullptr with an error set; its result is returned unchanged.
    return guarded([&]() -> PyObject* {
        BorrowedExpression receiver(self);
        // When the receiver cannot be borrowed, nullptr goes back without this function setting an
        // error.
        if (!receiver.held()) return nullptr;
        if (!receiver->is(ExprKind::Matrix)) {
            PyErr_Format(PyExc_TypeError, "%s() requires a matrix expression", name);
            return nullptr;
        }
        // Each caller's compute wraps its own result, so it can return a list, tuple, bool or int
        // as well as an expression.
        return compute(receiver->as_matrix());
    });
}

// determinant, inverse and transpose answer a receiver that is not a
// matrix with undefined() instead of raising.
template <typename Compute>
PyObject* on_matrix_or_undefined(PyObject* self, Compute&& compute) {
    // Unlike on_matrix, compute returns an Expression, and the wrapping happens here.
    return guarded([&]() -> PyObject* {
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        // The undefined() result is an ordinary new PyExpression, so the method returns normally
        // and no Python error is set.
        if (!receiver->is(ExprKind::Matrix)) return wrap_expression(Expression::undefined());
        return wrap_expression(compute(receiver->as_matrix()));
    });
}

}  // namespace

PyObject* expression_matrix(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kMatrix, args, nargs, kwnames);
        if (!bound) return nullptr;
        // rows must be a sequence whose items are sequences of PyExpression. Each row goes through
        // expression_sequence_argument, and one item of the wrong type fails the whole call. Row
        // lengths are not compared here.
        std::optional<std::vector<ExprList>> rows =
            sequence_argument<ExprList>((*bound)[0], "rows", expression_sequence_argument);
        if (!rows) return nullptr;
        MatrixData dense;
        dense.rows = std::move(*rows);
        // The dense rows pass through Matrix::detect_special_form, and its result, not the dense
        // form, is what gets wrapped.
        return wrap_matrix(Matrix::detect_special_form(std::move(dense)));
    });
}

PyObject* expression_identity_matrix(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kIdentityMatrix, args, nargs, kwnames);
        if (!bound) return nullptr;
        // count_argument yields an unsigned 64-bit count; when its conversion fails, nullptr is
        // returned.
        std::optional<std::uint64_t> size = count_argument((*bound)[0], "size");
        if (!size) return nullptr;
        // Only the size is stored; no entries are built here.
        return wrap_matrix(IdentityMatrixData{*size});
    });
}

PyObject* expression_zero_matrix(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kZeroMatrix, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::uint64_t> rows = count_argument((*bound)[0], "rows");
        if (!rows) return nullptr;
        std::optional<std::uint64_t> cols = count_argument((*bound)[1], "cols");
        if (!cols) return nullptr;
        // Rows and columns stay separate, so zero_matrix(2, 3) gives a 2 by 3 matrix.
        return wrap_matrix(ZeroMatrixData{*rows, *cols});
    });
}

PyObject* expression_determinant(PyObject* self, PyObject*) {
    return on_matrix_or_undefined(self, [](const Matrix& m) {
        // determinant returns a variant; any alternative other than Expression maps to
        // undefined(), just as a receiver that is not a matrix does.
        auto det = Matrix::determinant(m);
        return std::holds_alternative<Expression>(det) ? std::get<Expression>(det) : Expression::undefined();
    });
}

// A singular or non-square matrix has no inverse: undefined(), as for a
// receiver that is not a matrix, rather than an empty matrix that would
// read as a result.
PyObject* expression_inverse(PyObject* self, PyObject*) {
    return on_matrix_or_undefined(self, [](const Matrix& m) {
        // The inverse comes from the generic by-name entry apply_matrix_method, called with
        // "inverse".
        std::optional<Expression> inverse = apply_matrix_method(m, "inverse");
        return std::move(*inverse);
    });
}

PyObject* expression_transpose(PyObject* self, PyObject*) {
    // The transposed matrix is wrapped as a matrix expression; there is no failure path here.
    return on_matrix_or_undefined(self, [](const Matrix& m) { return Expression::matrix(Matrix::transpose(m)); });
}

PyObject* expression_eigenvalues(PyObject* self, PyObject*) {
    // Eigenvalues come back as a Python list, not a tuple, with one PyExpression per value in the
    // library's order.
    return on_matrix(self, "eigenvalues", [](const Matrix& m) { return wrap_all(Matrix::eigenvalues(m), PyList_New); });
}

PyObject* expression_characteristic_polynomial(PyObject* self, PyObject*) {
    return on_matrix(self, "characteristic_polynomial", [](const Matrix& m) {
        // The polynomial's variable is a symbol named lambda.
        return wrap_expression(characteristic_polynomial(m, Symbol::new_("lambda")));
    });
}

PyObject* expression_trace(PyObject* self, PyObject*) {
    return on_matrix(self, "trace", [](const Matrix& m) { return wrap_expression(Matrix::trace(m)); });
}

PyObject* expression_determinant_via_eigenvalues(PyObject* self, PyObject*) {
    return on_matrix(self, "determinant_via_eigenvalues",
                     [](const Matrix& m) { return wrap_expression(determinant_via_eigenvalues(m)); });
}

PyObject* expression_is_diagonalizable(PyObject* self, PyObject*) {
    // The bool from is_diagonalizable becomes True or False.
    return on_matrix(self, "is_diagonalizable", [](const Matrix& m) { return PyBool_FromLong(is_diagonalizable(m)); });
}

PyObject* expression_matrix_power(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kMatrixPower, args, nargs, kwnames);
        if (!bound) return nullptr;
        // n is read as a signed 64-bit integer before the receiver is looked at, so a bad n raises
        // its own error even when the receiver is not a matrix.
        std::optional<std::int64_t> n = int64_argument((*bound)[0], "n");
        if (!n) return nullptr;
        // on_matrix runs inside the outer guarded. The lambda captures n by reference, and n stays
        // alive because both run before this function returns.
        return on_matrix(self, "matrix_power", [&](const Matrix& m) -> PyObject* {
            auto power = matrix_power(m, *n);
            // The variant is tried in order: a Matrix is wrapped, a size refusal raises
            // MemoryError, and any other alternative raises ValueError.
            if (auto* result = std::get_if<Matrix>(&power)) return wrap_matrix(std::move(*result));
            if (auto* too_large = std::get_if<MatrixPowerTooLarge>(&power)) return power_too_large(*too_large);
            return value_error("Matrix power computation failed");
        });
    });
}

PyObject* expression_matrix_exponential(PyObject* self, PyObject*) {
    return on_matrix(self, "matrix_exponential", [](const Matrix& m) {
        auto exponential = matrix_exponential(m);
        // A missing result raises ValueError with a fixed message; no reason from the library is
        // passed on.
        return exponential ? wrap_matrix(std::move(*exponential)) : value_error("Matrix exponential computation failed");
    });
}

PyObject* expression_lu_decomposition(PyObject* self, PyObject*) {
    return on_matrix(self, "lu_decomposition", [](const Matrix& m) {
        auto lu = Matrix::lu_decomposition(m);
        if (!lu) return value_error("LU decomposition failed");
        // When the decomposition carries no permutation, P is the identity matrix sized by m's row
        // count, so the tuple always holds three matrices: (L, U, P).
        Matrix p = std::move(lu->p).value_or(Matrix(IdentityMatrixData{m.dimensions().first}));
        return matrix_tuple(std::move(lu->l), std::move(lu->u), std::move(p));
    });
}

PyObject* expression_qr_decomposition(PyObject* self, PyObject*) {
    return on_matrix(self, "qr_decomposition", [](const Matrix& m) {
        auto qr = Matrix::qr_decomposition(m);
        // A QR result gives the pair (Q, R); a failure raises ValueError.
        return qr ? matrix_tuple(std::move(qr->q), std::move(qr->r)) : value_error("QR decomposition failed");
    });
}

PyObject* expression_cholesky_decomposition(PyObject* self, PyObject*) {
    return on_matrix(self, "cholesky_decomposition", [](const Matrix& m) {
        auto l = Matrix::cholesky_decomposition(m);
        return l ? wrap_matrix(std::move(*l))
                 : value_error("Cholesky decomposition failed (matrix may not be positive definite)");
    });
}

PyObject* expression_svd(PyObject* self, PyObject*) {
    return on_matrix(self, "svd", [](const Matrix& m) {
        auto svd = Matrix::svd(m);
        // The three SVD factors come back as the tuple (U, Sigma, V), in that order.
        return svd ? matrix_tuple(std::move(svd->u), std::move(svd->sigma), std::move(svd->v))
                   : value_error("SVD decomposition failed");
    });
}

PyObject* expression_rank(PyObject* self, PyObject*) {
    // The rank is an unsigned count, returned as a Python int.
    return on_matrix(self, "rank", [](const Matrix& m) { return PyLong_FromUnsignedLongLong(matrix_rank(m)); });
}

PyObject* expression_is_positive_definite(PyObject* self, PyObject*) {
    return on_matrix(self, "is_positive_definite",
                     [](const Matrix& m) { return PyBool_FromLong(is_positive_definite(m)); });
}

PyObject* expression_condition_number(PyObject* self, PyObject*) {
    // The condition number comes back as a PyExpression, not as a float.
    return on_matrix(self, "condition_number", [](const Matrix& m) { return wrap_expression(condition_number(m)); });
}

}  // namespace zentrope::py
