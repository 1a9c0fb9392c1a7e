/*
 * PyPDESolver exposes series solutions of PDEs to Python and holds no data of its own. Each method
 * takes a shared borrow of the receiver and binds its arguments through with_arguments. It then
 * converts them to Expressions and Symbols and calls a solver. solve packs its arguments into a
 * Pde and hands them to a new PdeSolverRegistry, which chooses the kind. The heat, wave and
 * Laplace methods call their series builders directly with kSeriesTerms modes. A solver error
 * becomes RuntimeError carrying the structural text of the PdeError, while a conversion error is
 * left as the argument helpers set it.
 */
#include "solvers/pde_solver.hpp"

#include <string>
#include <variant>
#include <vector>

#include "calculus/pde/pde_registry.hpp"
#include "calculus/pde/separation_of_variables.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "kit/record_object.hpp"

namespace zentrope::py {
namespace {

constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;
// The number of modes of every series these methods build.
constexpr std::size_t kSeriesTerms = 10;

using PdeSolverObject = RecordObject<NoRecord>;

constexpr Parameters<0> kConstructor{"PyPDESolver", {}};
// The parameter names here are also the names that argument errors report.
constexpr Parameters<3> kSolve{"solve", {"equation", "dependent_var", "independent_vars"}};
constexpr Parameters<4> kHeat{"solve_heat_equation", {"alpha", "spatial_var", "time_var", "_domain_length"}};
constexpr Parameters<4> kWave{"solve_wave_equation", {"wave_speed", "spatial_var", "time_var", "_domain_length"}};
constexpr Parameters<1> kLaplace{"solve_laplace_equation", {"variables"}};

// A symbol of each name, in the given order; any sequence of str but a str.
std::optional<std::vector<Symbol>> symbols_argument(PyObject* value, const char* parameter) {
    // Symbols keep the order of the sequence, which matters because the first one is read as the
    // spatial variable.
    return sequence_argument<Symbol>(value, parameter, [](PyObject* item, const char* name) -> std::optional<Symbol> {
        std::optional<std::string_view> text = text_argument(item, name);
        if (!text) return std::nullopt;
        return Symbol::new_(*text);
    });
}

std::optional<Symbol> symbol_argument(PyObject* value, const char* parameter) {
    std::optional<std::string_view> text = text_argument(value, parameter);
    if (!text) return std::nullopt;
    return Symbol::new_(*text);
}

// The series' solution as a new PyExpression, or RuntimeError `context` +
// the structural text of the error.
template <typename Record>
PyObject* solution_or_error(PdeOutcome<Record> outcome, const char* context) {
    // The outcome is taken by value and its record is moved out. An error gives a message such as
    // "Heat equation solving failed: " followed by fmt_debug.
    if (const PdeError* error = std::get_if<PdeError>(&outcome)) {
        PyErr_SetString(PyExc_RuntimeError, (context + error->fmt_debug()).c_str());
        return nullptr;
    }
    return wrap_expression(std::get<Record>(std::move(outcome)).solution);
}

// "PDE solving failed: " + the structural text of the error.  The type that
// NoSolverAvailable names comes from the variable names alone (x and y
// with a sum are elliptic, whatever the derivatives), and the only reason a
// registered solver turns an equation down is the count of its variables,
// so that case says so in words after the structural text.
std::string solve_failure_message(const PdeError& error, const Pde& pde) {
    std::string message = "PDE solving failed: " + error.fmt_debug();
    // Only NoSolverAvailable gets the extra explanation. For example, three independent variables
    // add "(3 independent variables: ...)" after the structural text.
    if (std::holds_alternative<PdeError::NoSolverAvailable>(error.value)) {
        message += " (" + std::to_string(pde.independent_variables.size()) +
                   " independent variables: the heat, wave and Laplace solvers each take exactly 2; the type "
                   "follows from the variable names and the top of the equation, not from its derivatives)";
    }
    return message;
}

// The receiver is borrowed before binding, and shared is enough because these methods only read
// it. body returns the final object, or nullptr with an exception set.
template <std::size_t N, typename Body>
PyObject* with_arguments(const Parameters<N>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames, Body body) {
    return guarded([&]() -> PyObject* {
        SharedBorrow borrow(reinterpret_cast<PdeSolverObject*>(self)->borrow);
        if (!borrow.held()) return nullptr;
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        return body(*bound);
    });
}

PyObject* solver_solve(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // The arguments are converted in parameter order, and the first failure ends the call.
    return with_arguments(kSolve, self, args, nargs, kwnames, [](const BoundArguments<3>& bound) -> PyObject* {
        std::optional<Expression> equation = expression_argument(bound[0], "equation");
        if (!equation) return nullptr;
        std::optional<Symbol> dependent = symbol_argument(bound[1], "dependent_var");
        if (!dependent) return nullptr;
        std::optional<std::vector<Symbol>> independent = symbols_argument(bound[2], "independent_vars");
        if (!independent) return nullptr;
        Pde pde{std::move(*independent), std::move(*equation), std::move(*dependent)};
        // Each call builds a fresh registry, so nothing carries over from one solve to the next.
        PdeOutcome<PdeSolution> outcome = PdeSolverRegistry::new_().solve(pde);
        if (const PdeError* error = std::get_if<PdeError>(&outcome)) {
            PyErr_SetString(PyExc_RuntimeError, solve_failure_message(*error, pde).c_str());
            return nullptr;
        }
        return wrap_expression(std::get<PdeSolution>(outcome).solution());
    });
}

// solve_heat_equation and solve_wave_equation: the coefficient, the two
// variables and the domain length, which must be a PyExpression but is not
// used.
template <typename Series>
PyObject* one_dimensional(const Parameters<4>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames, Series series, const char* context) {
    return with_arguments(parameters, self, args, nargs, kwnames, [&](const BoundArguments<4>& bound) -> PyObject* {
        // parameters.names[0] makes an error name the caller's parameter, "alpha" or "wave_speed".
        std::optional<Expression> coefficient = expression_argument(bound[0], parameters.names[0]);
        if (!coefficient) return nullptr;
        std::optional<Symbol> x = symbol_argument(bound[1], "spatial_var");
        if (!x) return nullptr;
        std::optional<Symbol> t = symbol_argument(bound[2], "time_var");
        if (!t) return nullptr;
        // Converting this argument only checks its type; the converted value is dropped.
        if (!expression_argument(bound[3], "_domain_length")) return nullptr;
        // The spatial symbol goes first and time second, which is the order the series builder
        // receives.
        return solution_or_error(series(kSeriesTerms, {std::move(*x), std::move(*t)}, *coefficient), context);
    });
}

PyObject* solver_heat(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return one_dimensional(kHeat, self, args, nargs, kwnames, solve_heat_equation_1d,
                           "Heat equation solving failed: ");
}

PyObject* solver_wave(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return one_dimensional(kWave, self, args, nargs, kwnames, solve_wave_equation_1d,
                           "Wave equation solving failed: ");
}

PyObject* solver_laplace(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_arguments(kLaplace, self, args, nargs, kwnames, [](const BoundArguments<1>& bound) -> PyObject* {
        std::optional<std::vector<Symbol>> variables = symbols_argument(bound[0], "variables");
        if (!variables) return nullptr;
        // The count is checked after every name has converted; ["x", "y", "z"] passes conversion
        // and then raises ValueError here.
        if (variables->size() != 2) {
            PyErr_SetString(PyExc_ValueError, "Laplace equation requires exactly 2 independent variables");
            return nullptr;
        }
        return solution_or_error(solve_laplace_equation_2d(kSeriesTerms, *variables),
                                 "Laplace equation solving failed: ");
    });
}

// The constructor takes no arguments and stores NoRecord, since the methods keep no state between
// calls.
PyObject* solver_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        if (!bind_arguments(kConstructor, args, kwargs)) return nullptr;
        return new_record_object(type, NoRecord{});
    });
}

PyMethodDef solver_methods[] = {
    {"solve", as_method(solver_solve), kFastKeywords,
     "solve($self, equation, dependent_var, independent_vars)\n--\n\n"
     "Solve a PDE using automatic solver selection\n\n"
     "The type is read from the names of the independent variables and the top of the equation;\n"
     "the first independent variable is the spatial one, the second time (or the second spatial one)."},
    {"solve_heat_equation", as_method(solver_heat), kFastKeywords,
     "solve_heat_equation($self, alpha, spatial_var, time_var, _domain_length)\n--\n\n"
     "Solve heat equation using separation of variables\n\n"
     "The series of 10 modes sum A_n*sin(sqrt(n)*x)*exp(-n*alpha*t); _domain_length is not used."},
    {"solve_wave_equation", as_method(solver_wave), kFastKeywords,
     "solve_wave_equation($self, wave_speed, spatial_var, time_var, _domain_length)\n--\n\n"
     "Solve wave equation using separation of variables\n\n"
     "The series of 10 modes sum (A_n*cos(n*c*t) + B_n*sin(n*c*t))*sin(n*x); _domain_length is not used."},
    {"solve_laplace_equation", as_method(solver_laplace), kFastKeywords,
     "solve_laplace_equation($self, variables)\n--\n\nSolve Laplace equation\n\n"
     "The first mode C_1*sin(pi*x)*sinh(pi*y) on the unit square."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot solver_slots[] = {
    {Py_tp_doc, const_cast<char*>("PyPDESolver()\n--\n\n"
                                  "Series solutions of the heat, wave and Laplace equations\n\n"
                                  "solve() reads the kind of a PDE and returns its series solution, a\n"
                                  "PyExpression with symbolic coefficients (A_n, B_n, C_n); the other methods\n"
                                  "build the series of one kind directly.  An equation that no solver takes\n"
                                  "raises RuntimeError, a Laplace equation without exactly two variables\n"
                                  "ValueError, and an argument of the wrong type TypeError.")},
    {Py_tp_new, reinterpret_cast<void*>(solver_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<NoRecord>)},
    {Py_tp_methods, solver_methods},
    {0, nullptr},
};

// IMMUTABLETYPE stops Python code from setting attributes on the class.
PyType_Spec solver_spec = {
    "builtins.PyPDESolver",
    sizeof(PdeSolverObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    solver_slots,
};

ClassCell solver_cell(solver_spec);

}  // namespace

// The class is created on first use through solver_cell.
PyTypeObject* pde_solver_class() { return solver_cell.get(); }

}  // namespace zentrope::py
