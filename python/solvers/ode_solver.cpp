#include "solvers/ode_solver.hpp"

#include <new>
#include <string>
#include <vector>

#include "calculus/ode/ode_steppers.hpp"
#include "evaluation/compiled_evaluation.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/borrow.hpp"
#include "kit/class_cell.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "kit/record_object.hpp"

namespace zentrope::py {
namespace {

constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

using OdeSolverObject = RecordObject<NoRecord>;

constexpr Parameters<0> kConstructor{"PyODESolver", {}};
constexpr Parameters<7> kEuler{"euler", {"ode", "x_var", "y_var", "x0", "y0", "x_end", "step"}};
constexpr Parameters<7> kRungeKutta4{"runge_kutta_4", {"ode", "x_var", "y_var", "x0", "y0", "x_end", "step"}};
constexpr Parameters<8> kRungeKutta45{
    "runge_kutta_45", {"ode", "x_var", "y_var", "x0", "y0", "x_end", "tolerance", "initial_step"}};

// The converted arguments every method starts with: the right-hand side
// compiled for (x_var, y_var) and the three doubles x0, y0, x_end.
struct Problem {
    CompiledFunction f;
    double x0;
    double y0;
    double x_end;
};

std::optional<Problem> problem_arguments(PyObject* const* bound) {
    std::optional<Expression> ode = expression_argument(bound[0], "ode");
    if (!ode) return std::nullopt;
    std::optional<std::string_view> x_var = text_argument(bound[1], "x_var");
    if (!x_var) return std::nullopt;
    std::optional<std::string_view> y_var = text_argument(bound[2], "y_var");
    if (!y_var) return std::nullopt;
    const char* names[] = {"x0", "y0", "x_end"};
    double values[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<double> value = double_argument(bound[3 + i], names[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    // y_var is put in after x_var, so with equal names it takes the value y.
    return Problem{CompiledFunction(std::move(*ode), {std::string(*x_var), std::string(*y_var)}), values[0],
                   values[1], values[2]};
}

std::optional<std::optional<double>> optional_double_argument(PyObject* value, const char* parameter) {
    if (value == Py_None) return std::optional<double>();
    std::optional<double> number = double_argument(value, parameter);
    if (!number) return std::nullopt;
    return number;
}

// Keeps the cycle collector from starting for as long as it lives (it is
// started on allocations, here every few hundred of the pairs made).
class CollectorPause {
public:
    CollectorPause() : was_enabled_(PyGC_Disable()) {}
    ~CollectorPause() {
        if (was_enabled_) PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    int was_enabled_;
};

// The points of a run as the Python pairs (x, y) of the result, each made
// as the stepper computes its point: the allocations run beside the steps,
// which mostly wait for the previous stage's value.  A pair that cannot be
// made ends the run with MemoryError.
class PythonPoints {
public:
    void reserve(std::size_t count) { pairs_.reserve(count); }
    std::size_t size() const { return pairs_.size(); }

    void push_back(OdePoint point) {
        OwnedRef pair = OwnedRef::steal(PyTuple_New(2));
        if (!pair) throw std::bad_alloc();
        // The tuple takes each float as it is made (and releases it with itself).
        for (Py_ssize_t k = 0; k < 2; ++k) {
            PyObject* coordinate = PyFloat_FromDouble(k == 0 ? point.x : point.y);
            if (!coordinate) throw std::bad_alloc();
            PyTuple_SET_ITEM(pair.get(), k, coordinate);
        }
        // A pair of floats can be part of no reference cycle: the collector
        // need not follow the many thousands a long run returns.
        PyObject_GC_UnTrack(pair.get());
        pairs_.push_back(std::move(pair));
    }

    // The list of the pairs, in order.
    PyObject* into_list() {
        OwnedRef list = OwnedRef::steal(PyList_New(static_cast<Py_ssize_t>(pairs_.size())));
        if (!list) return nullptr;
        for (std::size_t i = 0; i < pairs_.size(); ++i)
            PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), pairs_[i].release());
        pairs_.clear();
        return list.release();
    }

private:
    std::vector<OwnedRef> pairs_;
};

// The points of a run that reached its end, or the ValueError of one that
// was refused or stopped short.
PyObject* points_or_error(OdeRun<PythonPoints> run) {
    if (const auto* error = std::get_if<OdeFailure>(&run)) {
        PyErr_SetString(PyExc_ValueError, error->message.c_str());
        return nullptr;
    }
    return std::get<PythonPoints>(run).into_list();
}

// Runs `stepper` with PythonPoints; the cycle collector need not run while
// a long run's pairs are made: they are untracked, and nothing else is
// allocated meanwhile.
template <typename Stepper>
PyObject* run_stepper(Stepper stepper) {
    CollectorPause pause;
    return points_or_error(stepper());
}

// euler and runge_kutta_4: the problem, then the step.
template <typename Stepper>
PyObject* fixed_step(const Parameters<7>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, Stepper stepper) {
    return guarded([&]() -> PyObject* {
        SharedBorrow borrow(reinterpret_cast<OdeSolverObject*>(self)->borrow);
        if (!borrow.held()) return nullptr;
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Problem> problem = problem_arguments(bound->data());
        if (!problem) return nullptr;
        std::optional<double> step = double_argument((*bound)[6], "step");
        if (!step) return nullptr;
        return run_stepper([&] { return stepper(problem->f, problem->x0, problem->y0, problem->x_end, *step); });
    });
}

PyObject* solver_euler(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return fixed_step(kEuler, self, args, nargs, kwnames, euler_method<PythonPoints, CompiledFunction>);
}

PyObject* solver_runge_kutta_4(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return fixed_step(kRungeKutta4, self, args, nargs, kwnames,
                      runge_kutta_4_method<PythonPoints, CompiledFunction>);
}

PyObject* solver_runge_kutta_45(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        SharedBorrow borrow(reinterpret_cast<OdeSolverObject*>(self)->borrow);
        if (!borrow.held()) return nullptr;
        auto bound = bind_arguments(kRungeKutta45, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Problem> problem = problem_arguments(bound->data());
        if (!problem) return nullptr;
        auto tolerance = optional_double_argument((*bound)[6], "tolerance");
        if (!tolerance) return nullptr;
        auto initial_step = optional_double_argument((*bound)[7], "initial_step");
        if (!initial_step) return nullptr;
        return run_stepper([&] {
            return runge_kutta_fehlberg_45<PythonPoints>(problem->f, problem->x0, problem->y0, problem->x_end,
                                                         *tolerance, *initial_step);
        });
    });
}

PyObject* solver_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        if (!bind_arguments(kConstructor, args, kwargs)) return nullptr;
        return new_record_object(type, NoRecord{});
    });
}

PyMethodDef solver_methods[] = {
    {"euler", as_method(solver_euler), kFastKeywords,
     "euler($self, ode, x_var, y_var, x0, y0, x_end, step)\n--\n\nSolve ODE using Euler method\n\n"
     "Returns the points (x, y) from (x0, y0) on, one per step of the given size."},
    {"runge_kutta_4", as_method(solver_runge_kutta_4), kFastKeywords,
     "runge_kutta_4($self, ode, x_var, y_var, x0, y0, x_end, step)\n--\n\n"
     "Solve ODE using Runge-Kutta 4th order method\n\n"
     "Returns the points (x, y) from (x0, y0) on; a last partial step ends at x_end."},
    {"runge_kutta_45", as_method(solver_runge_kutta_45), kFastKeywords,
     "runge_kutta_45($self, ode, x_var, y_var, x0, y0, x_end, tolerance, initial_step)\n--\n\n"
     "Solve ODE using adaptive Runge-Kutta-Fehlberg method (RKF45)\n\n"
     "tolerance and initial_step must be passed; None selects 1e-6 and 0.1.\n"
     "ValueError when the run stops before x_end (1000000 points, 1000 rejected steps in a row,\n"
     "or an error estimate that is NaN)."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot solver_slots[] = {
    {Py_tp_doc, const_cast<char*>("PyODESolver()\n--\n\n"
                                  "Numerical solutions of a first-order ODE y' = f(x, y)\n\n"
                                  "Each method takes f as a PyExpression in the names x_var and y_var and\n"
                                  "the floats x0, y0 and x_end, and returns the list of float pairs (x, y)\n"
                                  "from (x0, y0) to x_end, going backwards when x_end < x0.  A bound or step\n"
                                  "that is not finite, or a run that would need more than 1000000 points,\n"
                                  "raises ValueError:\n"
                                  "    >>> PyODESolver().euler(parse(\"y\"), \"x\", \"y\", 0.0, 1.0, 0.2, 0.1)\n"
                                  "    [(0.0, 1.0), (0.1, 1.1), (0.2, 1.2100000000000002)]")},
    {Py_tp_new, reinterpret_cast<void*>(solver_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<NoRecord>)},
    {Py_tp_methods, solver_methods},
    {0, nullptr},
};

PyType_Spec solver_spec = {
    "builtins.PyODESolver",
    sizeof(OdeSolverObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    solver_slots,
};

ClassCell solver_cell(solver_spec);

}  // namespace

PyTypeObject* ode_solver_class() { return solver_cell.get(); }

}  // namespace zentrope::py
