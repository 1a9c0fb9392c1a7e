// PolyZp arithmetic: the named methods, the operator slots and the module
// functions poly_gcd and poly_mul_fast.  Results carry the receiver's
// modulus; errors of the finite-field engine become ValueError with the
// error's text.

#include <optional>
#include <tuple>
#include <utility>

#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "polyzp/calls.hpp"
#include "polyzp/polyzp_methods.hpp"
#include "polyzp/py_polyzp.hpp"

namespace zentrope::py {
namespace {

// ---- Results as Python objects ----

PyObject* to_python(FiniteFieldPoly poly) { return wrap_polyzp(std::move(poly)); }

// PyTuple_SET_ITEM takes over the new reference, so nothing is released here; false means
// wrap_polyzp failed and left its exception set.
bool set_item(PyObject* tuple, Py_ssize_t i, FiniteFieldPoly poly) {
    PyObject* item = wrap_polyzp(std::move(poly));
    PyTuple_SET_ITEM(tuple, i, item);  // a missing item is left NULL, which the tuple tolerates
    return item != nullptr;
}

// Fills one tuple slot per element, left to right. Because `ok && ...` short-circuits, the first
// failed wrap stops the rest: with three elements, a failure at index 1 leaves index 2 unwrapped.
// The OwnedRef then releases the partly filled tuple; on success release() hands it to the caller.
template <typename... Polys>
PyObject* to_python(std::tuple<Polys...> polys) {
    OwnedRef tuple = OwnedRef::steal(PyTuple_New(sizeof...(Polys)));
    if (!tuple) return nullptr;
    Py_ssize_t i = 0;
    bool ok = true;
    std::apply([&](auto&... poly) { ((ok = ok && set_item(tuple.get(), i++, std::move(poly))), ...); }, polys);
    return ok ? tuple.release() : nullptr;
}

// A pair becomes a two-element tuple so it takes the same path and reaches Python as a 2-tuple.
PyObject* to_python(std::pair<FiniteFieldPoly, FiniteFieldPoly> polys) {
    return to_python(std::tuple<FiniteFieldPoly, FiniteFieldPoly>(std::move(polys)));
}

// FieldResult holds either the value or a FiniteFieldError, told apart with get_if; a present
// value is moved out and dispatched on its type, so a polynomial becomes one PolyZp and a tuple or
// pair a Python tuple.
template <typename T>
PyObject* to_python(FieldResult<T> result) {
    if (auto* error = std::get_if<FiniteFieldError>(&result)) {
        PyErr_SetString(PyExc_ValueError, error->fmt().c_str());
        return nullptr;
    }
    return to_python(std::get<T>(std::move(result)));
}

// ---- Calling conventions ----

// Two PolyZp operands borrowed shared for `operation`.
template <typename Operation>
PyObject* with_both(PyObject* a, PyObject* b, Operation&& operation) {
    // Both guards live until to_python returns, so the operands stay borrowed through the
    // operation and the conversion. The same object passed twice, as in p + p, is borrowed shared
    // twice.
    BorrowedPoly left(a);
    if (!left.held()) return nullptr;
    BorrowedPoly right(b);
    if (!right.held()) return nullptr;
    return to_python(operation(*left, *right));
}

// A method taking one other PolyZp, or a module function taking two.
template <std::size_t N, typename Operation>
PyObject* binary_call(const Parameters<N>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, Operation&& operation) {
    // Every bound argument is checked as a PolyZp before anything is borrowed, and the TypeError
    // names the failing parameter. With N == 1 the receiver is the left operand: a.gcd(b) uses
    // self and bound[0]. With N == 2, poly_gcd(a, b) uses bound[0] and bound[1], and self is
    // ignored.
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        for (std::size_t i = 0; i < N; ++i) {
            if (!check_instance((*bound)[i], polyzp_class(), parameters.names[i], "PolyZp")) return nullptr;
        }
        PyObject* left = N == 1 ? self : (*bound)[0];
        return with_both(left, (*bound)[N - 1], operation);
    });
}

// An operator slot: NotImplemented unless both operands are PolyZp.
template <typename Operation>
PyObject* binary_slot(PyObject* a, PyObject* b, Operation&& operation) {
    // Both sides are checked because Python may call the slot with the PolyZp on either side;
    // NotImplemented lets Python try the other operand's reflected method, and if none accepts, p
    // + 3 ends in TypeError.
    return guarded([&]() -> PyObject* {
        if (!is_polyzp(a) || !is_polyzp(b)) Py_RETURN_NOTIMPLEMENTED;
        return with_both(a, b, operation);
    });
}

// A method of the receiver alone, or with one unsigned 64-bit integer.
template <typename Operation>
PyObject* unary_call(PyObject* self, Operation&& operation) {
    return on_receiver(self, [&](const FiniteFieldPoly& poly) { return to_python(operation(poly)); });
}

template <typename Operation>
PyObject* integer_call(const Parameters<1>& parameters, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames, Operation&& operation) {
    // The integer is parsed as unsigned 64-bit by on_receiver_with_integer before the receiver is
    // borrowed.
    return on_receiver_with_integer(parameters, self, args, nargs, kwnames,
                                    [&](const FiniteFieldPoly& poly, std::uint64_t value) {
                                        return to_python(operation(poly, value));
                                    });
}

// ---- Operations ----

using Poly = FiniteFieldPoly;

// Operations shared by methods, slots and module functions; each returns what the FiniteFieldPoly
// member returns, and to_python picks the conversion from that type.
auto sum = [](const Poly& a, const Poly& b) { return a.add(b); };
auto difference = [](const Poly& a, const Poly& b) { return a.sub(b); };
auto schoolbook_product = [](const Poly& a, const Poly& b) { return a.mul(b); };
auto fast_product = [](const Poly& a, const Poly& b) { return a.mul_fast(b); };
auto division = [](const Poly& a, const Poly& b) { return a.div_rem(b); };
auto greatest_common_divisor = [](const Poly& a, const Poly& b) { return a.gcd(b); };
auto extended = [](const Poly& a, const Poly& b) { return a.extended_gcd(b); };

// One part of div_rem, for // and %.
template <std::size_t Part>
FieldResult<Poly> division_part(const Poly& a, const Poly& b) {
    // Runs the whole div_rem and keeps one part: Part 0 for // and Part 1 for %. An error passes
    // on unchanged; otherwise std::get<0> takes the successful alternative and std::get<Part> the
    // wanted element, so p // q and p % q each perform a full division.
    auto result = a.div_rem(b);
    if (auto* error = std::get_if<FiniteFieldError>(&result)) return std::move(*error);
    return std::get<Part>(std::get<0>(std::move(result)));
}

// The parameter name here is the one check_instance reports when an argument is not a PolyZp.
constexpr Parameters<1> kAdd{"add", {"other"}};
constexpr Parameters<1> kSub{"sub", {"other"}};
constexpr Parameters<1> kMul{"mul", {"other"}};
constexpr Parameters<1> kMulFast{"mul_fast", {"other"}};
constexpr Parameters<1> kDivRem{"div_rem", {"divisor"}};
constexpr Parameters<1> kGcd{"gcd", {"other"}};
constexpr Parameters<1> kExtendedGcd{"extended_gcd", {"other"}};
// scale and shift take an unsigned 64-bit integer instead of a PolyZp.
constexpr Parameters<1> kScale{"scale", {"c"}};
constexpr Parameters<1> kShift{"shift", {"n"}};
// Module-function forms with both operands as arguments, which sends binary_call down its N == 2
// path.
constexpr Parameters<2> kPolyGcd{"poly_gcd", {"a", "b"}};
constexpr Parameters<2> kPolyMulFast{"poly_mul_fast", {"a", "b"}};

}  // namespace

PyObject* polyzp_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kAdd, self, args, nargs, kwnames, sum);
}
PyObject* polyzp_sub(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kSub, self, args, nargs, kwnames, difference);
}
PyObject* polyzp_mul(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kMul, self, args, nargs, kwnames, schoolbook_product);
}
PyObject* polyzp_mul_fast(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kMulFast, self, args, nargs, kwnames, fast_product);
}
PyObject* polyzp_div_rem(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kDivRem, self, args, nargs, kwnames, division);
}
PyObject* polyzp_gcd(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kGcd, self, args, nargs, kwnames, greatest_common_divisor);
}
PyObject* polyzp_extended_gcd(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kExtendedGcd, self, args, nargs, kwnames, extended);
}
PyObject* polyzp_make_monic(PyObject* self, PyObject*) {
    return unary_call(self, [](const Poly& p) { return p.make_monic(); });
}
PyObject* polyzp_neg(PyObject* self, PyObject*) {
    return unary_call(self, [](const Poly& p) { return p.neg(); });
}
PyObject* polyzp_scale(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // c is reduced modulo the receiver's modulus before scaling, so scale(10) on a modulus-7
    // polynomial scales by 3.
    return integer_call(kScale, self, args, nargs, kwnames,
                        [](const Poly& p, std::uint64_t c) { return p.scale(c % p.modulus); });
}
PyObject* polyzp_shift(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // n is passed on unreduced, unlike scale's c.
    return integer_call(kShift, self, args, nargs, kwnames, [](const Poly& p, std::uint64_t n) { return p.shift(n); });
}

PyObject* polyzp_slot_add(PyObject* a, PyObject* b) { return binary_slot(a, b, sum); }
PyObject* polyzp_slot_subtract(PyObject* a, PyObject* b) { return binary_slot(a, b, difference); }
// The * operator uses mul_fast, while the mul method uses the schoolbook product.
PyObject* polyzp_slot_multiply(PyObject* a, PyObject* b) { return binary_slot(a, b, fast_product); }
// Each of these operators runs a full division through division_part and keeps only its own half.
PyObject* polyzp_slot_floor_divide(PyObject* a, PyObject* b) { return binary_slot(a, b, division_part<0>); }
PyObject* polyzp_slot_remainder(PyObject* a, PyObject* b) { return binary_slot(a, b, division_part<1>); }
PyObject* polyzp_slot_negative(PyObject* self) {
    return unary_call(self, [](const Poly& p) { return p.neg(); });
}

// self is passed as nullptr; with two parameters binary_call never reads it.
PyObject* poly_gcd_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kPolyGcd, nullptr, args, nargs, kwnames, greatest_common_divisor);
}
PyObject* poly_mul_fast_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_call(kPolyMulFast, nullptr, args, nargs, kwnames, fast_product);
}

}  // namespace zentrope::py
