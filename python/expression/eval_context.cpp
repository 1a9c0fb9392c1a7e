/*
 * Implements the EvalContext Python class: a heap type whose instances hold a C++ EvalContext
 * beside a BorrowCounter, both built in place after tp_alloc and destroyed by hand in dealloc.
 * Contexts come from the constructor, from the static symbolic() and numeric() factories, or as
 * copies returned by with_precision and with_simplify_first, which first change the receiver under
 * an exclusive borrow. repr reads under a shared borrow, and BorrowedEvalContext takes a shared
 * borrow for callers such as evaluate_with_context, so a context is not changed while it is being
 * read. The class object is kept in a ClassCell and reached through eval_context_class.
 */
#include "expression/eval_context.hpp"

#include <new>
#include <string>

#include "expression/substitution_argument.hpp"
#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// The vectorcall convention: a method gets (self, args, nargs, kwnames) instead of a tuple and a
// dict.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

// Four keyword names in the order the constructor unpacks them, so bound[0] is variables and
// bound[3] is simplify_first.
constexpr Parameters<4> kConstructor{"EvalContext", {"variables", "numeric", "precision", "simplify_first"}, 0};
constexpr Parameters<1> kNumeric{"numeric", {"variables"}};
constexpr Parameters<1> kWithPrecision{"with_precision", {"precision"}};
constexpr Parameters<1> kWithSimplifyFirst{"with_simplify_first", {"simplify_first"}};

// Valid only because every object this file handles was allocated with sizeof(EvalContextObject)
// and begins with PyObject_HEAD.
EvalContextObject* as_context(PyObject* self) { return reinterpret_cast<EvalContextObject*>(self); }

// A new EvalContext holding `context`.
PyObject* wrap_context(PyTypeObject* type, EvalContext context) {
    // tp_alloc returns raw memory, so the C++ members below must be constructed in place before
    // the object is used; if allocation fails, nothing is constructed and dealloc is never reached
    // for this object.
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    // The counter is built before the context so that dealloc can destroy both members
    // unconditionally.
    new (&as_context(self)->borrow) BorrowCounter();
    new (&as_context(self)->context) EvalContext(std::move(context));
    return self;
}

// Gives the base EvalContext class to the static factories, which have no receiver whose type they
// could reuse.
PyObject* wrap_context(EvalContext context) { return wrap_context(eval_context_class(), std::move(context)); }

PyObject* context_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kConstructor, args, kwargs);
        if (!bound) return nullptr;
        auto [variables, numeric, precision, simplify_first] = *bound;
        EvalContext context;
        // An absent variables argument or None leaves the map empty; anything else must convert to
        // a substitution map or the call fails.
        if (variables && variables != Py_None) {
            std::optional<SubstitutionMap> map = substitution_map_argument(variables, "variables");
            if (!map) return nullptr;
            context.variables = std::move(*map);
        }
        // An absent numeric argument means true, so EvalContext() evaluates numerically.
        std::optional<bool> numeric_flag = bool_argument_or(numeric, "numeric", true);
        if (!numeric_flag) return nullptr;
        context.numeric = *numeric_flag;
        // Without a precision argument, the field keeps the value a default-constructed
        // EvalContext gives it.
        if (precision) {
            std::optional<std::uint32_t> bits = uint32_argument(precision, "precision");
            if (!bits) return nullptr;
            context.precision = *bits;
        }
        std::optional<bool> simplify_flag = bool_argument_or(simplify_first, "simplify_first", true);
        if (!simplify_flag) return nullptr;
        context.simplify_first = *simplify_flag;
        return wrap_context(type, std::move(context));
    });
}

// Turns off both numeric evaluation and simplification; variables and precision keep the
// EvalContext defaults.
PyObject* context_symbolic(PyObject*, PyObject*) {
    return guarded([] {
        EvalContext context;
        context.numeric = false;
        context.simplify_first = false;
        return wrap_context(std::move(context));
    });
}

PyObject* context_numeric(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kNumeric, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<SubstitutionMap> map = substitution_map_argument((*bound)[0], "variables");
        if (!map) return nullptr;
        // Aggregate initialisation in field order: the converted variables, numeric on, precision
        // 53, simplify_first on.
        return wrap_context(EvalContext{std::move(*map), true, 53, true});
    });
}

// with_precision and with_simplify_first: under an exclusive borrow of the
// receiver, convert the argument, store it, and return a copy of the whole
// updated context.  A failed conversion stores nothing.
template <typename Convert, typename Store>
PyObject* updated_copy(const Parameters<1>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames, Convert convert, Store store) {
    return guarded([&]() -> PyObject* {
        // The exclusive borrow is taken first and held until the copy exists, so the store and the
        // copy cannot overlap any shared borrow (a repr, or an evaluation holding this context); a
        // refused borrow returns nullptr without binding.
        ExclusiveBorrow borrow(as_context(self)->borrow);
        if (!borrow.held()) return nullptr;
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        // The parameter name is passed so that a conversion error can name the argument it
        // rejected.
        auto value = convert((*bound)[0], parameters.names[0]);
        if (!value) return nullptr;
        // The receiver itself is changed, not only the result: after c.with_precision(200), c and
        // the returned object both report precision 200, but they are separate objects, so later
        // changes to one do not reach the other.
        store(as_context(self)->context, *value);
        return wrap_context(Py_TYPE(self), as_context(self)->context);
    });
}

PyObject* context_with_precision(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return updated_copy(kWithPrecision, self, args, nargs, kwnames, uint32_argument,
                        [](EvalContext& c, std::uint32_t bits) { c.precision = bits; });
}

PyObject* context_with_simplify_first(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return updated_copy(kWithSimplifyFirst, self, args, nargs, kwnames, bool_argument,
                        [](EvalContext& c, bool flag) { c.simplify_first = flag; });
}

PyObject* context_repr(PyObject* self) {
    return guarded([&]() -> PyObject* {
        // A shared borrow is enough to read, and it fails only while an exclusive update such as
        // with_precision holds the context.
        SharedBorrow borrow(as_context(self)->borrow);
        if (!borrow.held()) return nullptr;
        const EvalContext& c = as_context(self)->context;
        // For a default context given precision 200 this yields "EvalContext(numeric=true,
        // precision=200, simplify_first=true, variables=0)"; variables shows only the number of
        // entries, not their contents.
        std::string text = "EvalContext(numeric=" + std::string(c.numeric ? "true" : "false") +
                           ", precision=" + std::to_string(c.precision) +
                           ", simplify_first=" + std::string(c.simplify_first ? "true" : "false") +
                           ", variables=" + std::to_string(c.variables.size()) + ")";
        return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    });
}

// The type is read before tp_free, since self is unusable once its memory has been freed.
void context_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    // Members are destroyed in reverse order of their construction in wrap_context, and before
    // tp_free releases their storage.
    as_context(self)->context.~EvalContext();
    as_context(self)->borrow.~BorrowCounter();
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types own a reference to their type
}

// The table ends with a null entry, which CPython uses to find where it stops.
PyMethodDef context_methods[] = {
    {"symbolic", context_symbolic, METH_NOARGS | METH_STATIC,
     "symbolic()\n--\n\nCreate context for symbolic evaluation (no numerical conversion)"},
    {"numeric", as_method(context_numeric), kFastKeywords | METH_STATIC,
     "numeric(variables)\n--\n\nCreate context for numerical evaluation with substitutions"},
    {"with_precision", as_method(context_with_precision), kFastKeywords,
     "with_precision($self, precision)\n--\n\nSet precision for numerical operations\n\n"
     "Changes this context and returns a copy of it.  The precision is recorded and\n"
     "shown by repr, and changes no value: every precision gives the same doubles.\n"
     "    >>> context = EvalContext().with_precision(200)\n"
     "    >>> context\n"
     "    EvalContext(numeric=true, precision=200, simplify_first=true, variables=0)\n"
     "    >>> parse(\"sqrt(2)\").evaluate_with_context(context)\n"
     "    PyExpression(1.4142135623730951)"},
    {"with_simplify_first", as_method(context_with_simplify_first), kFastKeywords,
     "with_simplify_first($self, simplify_first)\n--\n\nSet simplification behavior\n\n"
     "Changes this context and returns a copy of it."},
    {nullptr, nullptr, 0, nullptr},
};

// repr and str share one function, so print(context) and repr(context) give the same text.
PyType_Slot context_slots[] = {
    {Py_tp_doc, const_cast<char*>(
                    "EvalContext(variables=None, numeric=True, precision=53, simplify_first=True)\n--\n\n"
                    "Evaluation context for controlling evaluation behavior\n\n"
                    "variables maps symbol names to PyExpression values put in first; simplify_first\n"
                    "simplifies, and numeric evaluates numerically, after that.  A numeric context\n"
                    "turns into floats what evaluate() leaves standing (pi, e, roots such as 2^(1/2),\n"
                    "calls such as exp(1/2)) and keeps an integer or a fraction exact, as evaluate()\n"
                    "does: 1/3 stays 1/3.  For its double, write a float (1.0/3).\n\n"
                    "Examples:\n"
                    "    >>> parse(\"1/3 + 1/4\").evaluate_with_context(EvalContext())\n"
                    "    PyExpression(7/12)\n"
                    "    >>> parse(\"pi/3\").evaluate_with_context(EvalContext()), parse(\"1.0/3\").evaluate_with_context(EvalContext())\n"
                    "    (PyExpression(1.0471975511965976), PyExpression(0.3333333333333333))")},
    {Py_tp_new, reinterpret_cast<void*>(context_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(context_dealloc)},
    {Py_tp_methods, context_methods},
    {Py_tp_repr, reinterpret_cast<void*>(context_repr)},
    {Py_tp_str, reinterpret_cast<void*>(context_repr)},
    {0, nullptr},
};

// The flags omit Py_TPFLAGS_BASETYPE, so EvalContext cannot be subclassed, and
// Py_TPFLAGS_IMMUTABLETYPE blocks setting attributes on the class.
PyType_Spec context_spec = {
    "builtins.EvalContext",
    sizeof(EvalContextObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    context_slots,
};

ClassCell context_cell(context_spec);

}  // namespace

// Every factory and with_ method builds its result with this class or the receiver's type.
PyTypeObject* eval_context_class() { return context_cell.get(); }

// Uses existing() rather than get(): when the value is not an instance, check_instance sets the
// TypeError and returns false, borrow_ stays empty and held() reports false; otherwise held() also
// reflects whether the shared borrow itself was granted.
BorrowedEvalContext::BorrowedEvalContext(PyObject* value, const char* parameter) noexcept {
    if (!check_instance(value, context_cell.existing(), parameter, "EvalContext")) return;
    object_ = as_context(value);
    borrow_.emplace(object_->borrow);
}

}  // namespace zentrope::py
