// The zentrope extension module: start-up and registration.
//
// One module object serves the whole process: every import after the first
// (after removal from sys.modules, or a reload) receives the same object.
// The module keeps process-wide state, so a second interpreter of the same
// process is refused.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "expression/eval_context.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "functions/module_functions.hpp"
#include "kit/arguments.hpp"
#include "kit/owned_ref.hpp"
#include "kit/python.hpp"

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
};

constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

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
    {"init_printing", as_method(init_printing_function), kFastKeywords,
     "init_printing(use_latex=True, latex_mode=\"mathjax\", unicode=True)\n--\n\n"
     "Initialize printing for Jupyter/IPython"},
    {"pprint", as_method(pprint_function), kFastKeywords,
     "pprint(expr, use_unicode=True)\n--\n\nPretty print expression with Unicode"},
    {nullptr, nullptr, 0, nullptr},
};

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
    return true;
}

// The interpreter that imported the module first; -1 until then.
std::atomic<std::int64_t> first_interpreter{-1};
// The module once created; holds one reference until the process ends.
std::atomic<PyObject*> module_cell{nullptr};
// Taken without the interpreter lock, so a thread never waits for another
// thread's start-up while holding it.
std::mutex module_creation;

bool claim_interpreter() {
    std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id < 0) return false;
    std::int64_t expected = -1;
    if (first_interpreter.compare_exchange_strong(expected, id) || expected == id) return true;
    PyErr_SetString(PyExc_ImportError,
                    "zentrope does not yet support sub-interpreters: it was already imported by another "
                    "interpreter of this process");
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
    if (!claim_interpreter()) return nullptr;
    if (PyObject* existing = module_cell.load()) return Py_NewRef(existing);
    return create_module_once();
}
