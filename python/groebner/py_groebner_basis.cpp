/*
 * Exposes GroebnerBasis to Python as PyGroebnerBasis, each instance holding the record and a
 * borrow counter in a RecordObject. The constructor checks the polynomials, the variable names and
 * the ordering name and stores them unreduced, computing nothing. compute and reduce change the
 * record in place under an exclusive borrow, turning a failure into a Python exception with a
 * readable message. contains reads under a shared borrow, and get_basis and is_reduced read
 * through read_record. The type is built from its spec by a ClassCell, which groebner_basis_class
 * hands out.
 */
#include "groebner/py_groebner_basis.hpp"

#include <string>
#include <utility>

#include "algebra/groebner/groebner_basis.hpp"
#include "core/expression/display.hpp"
#include "expression/py_expression.hpp"
#include "formatter/simple.hpp"
#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "kit/interrupts.hpp"
#include "kit/record_object.hpp"
#include "kit/values.hpp"

namespace zentrope::py {
namespace {

using BasisObject = RecordObject<GroebnerBasis>;

// contains takes the vectorcall convention with keywords and is passed through as_method for the
// method table.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;
constexpr Parameters<3> kConstructor{"PyGroebnerBasis", {"polynomials", "variables", "ordering"}};
constexpr Parameters<1> kContains{"contains", {"poly"}};

// Both casts take self to be a BasisObject and skip any borrow check; their callers take a borrow
// before touching the record.
GroebnerBasis& record_of(PyObject* self) { return reinterpret_cast<BasisObject*>(self)->record; }
BorrowCounter& borrow_of(PyObject* self) { return reinterpret_cast<BasisObject*>(self)->borrow; }

// ---- Construction ----

std::optional<Symbol> variable_item(PyObject* item, const char* parameter) {
    // Each item of variables must be text; its name becomes a Symbol, and a failure leaves
    // text_argument's error under the parameter's name.
    std::optional<std::string_view> name = text_argument(item, parameter);
    if (!name) return std::nullopt;
    return Symbol::new_(*name);
}

std::optional<MonomialOrder> ordering_argument(PyObject* value) {
    std::optional<std::string_view> name = text_argument(value, "ordering");
    if (!name) return std::nullopt;
    // A non-text ordering fails in text_argument; an unknown name sets ValueError here, and the
    // nullopt then makes basis_new return null.
    std::optional<MonomialOrder> order = monomial_order_from_name(*name);
    if (!order) {
        set_error(PyExc_ValueError,
                  "Unknown monomial ordering: " + std::string(*name) + ". Use 'lex', 'grlex', or 'grevlex'");
    }
    return order;
}

// Arguments are checked in order, polynomials, variables, ordering, and the first failure is the
// one raised; the record starts with is_reduced false.
PyObject* basis_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kConstructor, args, kwargs);
        if (!bound) return nullptr;
        auto [polynomials, variables, ordering] = *bound;
        std::optional<ExprList> generators = expression_sequence_argument(polynomials, "polynomials");
        if (!generators) return nullptr;
        std::optional<std::vector<Symbol>> symbols = sequence_argument<Symbol>(variables, "variables", variable_item);
        if (!symbols) return nullptr;
        std::optional<MonomialOrder> order = ordering_argument(ordering);
        if (!order) return nullptr;
        return new_record_object(type, GroebnerBasis{std::move(*generators), std::move(*symbols), *order, false});
    });
}

// ---- Failures ----

std::string variable_names(const std::vector<Symbol>& variables) {
    // For variables x and y this gives "[x, y]"; no variables give "[]".
    std::string names = "[";
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (i > 0) names += ", ";
        names += variables[i].text();
    }
    return names + "]";
}

// An expression named in a message: its simple text, or its plain display
// when it is nested too deeply for the formatters, at most 200 characters
// (a generator can be as long as memory allows): a longer text keeps its
// first 199 and ends in "…".
std::string brief_text(const Expression& e) {
    constexpr std::size_t kMaxCharacters = 200;
    FormatResult simple = to_simple_with_depth(e, SimpleContext{}, 0);
    std::string text = std::holds_alternative<std::string>(simple) ? std::move(std::get<std::string>(simple))
                                                                   : fmt_display(e);
    std::size_t characters = 0, cut = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Characters are counted by their lead bytes and cut marks where the 200th begins. For 250
        // ASCII characters cut becomes 199 at i = 199, and at i = 200 the start of the 201st
        // returns the first 199 plus the ellipsis, 200 characters; a text of exactly 200
        // characters is returned whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (characters == kMaxCharacters - 1) cut = i;
        if (characters++ == kMaxCharacters) return text.substr(0, cut) + "…";
    }
    return text;
}

// What is wrong with the part of a generator that is not polynomial.
std::string cause_text(const NonPolynomialPart& cause) {
    const std::string part = brief_text(cause.part);
    // Each reason names the offending part; the return after the switch covers a value outside the
    // listed ones.
    switch (cause.reason) {
        case NonPolynomialPart::Reason::InexactNumber: return "its number " + part + " is not exact";
        case NonPolynomialPart::Reason::OtherSymbol: return part + " is not one of the variables";
        case NonPolynomialPart::Reason::BadPower:
            return part + " is not a variable to a positive integer power";
        case NonPolynomialPart::Reason::SumInProduct: return "its factor " + part + " is a sum";
        case NonPolynomialPart::Reason::PowerOfSum: return part + " is a power of a sum";
        case NonPolynomialPart::Reason::ExponentOverflow:
            return "with " + part + " an exponent would pass 2^64 - 1";
        case NonPolynomialPart::Reason::NotATerm: return part + " is not a polynomial term";
    }
    return part + " is not a polynomial term";
}

// Sets the Python exception for a failed compute or reduce.  A stop has
// its exception (raised by a signal handler) set already.
void set_failure(const GroebnerFailure& failure, const GroebnerBasis& basis) {
    // MathError becomes RuntimeError with its debug text and NotAPolynomial a ValueError naming
    // the generator, the variables and the cause; any other failure keeps an exception already
    // pending and sets KeyboardInterrupt only when none is.
    if (const auto* error = std::get_if<MathError>(&failure)) {
        set_error(PyExc_RuntimeError, "Gröbner basis computation failed: " + error->fmt_debug());
    } else if (const auto* refused = std::get_if<NotAPolynomial>(&failure)) {
        set_error(PyExc_ValueError, "Generator " + brief_text(refused->generator) +
                                        " is not a polynomial over Q in the variables " +
                                        variable_names(basis.variables) + ": " + cause_text(refused->cause) +
                                        " (each term must be an exact rational number times non-negative integer "
                                        "powers of the variables; products and powers of sums are not expanded)");
    } else if (!PyErr_Occurred()) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
    }
}

// compute and reduce: under an exclusive borrow, change the record or
// raise and leave it as it was.
template <typename Operation>
PyObject* change_basis(PyObject* self, Operation operation) {
    return guarded([&]() -> PyObject* {
        // When the exclusive borrow is not held, as while another borrow of the record is in use,
        // the call returns null before the operation runs, so the record is not touched.
        ExclusiveBorrow borrow(borrow_of(self));
        if (!borrow.held()) return nullptr;
        GroebnerBasis& basis = record_of(self);
        // The operation gets the pending signal request so that a long run can stop, and returns
        // nullopt on success.
        if (std::optional<GroebnerFailure> failure = operation(basis, pending_signal_request())) {
            set_failure(*failure, basis);
            return nullptr;
        }
        Py_RETURN_NONE;
    });
}

// ---- Methods ----

PyObject* basis_compute(PyObject* self, PyObject*) {
    // Replaces the polynomials by the basis; a generator that is not a polynomial in the variables
    // fails here, not in the constructor.
    return change_basis(self, [](GroebnerBasis& basis, const StopRequest& stop) { return basis.compute(stop); });
}

PyObject* basis_reduce(PyObject* self, PyObject*) {
    // Works on whatever polynomials are held; only after compute does it give the reduced basis.
    return change_basis(self, [](GroebnerBasis& basis, const StopRequest& stop) { return basis.reduce(stop); });
}

PyObject* basis_get_basis(PyObject* self, PyObject*) {
    // A new list of the polynomials held now: the generators before compute, the basis after.
    return read_record<GroebnerBasis>(self, [](const GroebnerBasis& basis) {
        return new_list(basis.polynomials.size(),
                        [&](std::size_t i) { return wrap_expression(basis.polynomials[i]); });
    });
}

PyObject* basis_is_reduced(PyObject* self, PyObject*) {
    return read_record<GroebnerBasis>(self, [](const GroebnerBasis& basis) { return PyBool_FromLong(basis.is_reduced); });
}

PyObject* basis_contains(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kContains, args, nargs, kwnames);
        if (!bound) return nullptr;
        // poly is converted before the borrow is taken; the shared borrow lets readers overlap
        // while keeping compute and reduce out, and std::as_const picks the const contains.
        std::optional<Expression> poly = expression_argument((*bound)[0], "poly");
        if (!poly) return nullptr;
        SharedBorrow borrow(borrow_of(self));
        if (!borrow.held()) return nullptr;
        return PyBool_FromLong(std::as_const(record_of(self)).contains(*poly));
    });
}

// The table ends with the null entry that CPython needs as its end marker.
PyMethodDef basis_methods[] = {
    {"compute", basis_compute, METH_NOARGS,
     "compute($self)\n--\n\nCompute the Gröbner basis using Buchberger's algorithm\n\n"
     "Replaces the polynomials by the basis of the ideal they generate.  A\n"
     "generator that is not a polynomial over Q in the variables raises\n"
     "ValueError; running out of the pair budget raises RuntimeError."},
    {"get_basis", basis_get_basis, METH_NOARGS,
     "get_basis($self)\n--\n\nGet the basis polynomials\n\n"
     "The generators before compute, the basis after it."},
    {"contains", as_method(basis_contains), kFastKeywords,
     "contains($self, poly)\n--\n\nTest if a polynomial is in the ideal generated by this basis\n\n"
     "Reduces poly by the current polynomials (decisive once compute has run)."},
    {"reduce", basis_reduce, METH_NOARGS,
     "reduce($self)\n--\n\nReduce the Gröbner basis to minimal form\n\n"
     "Inter-reduces the polynomials: after compute, the reduced basis, each\n"
     "element keeping its leading coefficient."},
    {"is_reduced", basis_is_reduced, METH_NOARGS, "is_reduced($self)\n--\n\nCheck if the basis is reduced"},
    {nullptr, nullptr, 0, nullptr},
};

// Instances are made through basis_new and destroyed by record_object_dealloc for the
// GroebnerBasis record.
PyType_Slot basis_slots[] = {
    {Py_tp_doc, const_cast<char*>("PyGroebnerBasis(polynomials, variables, ordering)\n--\n\n"
                                  "Gröbner basis of the ideal that the polynomials generate over Q\n\n"
                                  "polynomials is a sequence of PyExpression, variables a sequence of names\n"
                                  "and ordering \"lex\", \"grlex\" or \"grevlex\" (another raises ValueError).\n"
                                  "compute() replaces the polynomials by the basis, and raises ValueError for\n"
                                  "a generator that is not a polynomial over Q in the variables:\n"
                                  "    >>> generators = [parse(\"x^2 + y\"), parse(\"x*y - 1\")]\n"
                                  "    >>> basis = PyGroebnerBasis(generators, [\"x\", \"y\"], \"lex\")\n"
                                  "    >>> basis.compute()\n"
                                  "    >>> basis.get_basis()\n"
                                  "    [PyExpression(x + y^2), PyExpression(-1 * y^3 + -1)]")},
    {Py_tp_new, reinterpret_cast<void*>(basis_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<GroebnerBasis>)},
    {Py_tp_methods, basis_methods},
    {0, nullptr},
};

// The basic size is the whole RecordObject, with no variable part; the immutable-type flag stops
// Python code from setting attributes on the type.
PyType_Spec basis_spec = {
    "builtins.PyGroebnerBasis",
    sizeof(BasisObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    basis_slots,
};

ClassCell basis_cell(basis_spec);

}  // namespace

PyTypeObject* groebner_basis_class() { return basis_cell.get(); }

}  // namespace zentrope::py
