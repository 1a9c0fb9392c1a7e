// PyExpression's series, sums and products: taylor_series, finite_sum,
// infinite_sum, finite_product and infinite_product.

#include "calculus/series/sums.hpp"
#include "calculus/series/taylor.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<3> kTaylorSeries{"taylor_series", {"variable", "point", "order"}};
constexpr Parameters<3> kFiniteSum{"finite_sum", {"variable", "start", "end"}};
constexpr Parameters<2> kInfiniteSum{"infinite_sum", {"variable", "start"}};
constexpr Parameters<3> kFiniteProduct{"finite_product", {"variable", "start", "end"}};
constexpr Parameters<2> kInfiniteProduct{"infinite_product", {"variable", "start"}};

using FiniteOperation = Expression (*)(const Expression&, const Symbol&, const Expression&, const Expression&);
using InfiniteOperation = Expression (*)(const Expression&, const Symbol&, const Expression&);

// finite_sum and finite_product: (variable, start, end).
PyObject* over_range(const Parameters<3>& parameters, FiniteOperation operation, PyObject* self,
                     PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(parameters, self, args, nargs, kwnames,
                                       [&](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> i = variable_argument(bound[0], "variable");
                                           if (!i) return nullptr;
                                           std::optional<Expression> start = expression_argument(bound[1], "start");
                                           if (!start) return nullptr;
                                           std::optional<Expression> end = expression_argument(bound[2], "end");
                                           if (!end) return nullptr;
                                           return wrap_expression(operation(e, *i, *start, *end));
                                       });
}

// infinite_sum and infinite_product: (variable, start).
PyObject* from_start(const Parameters<2>& parameters, InfiniteOperation operation, PyObject* self,
                     PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(parameters, self, args, nargs, kwnames,
                                       [&](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> i = variable_argument(bound[0], "variable");
                                           if (!i) return nullptr;
                                           std::optional<Expression> start = expression_argument(bound[1], "start");
                                           if (!start) return nullptr;
                                           return wrap_expression(operation(e, *i, *start));
                                       });
}

}  // namespace

PyObject* expression_taylor_series(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(
        kTaylorSeries, self, args, nargs, kwnames, [](const Expression& e, const auto& bound) -> PyObject* {
            std::optional<Symbol> x = variable_argument(bound[0], "variable");
            if (!x) return nullptr;
            std::optional<Expression> point = expression_argument(bound[1], "point");
            if (!point) return nullptr;
            std::optional<std::uint32_t> order = uint32_argument(bound[2], "order");
            if (!order) return nullptr;
            std::optional<Expression> series = taylor_series(e, *x, *point, *order);
            if (!series) {
                PyErr_Format(PyExc_MemoryError, "Taylor series of order %lu is too large to build",
                             static_cast<unsigned long>(*order));
                return nullptr;
            }
            return wrap_expression(std::move(*series));
        });
}

PyObject* expression_finite_sum(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return over_range(kFiniteSum, finite_sum, self, args, nargs, kwnames);
}

PyObject* expression_infinite_sum(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return from_start(kInfiniteSum, infinite_sum, self, args, nargs, kwnames);
}

PyObject* expression_finite_product(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return over_range(kFiniteProduct, finite_product, self, args, nargs, kwnames);
}

PyObject* expression_infinite_product(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                      PyObject* kwnames) {
    return from_start(kInfiniteProduct, infinite_product, self, args, nargs, kwnames);
}

}  // namespace zentrope::py
