// PyExpression's series, sums and products: taylor_series, finite_sum,
// infinite_sum, finite_product and infinite_product.

#include "calculus/derivatives/derivative.hpp"
#include "calculus/series/sums.hpp"
#include "calculus/series/taylor.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"
#include "expression/taylor_result.hpp"

namespace zentrope::py {
namespace {

// Each name list fixes the binding order: `bound[i]` is the i-th name here, and `index_range` and
// the Taylor lambda read the arguments by these positions.
constexpr Parameters<3> kTaylorSeries{"taylor_series", {"variable", "point", "order"}};
constexpr Parameters<3> kFiniteSum{"finite_sum", {"variable", "start", "end"}};
constexpr Parameters<2> kInfiniteSum{"infinite_sum", {"variable", "start"}};
constexpr Parameters<3> kFiniteProduct{"finite_product", {"variable", "start", "end"}};
constexpr Parameters<2> kInfiniteProduct{"infinite_product", {"variable", "start"}};

// The index and the start, then for a finite range the end, converted in
// signature order.
struct IndexRange {
    Symbol index;
    Expression start;
    // Set only when the range comes from three bound arguments (the finite forms); for the
    // infinite forms it stays nullopt.
    std::optional<Expression> end;
};

template <std::size_t N>
std::optional<IndexRange> index_range(const BoundArguments<N>& bound) {
    std::optional<Symbol> index = variable_argument(bound[0], "variable");
    if (!index) return std::nullopt;
    std::optional<Expression> start = expression_argument(bound[1], "start");
    if (!start) return std::nullopt;
    // The choice is made at compile time from the parameter count, so the two-parameter forms
    // never read a third argument.
    if constexpr (N == 2) {
        return IndexRange{std::move(*index), std::move(*start), std::nullopt};
    } else {
        std::optional<Expression> end = expression_argument(bound[2], "end");
        if (!end) return std::nullopt;
        return IndexRange{std::move(*index), std::move(*start), std::move(end)};
    }
}

// finite_sum and finite_product (variable, start, end), infinite_sum and
// infinite_product (variable, start).
template <std::size_t N, typename Operation>
PyObject* over_index(const Parameters<N>& parameters, Operation operation, PyObject* self, PyObject* const* args,
                     Py_ssize_t nargs, PyObject* kwnames) {
    // Binds the arguments and borrows the receiver, then passes the receiver, index and start (and
    // the end, for the finite forms) to `operation` and wraps the result. `N` is the same as in
    // `index_range`, so `*range->end` is read only when it was set.
    return with_receiver_and_arguments(parameters, self, args, nargs, kwnames,
                                       [&](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<IndexRange> range = index_range(bound);
                                           if (!range) return nullptr;
                                           if constexpr (N == 2)
                                               return wrap_expression(operation(e, range->index, range->start));
                                           else
                                               return wrap_expression(
                                                   operation(e, range->index, range->start, *range->end));
                                       });
}

// MemoryError naming what is too large: the order asked for, or the
// derivative where differentiation stopped.
PyObject* taylor_refusal(const TaylorTooLarge& refused, std::uint32_t order) {
    // The `uint32_t` order is widened to match `%lu`, and every `uint32_t` value fits.
    const auto n = static_cast<unsigned long>(order);
    // No derivative means the whole series was refused. Derivative 0 means the expression itself
    // was over the node limit before any differentiation. Otherwise the message names the
    // derivative that was over the limit; for example, order 5 with derivative 2 reports
    // "derivative of order 2".
    if (!refused.derivative) {
        PyErr_Format(PyExc_MemoryError, "Taylor series of order %lu is too large to build", n);
    } else if (*refused.derivative == 0) {
        PyErr_Format(PyExc_MemoryError,
                     "Taylor series of order %lu cannot be built: the expression has more than %zu nodes", n,
                     kMaxDifferentiatedNodes);
    } else {
        PyErr_Format(PyExc_MemoryError,
                     "Taylor series of order %lu cannot be built: its derivative of order %llu has more than %zu "
                     "nodes",
                     n, static_cast<unsigned long long>(*refused.derivative), kMaxDifferentiatedNodes);
    }
    // Returning nullptr after setting the MemoryError lets the caller pass the exception to
    // Python.
    return nullptr;
}

}  // namespace

// A refusal becomes a MemoryError and a built series becomes a new PyExpression; `order` is used
// only in the refusal message.
PyObject* taylor_series_result(std::variant<Expression, TaylorTooLarge> series, std::uint32_t order) {
    if (const auto* refused = std::get_if<TaylorTooLarge>(&series)) return taylor_refusal(*refused, order);
    return wrap_expression(std::move(std::get<Expression>(series)));
}

PyObject* expression_taylor_series(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(
        kTaylorSeries, self, args, nargs, kwnames, [](const Expression& e, const auto& bound) -> PyObject* {
            std::optional<Symbol> x = variable_argument(bound[0], "variable");
            if (!x) return nullptr;
            std::optional<Expression> point = expression_argument(bound[1], "point");
            if (!point) return nullptr;
            // The order is converted last, so a bad variable or point is reported before the order
            // is checked.
            std::optional<std::uint32_t> order = uint32_argument(bound[2], "order");
            if (!order) return nullptr;
            return taylor_series_result(taylor_series(e, *x, *point, *order), *order);
        });
}

PyObject* expression_finite_sum(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Each index method differs only in its name list and the core function passed to
    // `over_index`.
    return over_index(kFiniteSum, finite_sum, self, args, nargs, kwnames);
}

PyObject* expression_infinite_sum(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return over_index(kInfiniteSum, infinite_sum, self, args, nargs, kwnames);
}

PyObject* expression_finite_product(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return over_index(kFiniteProduct, finite_product, self, args, nargs, kwnames);
}

PyObject* expression_infinite_product(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                      PyObject* kwnames) {
    return over_index(kInfiniteProduct, infinite_product, self, args, nargs, kwnames);
}

}  // namespace zentrope::py
