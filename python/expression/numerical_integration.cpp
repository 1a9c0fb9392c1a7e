// PyExpression's numerical integration: integrate_simpson,
// integrate_gaussian and integrate_romberg.

#include <string>

#include "calculus/integrals/numerical_integration.hpp"
#include "evaluation/compiled_evaluation.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// The three sets differ only in their fourth name; integrate_with uses it both to read (*bound)[3]
// and, through names[3], to label that argument's conversion errors.
constexpr Parameters<4> kSimpson{"integrate_simpson", {"variable", "lower", "upper", "tolerance"}};
constexpr Parameters<4> kGaussian{"integrate_gaussian", {"variable", "lower", "upper", "n_points"}};
constexpr Parameters<4> kRomberg{"integrate_romberg", {"variable", "lower", "upper", "max_iterations"}};

// Every numerical failure becomes a ValueError whose text is "Integration failed: " followed by
// the library's message.
PyObject* integration_failed(std::string_view message) {
    std::string text = "Integration failed: " + std::string(message);
    PyErr_SetString(PyExc_ValueError, text.c_str());
    return nullptr;
}

PyObject* wrap_integral(const IntegrationResult& result) {
    // IntegrationResult holds either a MathError or a double. The error's display text becomes the
    // ValueError message, and the double becomes a Python float.
    if (const auto* error = std::get_if<MathError>(&result)) return integration_failed(error->fmt_display());
    return PyFloat_FromDouble(std::get<double>(result));
}

// A parameter that takes None for its default.
template <typename T, typename Convert>
std::optional<T> or_default(PyObject* value, const char* parameter, T fallback, Convert convert) {
    // Only None takes the fallback. Any other value goes through convert, even one equal to the
    // default.
    if (value == Py_None) return fallback;
    return convert(value, parameter);
}

// The converted arguments shared by the three rules, in signature order.
struct Interval {
    std::string variable;
    double lower;
    double upper;
};

// Converts in signature order and stops at the first failure, so a bad variable is reported before
// a bad bound, and lower before upper.
std::optional<Interval> interval_arguments(PyObject* variable, PyObject* lower, PyObject* upper) {
    std::optional<std::string_view> name = text_argument(variable, "variable");
    if (!name) return std::nullopt;
    std::optional<double> a = double_argument(lower, "lower");
    if (!a) return std::nullopt;
    std::optional<double> b = double_argument(upper, "upper");
    if (!b) return std::nullopt;
    // The name is copied into an owned std::string, so the Interval does not depend on where the
    // string_view points.
    return Interval{std::string(*name), *a, *b};
}

// Binds and converts the arguments, then runs `rule` on the receiver's
// compiled integrand with the interval and the converted last argument.
template <typename T, typename Convert, typename Rule>
PyObject* integrate_with(const Parameters<4>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames, T fallback, Convert convert, Rule rule) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        // The receiver is borrowed before any argument is converted, so a receiver failure is
        // reported first.
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::optional<Interval> interval = interval_arguments((*bound)[0], (*bound)[1], (*bound)[2]);
        if (!interval) return nullptr;
        // convert is double_argument or uint64_argument, matching T and the type of fallback.
        std::optional<T> last = or_default((*bound)[3], parameters.names[3], fallback, convert);
        if (!last) return nullptr;
        // rule gets the receiver's Expression and builds the Python result itself, error included.
        return rule(*receiver, *interval, *last);
    });
}

}  // namespace

PyObject* expression_integrate_simpson(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return integrate_with(kSimpson, self, args, nargs, kwnames, kDefaultSimpsonTolerance, double_argument,
                          [](const Expression& e, const Interval& i, double tolerance) {
                              // The expression is compiled as a function of the one named
                              // variable; Simpson's rule then gets the bounds and the tolerance
                              // unchanged.
                              CompiledFunction f(e, {i.variable});
                              return wrap_integral(simpson_integrate(f, i.lower, i.upper, tolerance));
                          });
}

PyObject* expression_integrate_gaussian(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return integrate_with(kGaussian, self, args, nargs, kwnames, std::uint64_t{kDefaultGaussianOrder},
                          uint64_argument, [](const Expression& e, const Interval& i, std::uint64_t order) {
                              // The order is checked before the interval.
                              if (!is_gaussian_order(order)) return integration_failed(kGaussianOrderMessage);
                              // Compiling happens only after the order passes is_gaussian_order; a
                              // rejected order raises ValueError with kGaussianOrderMessage.
                              CompiledFunction f(e, {i.variable});
                              return wrap_integral(
                                  gauss_legendre_integrate(f, i.lower, i.upper, order));
                          });
}

PyObject* expression_integrate_romberg(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return integrate_with(kRomberg, self, args, nargs, kwnames, std::uint64_t{kDefaultRombergIterations},
                          uint64_argument, [](const Expression& e, const Interval& i, std::uint64_t rows) {
                              // max_iterations reaches romberg_integrate as its row count.
                              CompiledFunction f(e, {i.variable});
                              return wrap_integral(romberg_integrate(f, i.lower, i.upper, rows));
                          });
}

}  // namespace zentrope::py
