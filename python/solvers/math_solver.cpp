/*
 * Python access to the solver facade comes through two routes: PyMathSolver.solve, which converts
 * its arguments, runs a MathSolver it owns under an exclusive borrow and packs the outcome into a
 * PySolverResult, and the module function solve, which builds a fresh MathSolver per call and
 * returns only the list of solutions. Both routes convert arguments with solve_arguments and
 * flatten the result variants with solutions_of. metadata_of turns the result kind into the text
 * PySolverResult carries, and it adds the relation refusal wording for a non-equation. Python
 * cannot instantiate PySolverResult itself, so solver_solve builds each one from
 * result_cell.existing().
 */
#include "solvers/math_solver.hpp"

#include <optional>
#include <string>
#include <utility>

#include "algebra/solvers/math_solver.hpp"
#include "calculus/pde/pde_route.hpp"
#include "core/expression/structural_text.hpp"
#include "expression/py_expression.hpp"
#include "expression/text.hpp"
#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "kit/record_object.hpp"
#include "kit/values.hpp"

namespace zentrope::py {
namespace {

// The calling convention of every method here that takes positional and keyword arguments as a
// vector.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

constexpr Parameters<0> kConstructor{"PyMathSolver", {}};
constexpr Parameters<2> kSolve{"solve", {"equation", "variable"}};

// The payload of a PySolverResult. solver_solve fills both fields when it builds one.
struct SolverResultRecord {
    ExprList solutions;
    std::optional<std::string> metadata;
};

using SolverObject = RecordObject<MathSolver>;
using ResultObject = RecordObject<SolverResultRecord>;

// The equation and the variable of both solve entry points, converted in
// parameter order.
struct SolveArguments {
    Expression equation;
    // This view is used only within the call that produced it.
    std::string_view variable;
};

// Binds first and then converts in parameter order, so the reported error is the first bad
// argument; nullopt means an exception is already set.
std::optional<SolveArguments> solve_arguments(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    auto bound = bind_arguments(kSolve, args, nargs, kwnames);
    if (!bound) return std::nullopt;
    std::optional<Expression> equation = expression_argument((*bound)[0], "equation");
    if (!equation) return std::nullopt;
    std::optional<std::string_view> variable = text_argument((*bound)[1], "variable");
    if (!variable) return std::nullopt;
    return SolveArguments{std::move(*equation), *variable};
}

// The solutions of a facade result (it never returns Parametric or Partial).
ExprList solutions_of(SolverResult result) {
    using R = SolverResult;
    // A Single becomes a one-element list and a Multiple is moved out whole. Every other kind,
    // including InfiniteSolutions, gives an empty list.
    if (auto* single = std::get_if<R::Single>(&result.value)) return {std::move(single->solution)};
    if (auto* multiple = std::get_if<R::Multiple>(&result.value)) return std::move(multiple->solutions);
    return {};
}

// The text follows the result kind. For example, a Multiple with 2 solutions for variable x gives
// "Found 2 solutions for variable: x"; NoSolution, Parametric and Partial fall through to the text
// below.
std::string metadata_of(const SolverResult& result, const Expression& equation, std::string_view variable) {
    using R = SolverResult;
    switch (result.kind()) {
        case R::Kind::Single: return "Single solution for variable: " + std::string(variable);
        case R::Kind::Multiple:
            return "Found " + std::to_string(std::get<R::Multiple>(result.value).solutions.size()) +
                   " solutions for variable: " + std::string(variable);
        case R::Kind::InfiniteSolutions: return "Infinite solutions exist";
        case R::Kind::NoSolution:
        case R::Kind::Parametric:
        case R::Kind::Partial: break;
    }
    // When the equation is a relation other than =, the refusal wording from relation_refusal is
    // appended after the colon.
    if (std::optional<RelationType> refused = non_equation_relation(equation))
        return "No solution found: " + relation_refusal(*refused);
    return "No solution found";
}

// ---- PySolverResult ----

PyObject* result_solutions(PyObject* self, void*) {
    // Every read of the attribute wraps the stored solutions into a new list.
    return read_record<SolverResultRecord>(self,
                                           [](const SolverResultRecord& r) { return wrap_expressions(r.solutions); });
}

PyObject* result_metadata(PyObject* self, void*) {
    return read_record<SolverResultRecord>(self, [](const SolverResultRecord& r) {
        // Py_NewRef hands back a new reference to None, as a getter must.
        return r.metadata ? new_str(*r.metadata) : Py_NewRef(Py_None);
    });
}

PyObject* result_has_solutions(PyObject* self, PyObject*) {
    return read_record<SolverResultRecord>(self, [](const SolverResultRecord& r) {
        return PyBool_FromLong(!r.solutions.empty());
    });
}

PyObject* result_count(PyObject* self, PyObject*) {
    return read_record<SolverResultRecord>(self, [](const SolverResultRecord& r) {
        return PyLong_FromSize_t(r.solutions.size());
    });
}

PyObject* result_str(PyObject* self) {
    return read_record<SolverResultRecord>(self, [](const SolverResultRecord& r) {
        // Solutions are joined with ", " in stored order; two solutions a and b give "Solutions:
        // [a, b]".
        if (r.solutions.empty()) return new_str("No solutions found");
        std::string text = "Solutions: [";
        for (std::size_t i = 0; i < r.solutions.size(); ++i) {
            if (i) text += ", ";
            text += to_simple_string(r.solutions[i]);
        }
        return new_str(text + "]");
    });
}

PyObject* result_repr(PyObject* self) {
    return read_record<SolverResultRecord>(self, [](const SolverResultRecord& r) {
        // The repr shows the solution count, not the solutions, and quotes the metadata inside
        // Some(...). For example: PySolverResult(solutions=2, metadata=Some("Found 2 solutions for
        // variable: x")).
        std::string text = "PySolverResult(solutions=" + std::to_string(r.solutions.size()) + ", metadata=";
        if (r.metadata) {
            text += "Some(";
            append_quoted_text(text, *r.metadata);
            text += ")";
        } else {
            text += "None";
        }
        return new_str(text + ")");
    });
}

PyGetSetDef result_attributes[] = {
    {"solutions", result_solutions, nullptr, "List of solution expressions", nullptr},
    {"metadata", result_metadata, nullptr, "Optional metadata about the solving process", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef result_methods[] = {
    {"has_solutions", result_has_solutions, METH_NOARGS,
     "has_solutions($self)\n--\n\nCheck if any solutions were found"},
    {"count", result_count, METH_NOARGS, "count($self)\n--\n\nGet number of solutions"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot result_slots[] = {
    {Py_tp_doc, const_cast<char*>("The solutions PyMathSolver.solve found, with a line on how\n\n"
                                  "solutions is a list of PyExpression, empty where none was found;\n"
                                  "metadata is a str such as \"Found 2 solutions for variable: x\";\n"
                                  "count() and has_solutions() read the list.  Only PyMathSolver.solve\n"
                                  "makes one: calling the class raises TypeError.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<SolverResultRecord>)},
    {Py_tp_getset, result_attributes},
    {Py_tp_methods, result_methods},
    {Py_tp_str, reinterpret_cast<void*>(result_str)},
    {Py_tp_repr, reinterpret_cast<void*>(result_repr)},
    {0, nullptr},
};

// DISALLOW_INSTANTIATION leaves new_record_object in solver_solve as the only way to create one;
// IMMUTABLETYPE stops Python code from setting attributes on the class.
PyType_Spec result_spec = {"builtins.PySolverResult", sizeof(ResultObject), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
                           result_slots};
ClassCell result_cell(result_spec);

// ---- PyMathSolver ----

PyObject* solver_solve(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Arguments are converted before the solver is borrowed. The exclusive borrow stops a second,
    // concurrent or reentrant solve on the same object from running, and a refused borrow returns
    // nullptr.
    return guarded([&]() -> PyObject* {
        std::optional<SolveArguments> arguments = solve_arguments(args, nargs, kwnames);
        if (!arguments) return nullptr;
        auto* object = reinterpret_cast<SolverObject*>(self);
        ExclusiveBorrow borrow(object->borrow);
        if (!borrow.held()) return nullptr;
        SolverResult result = object->record.solve(arguments->equation, Symbol::new_(arguments->variable));
        // The metadata is read from the result before solutions_of moves the result away, so these
        // two steps cannot swap order.
        std::string metadata = metadata_of(result, arguments->equation, arguments->variable);
        return new_record_object(result_cell.existing(),
                                 SolverResultRecord{solutions_of(std::move(result)), std::move(metadata)});
    });
}

// The constructor takes no arguments and gives every solver the standard PDE route.
PyObject* solver_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        if (!bind_arguments(kConstructor, args, kwargs)) return nullptr;
        return new_record_object(type, MathSolver::new_(standard_pde_route()));
    });
}

PyMethodDef solver_methods[] = {
    {"solve", as_method(solver_solve), kFastKeywords,
     "solve($self, equation, variable)\n--\n\nSolve an equation and return structured results\n\n"
     "An equation is a relation left = right or an expression meaning expression = 0; a relation\n"
     "other than = (such as <) is not solved.  What cannot be solved comes back as a result\n"
     "without solutions, never as an error.  The solutions are those found, which may not be\n"
     "all, and the metadata does not say so; solve_with_steps() does."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot solver_slots[] = {
    {Py_tp_doc, const_cast<char*>("PyMathSolver()\n--\n\nPython wrapper for MathSolver")},
    {Py_tp_new, reinterpret_cast<void*>(solver_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<MathSolver>)},
    {Py_tp_methods, solver_methods},
    {0, nullptr},
};

PyType_Spec solver_spec = {"builtins.PyMathSolver", sizeof(SolverObject), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, solver_slots};
ClassCell solver_cell(solver_spec);

}  // namespace

PyTypeObject* math_solver_class() { return solver_cell.get(); }
PyTypeObject* solver_result_class() { return result_cell.get(); }

// Only the solution list is returned, so no solutions and infinitely many solutions look alike
// here.
PyObject* solve_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        std::optional<SolveArguments> arguments = solve_arguments(args, nargs, kwnames);
        if (!arguments) return nullptr;
        MathSolver solver = MathSolver::new_(standard_pde_route());
        return wrap_expressions(
            solutions_of(solver.solve(arguments->equation, Symbol::new_(arguments->variable))));
    });
}

}  // namespace zentrope::py
