// The zentrope extension module: start-up and registration.
//
// One module object serves the whole process: every import after the first
// (after removal from sys.modules, or a reload) receives the same object.
// The module keeps process-wide state, so only the main interpreter of the
// process may import it.

#include <atomic>
#include <mutex>

#include "core/guard/big_number_memory.hpp"
#include "expression/eval_context.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "functions/function_calls.hpp"
#include "functions/module_functions.hpp"
#include "groebner/py_groebner_basis.hpp"
#include "kit/arguments.hpp"
#include "kit/owned_ref.hpp"
#include "kit/python.hpp"
#include "patterns/py_pattern.hpp"
#include "polyzp/polyzp_methods.hpp"
#include "polyzp/py_polyzp.hpp"
#include "solvers/math_solver.hpp"
#include "solvers/ode_solver.hpp"
#include "solvers/pde_solver.hpp"
#include "steps/step_results.hpp"
#include "testing/test_hooks.hpp"

namespace zentrope::py {
namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "zentrope",
    "Python module definition",
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- Registration lists.  The order is fixed and observable through
// __all__: all classes, then all functions. ----

struct ClassEntry {
    const char* name;
    PyTypeObject* (*type)();
};

const ClassEntry module_classes[] = {
    {"EvalContext", eval_context_class},
    {"PyExpression", expression_class},
    {"PyMathSolver", math_solver_class},
    {"PySolverResult", solver_result_class},
    {"PySolveWithStepsResult", solve_with_steps_result_class},
    {"PyStep", step_class},
    {"PyStepByStepExplanation", explanation_class},
    {"PyPattern", pattern_class},
    {"PyODESolver", ode_solver_class},
    {"PyPDESolver", pde_solver_class},
    {"PyGroebnerBasis", groebner_basis_class},
    {"PolyZp", polyzp_class},
};

constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

// The function constructors whose documentation is their signature alone.
#define ZENTROPE_CALL_1(name) {#name, as_method(one_argument_call<#name>), kFastKeywords, #name "(x)\n--\n\n"}
#define ZENTROPE_CALL_2(name) {#name, as_method(two_argument_call<#name>), kFastKeywords, #name "(x, y)\n--\n\n"}

PyMethodDef module_functions[] = {
    // The module function and the static method are one operation.
    {"parse", as_method(expression_parse), kFastKeywords,
     "parse(input)\n--\n\nParse a mathematical expression from a string\n\n"
     "Plain, LaTeX and Wolfram-language notation are accepted, with implicit\n"
     "multiplication: parse(\"2x + \\\\sin(x)\")."},
    {"symbols", as_method(symbols_function), kFastKeywords,
     "symbols(names)\n--\n\nCreate multiple symbols at once\n\n"
     "Names are separated by commas or spaces (\"x, y, z\", \"x y z\"), or given\n"
     "as a numbered range: \"x1:4\" makes x1, x2 and x3."},
    {"symbol", as_method(symbol_function), kFastKeywords, "symbol(name)\n--\n\nCreate a single symbol"},
    {"solve", as_method(solve_function), kFastKeywords,
     "solve(equation, variable)\n--\n\nSolve an equation for a variable\n\n"
     "Solves the equation `expression = 0` for the given variable.\n\n"
     "# Arguments\n"
     "* `equation` - The equation to solve (treated as `equation = 0`)\n"
     "* `variable` - The variable name to solve for\n\n"
     "A relation left = right is solved as left - right = 0; a relation other than =\n"
     "(such as <) is not an equation and gives no solutions.  The list holds the roots\n"
     "found, which may not be all: x^8 - 1 gives [-1, 1], and an equation the solver\n"
     "cannot handle gives the empty list; it never raises.  solve_with_steps() says\n"
     "whether the list is complete (its result_type is \"partial\" where it may not be).\n\n"
     "# Examples\n"
     "```python\n"
     "from zentrope import symbol, solve\n"
     "x = symbol('x')\n"
     "solutions = solve(x**2 - 4, 'x')  # Returns [2, -2]\n"
     "```"},
    {"init_printing", as_method(init_printing_function), kFastKeywords,
     "init_printing(use_latex=True, latex_mode=\"mathjax\", unicode=True)\n--\n\n"
     "Initialize printing for Jupyter/IPython"},
    {"pprint", as_method(pprint_function), kFastKeywords,
     "pprint(expr, use_unicode=True)\n--\n\nPretty print expression with Unicode"},
    ZENTROPE_CALL_1(sin),
    ZENTROPE_CALL_1(cos),
    ZENTROPE_CALL_1(tan),
    ZENTROPE_CALL_1(asin),
    ZENTROPE_CALL_1(acos),
    ZENTROPE_CALL_1(atan),
    ZENTROPE_CALL_1(sinh),
    ZENTROPE_CALL_1(cosh),
    ZENTROPE_CALL_1(tanh),
    ZENTROPE_CALL_1(exp),
    {"log", as_method(log_function), kFastKeywords,
     "log(x, base=None)\n--\n\nNatural logarithm\n\n"
     "With a base, the logarithm of x to that base: log(x, 2) is the call log(x, 2).\n"
     "The call is built unevaluated; simplify() or evaluate() computes its value."},
    {"sqrt", as_method(sqrt_function), kFastKeywords,
     "sqrt(x)\n--\n\nSquare root function\n\nBuilds the power x^(1/2)."},
    {"abs_expr", as_method(one_argument_call<"abs_expr", "abs">), kFastKeywords,
     "abs_expr(x)\n--\n\nAbsolute value\n\n"
     "Note: Python API name is 'abs_expr' (to avoid conflict with built-in abs)\n"
     "but internal function name is 'abs'"},
    ZENTROPE_CALL_1(ln),
    ZENTROPE_CALL_1(sign),
    ZENTROPE_CALL_1(floor),
    ZENTROPE_CALL_1(ceil),
    ZENTROPE_CALL_1(round),
    ZENTROPE_CALL_1(gamma),
    ZENTROPE_CALL_1(factorial),
    ZENTROPE_CALL_1(digamma),
    ZENTROPE_CALL_1(zeta),
    ZENTROPE_CALL_1(erf),
    ZENTROPE_CALL_1(erfc),
    ZENTROPE_CALL_1(isprime),
    ZENTROPE_CALL_2(gcd),
    ZENTROPE_CALL_2(lcm),
    ZENTROPE_CALL_2(modulo),
    ZENTROPE_CALL_2(polygamma),
    ZENTROPE_CALL_2(bessel_j),
    ZENTROPE_CALL_2(bessel_y),
    ZENTROPE_CALL_2(beta),
    {"degree", as_method(degree_function), kFastKeywords,
     "degree(poly, variable)\n--\n\nGet polynomial degree with respect to a variable\n\n"
     "# Arguments\n"
     "* `poly` - Polynomial expression\n"
     "* `variable` - Variable name to check degree for\n\n"
     "# Examples\n"
     "```python\n"
     "from zentrope import parse, degree\n"
     "p = parse(\"x^3 + 2*x^2 + x + 1\")\n"
     "degree(p, \"x\")  # Returns 3\n"
     "```\n\n"
     "Where the degree cannot be computed (sin(x) in x), the unevaluated call\n"
     "degree(poly, variable)."},
    {"roots", as_method(roots_function), kFastKeywords,
     "roots(poly, variable)\n--\n\nFind polynomial roots with respect to a variable\n\n"
     "# Arguments\n"
     "* `poly` - Polynomial expression\n"
     "* `variable` - Variable name to solve for\n\n"
     "# Examples\n"
     "```python\n"
     "from zentrope import parse, roots\n"
     "p = parse(\"x^2 - 1\")\n"
     "roots(p, \"x\")  # Returns the unevaluated call roots(-1 + x^2, x)\n"
     "```\n\n"
     "Computes nothing: the result is the unevaluated call roots(poly, variable); solve()\n"
     "gives the roots."},
    ZENTROPE_CALL_1(sin_macro_generated),
    ZENTROPE_CALL_1(cos_macro_generated),
    ZENTROPE_CALL_1(tan_macro_generated),
    {"poly_zp", as_method(poly_zp_function), kFastKeywords,
     "poly_zp(coeffs, modulus)\n--\n\nConvenience function to create polynomial from Python list"},
    {"poly_gcd", as_method(poly_gcd_function), kFastKeywords,
     "poly_gcd(a, b)\n--\n\nCompute GCD of two polynomials over Z_p"},
    {"poly_mul_fast", as_method(poly_mul_fast_function), kFastKeywords,
     "poly_mul_fast(a, b)\n--\n\nFast polynomial multiplication using NTT"},
    {nullptr, nullptr, 0, nullptr},
};

#undef ZENTROPE_CALL_1
#undef ZENTROPE_CALL_2

// Appends `name` to __all__ (made on first use), then sets the attribute.
bool add_entry(PyObject* module, const char* name, PyObject* object) {
    PyObject* all = PyDict_GetItemString(PyModule_GetDict(module), "__all__");  // borrowed
    if (!all) {
        OwnedRef list = OwnedRef::steal(PyList_New(0));
        if (!list || PyModule_AddObjectRef(module, "__all__", list.get()) < 0) return false;
        all = list.get();
    }
    OwnedRef key = OwnedRef::steal(PyUnicode_FromString(name));
    if (!key || PyList_Append(all, key.get()) < 0) return false;
    return PyModule_AddObjectRef(module, name, object) == 0;
}

bool add_function(PyObject* module, PyObject* module_name, PyMethodDef& definition) {
    OwnedRef function = OwnedRef::steal(PyCFunction_NewEx(&definition, module, module_name));
    if (!function) return false;
    OwnedRef name = OwnedRef::steal(PyObject_GetAttrString(function.get(), "__name__"));
    if (!name) return false;
    const char* text = PyUnicode_AsUTF8(name.get());
    return text && add_entry(module, text, function.get());
}

// Fills a fresh module; stops at the first failure, leaving its exception set.
bool populate_module(PyObject* module) {
    for (const ClassEntry& entry : module_classes) {
        PyTypeObject* type = entry.type();
        if (!type || !add_entry(module, entry.name, reinterpret_cast<PyObject*>(type))) return false;
    }
    OwnedRef module_name = OwnedRef::steal(PyModule_GetNameObject(module));
    if (!module_name) return false;
    for (PyMethodDef* definition = module_functions; definition->ml_name; ++definition) {
        if (!add_function(module, module_name.get(), *definition)) return false;
    }
    return add_test_hooks(module);
}

// The module once created; holds one reference until the process ends.
std::atomic<PyObject*> module_cell{nullptr};
// Taken without the interpreter lock, so a thread never waits for another
// thread's start-up while holding it.
std::mutex module_creation;

// Only the main interpreter imports the module: its state is the whole
// process's.  The check comes before anything is claimed, since the
// interpreter refuses a module like this one in an isolated sub-interpreter
// only after its start-up has run: a sub-interpreter that came first must
// leave the process as it found it, for the main interpreter to import.
bool in_main_interpreter() {
    if (PyInterpreterState_Get() == PyInterpreterState_Main()) return true;
    PyErr_SetString(PyExc_ImportError,
                    "zentrope does not yet support sub-interpreters: only the main interpreter of a process can "
                    "import it");
    return false;
}

PyObject* create_module_once() {
    PyThreadState* thread = PyEval_SaveThread();
    std::lock_guard<std::mutex> creating(module_creation);
    PyEval_RestoreThread(thread);
    if (PyObject* existing = module_cell.load()) return Py_NewRef(existing);
    OwnedRef module = OwnedRef::steal(PyModule_Create(&module_definition));
    if (!module || !populate_module(module.get())) return nullptr;
    module_cell.store(Py_NewRef(module.get()));
    return module.release();
}

}  // namespace
}  // namespace zentrope::py

PyMODINIT_FUNC PyInit_zentrope() {
    using namespace zentrope::py;
    if (!in_main_interpreter()) return nullptr;
    // Before any big number exists: GMP's allocations then never end the
    // process (core/guard/big_number_memory.hpp).
    zentrope::install_big_number_allocator();
    if (PyObject* existing = module_cell.load()) return Py_NewRef(existing);
    return create_module_once();
}
