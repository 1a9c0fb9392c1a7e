// PyExpression's symbolic integration: integrate (an antiderivative) and
// integrate_definite (the unevaluated definite integral).

#include "calculus/integrals/integration.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<1> kIntegrate{"integrate", {"variable"}};
constexpr Parameters<3> kIntegrateDefinite{"integrate_definite", {"variable", "lower", "upper"}};

// The scalar symbol named by exactly the text of a str (neither parsed nor
// trimmed).
std::optional<Symbol> integration_variable(PyObject* value) {
    std::optional<std::string_view> name = text_argument(value, "variable");
    if (!name) return std::nullopt;
    return Symbol::new_(*name);
}

}  // namespace

PyObject* expression_integrate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kIntegrate, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::optional<Symbol> x = integration_variable((*bound)[0]);
        if (!x) return nullptr;
        return wrap_expression(integrate(*receiver, *x));
    });
}

PyObject* expression_integrate_definite(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kIntegrateDefinite, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::optional<Symbol> x = integration_variable((*bound)[0]);
        if (!x) return nullptr;
        std::optional<Expression> lower = expression_argument((*bound)[1], "lower");
        if (!lower) return nullptr;
        std::optional<Expression> upper = expression_argument((*bound)[2], "upper");
        if (!upper) return nullptr;
        // Nothing is integrated: the Integral node with its bounds, as built.
        return wrap_expression(Expression::calculus(
            {CalculusData::Integral{*receiver, *x, std::pair{std::move(*lower), std::move(*upper)}}}));
    });
}

}  // namespace zentrope::py
