// Test and benchmark only: what one Buchberger run did (pairs, remainders,
// coefficient sizes), which no public method reports.

#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <chrono>
#include <string>
#include <utility>

#include "algebra/groebner/groebner_basis.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/interrupts.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

// Binds four arguments, by position or keyword, under these names and in this order.
constexpr Parameters<4> kStatistics{"_groebner_statistics", {"polynomials", "variables", "ordering", "seconds"}};

// Reads one item of the variables sequence as text and makes a Symbol of that name; returns
// nullopt when the item is not accepted as text.
std::optional<Symbol> variable_item(PyObject* item, const char* parameter) {
    std::optional<std::string_view> name = text_argument(item, parameter);
    if (!name) return std::nullopt;
    return Symbol::new_(*name);
}

// PyDict_SetItemString takes its own reference, so the OwnedRef releases ours either way; a failed
// PyLong creation or insert returns false with the exception set.
bool set_count(PyObject* dict, const char* key, std::size_t value) {
    OwnedRef number = OwnedRef::steal(PyLong_FromSize_t(value));
    return number && PyDict_SetItemString(dict, key, number.get()) == 0;
}

// _groebner_statistics(polynomials, variables, ordering, seconds) -> dict of
// counts, with "finished" false when the run was still going after
// `seconds` (0: no limit), so that a benchmark can show how far a long run
// got.  Raises when the run fails otherwise (a signal handler's exception,
// RuntimeError with the error's structural text).
PyObject* statistics(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kStatistics, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<ExprList> generators = expression_sequence_argument((*bound)[0], "polynomials");
        if (!generators) return nullptr;
        std::optional<std::vector<Symbol>> symbols = sequence_argument<Symbol>((*bound)[1], "variables", variable_item);
        if (!symbols) return nullptr;
        std::optional<std::string_view> name = text_argument((*bound)[2], "ordering");
        if (!name) return nullptr;
        std::optional<MonomialOrder> order = monomial_order_from_name(*name);
        if (!order) {
            set_error(PyExc_ValueError, "Unknown monomial ordering: " + std::string(*name));
            return nullptr;
        }
        std::optional<std::uint32_t> seconds = uint32_argument((*bound)[3], "seconds");
        if (!seconds) return nullptr;
        // With seconds = 5 the deadline is five seconds from now; with 0 it is computed but never
        // checked, since the test below needs seconds > 0.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
        bool out_of_time = false;
        // Called by the run to ask whether to stop; out_of_time holds what the latest check found
        // about the deadline, and when it has not passed, a pending signal handled by
        // PyErr_CheckSignals can still stop the run.
        StopRequest stop = [&] {
            out_of_time = *seconds > 0 && std::chrono::steady_clock::now() > deadline;
            return out_of_time || PyErr_CheckSignals() != 0;
        };
        BuchbergerStatistics counts;
        auto basis = efficient_buchberger(*generators, *symbols, *order, stop, &counts);
        // A failure that came from running out of time is not an error here: it falls through to
        // report the counts gathered so far with finished false.
        if (auto* failure = std::get_if<GroebnerFailure>(&basis); failure && !out_of_time) {
            // A stop caused by a signal leaves the handler's exception set, which is raised as it
            // is.
            if (PyErr_Occurred()) return nullptr;
            const auto* error = std::get_if<MathError>(failure);
            // A failure that is not a MathError is reported with a fixed text.
            set_error(PyExc_RuntimeError, error ? error->fmt_debug() : std::string("not a polynomial"));
            return nullptr;
        }
        OwnedRef dict = OwnedRef::steal(PyDict_New());
        if (!dict) return nullptr;
        // Each count goes in under its own key; the || chain stops at the first failed insert, and
        // the dict is then released by OwnedRef.
        if (PyDict_SetItemString(dict.get(), "finished", out_of_time ? Py_False : Py_True) != 0 ||
            !set_count(dict.get(), "pairs_taken", counts.pairs_taken) ||
            !set_count(dict.get(), "pairs_skipped", counts.pairs_skipped) ||
            !set_count(dict.get(), "zero_remainders", counts.zero_remainders) ||
            !set_count(dict.get(), "elements", counts.elements) ||
            !set_count(dict.get(), "reduction_steps", counts.reduction_steps) ||
            !set_count(dict.get(), "largest_coefficient_bits", counts.largest_coefficient_bits) ||
            !set_count(dict.get(), "exponent_bits", counts.exponent_bits)) {
            return nullptr;
        }
        return dict.release();
    });
}

PyMethodDef groebner_hooks[] = {
    {"_groebner_statistics", as_method(statistics), METH_FASTCALL | METH_KEYWORDS,
     "Test only: what one Buchberger run did, as a dict of counts."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool add_groebner_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, groebner_hooks) == 0; }

}  // namespace zentrope::py

#endif
