// Equality and hashing of PyExpression.  Both are defined on the structural
// text, so they agree with each other and are the same in every process.

#include <string>

#include "core/expression/structural_text.hpp"
#include "core/guard/refusal.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "expression/siphash.hpp"
#include "kit/comparison.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// Compares the texts without rendering them (structure hashes, then the
// trees).
bool structurally_equal(const Expression& a, const Expression& b) {
    if (a.identity() == b.identity()) return true;
    return same_structural_text(a, b);
}

PyObject* equal(PyObject* a, PyObject* b) {
    if (!is_expression(a) || !is_expression(b)) Py_RETURN_NOTIMPLEMENTED;
    BorrowedExpression left(a);
    if (!left.held()) return nullptr;
    BorrowedExpression right(b);
    if (!right.held()) return nullptr;
    return PyBool_FromLong(structurally_equal(*left, *right));
}

}  // namespace

PyObject* expression_richcompare(PyObject* self, PyObject* other, int op) {
    return guarded([&]() -> PyObject* {
        switch (op) {
            case Py_EQ: return equal(self, other);
            case Py_NE: return negated_equality(self, other);
            default: Py_RETURN_NOTIMPLEMENTED;  // expressions have no order
        }
    });
}

namespace {

// SipHash-1-3 with both keys 0 over the structural text and one byte 0xFF,
// the text hashed piece by piece as it is written and none of it kept.  So
// memory does not bound it, but time does: a small graph of shared subtrees
// can stand for hundreds of gigabytes of text, which is refused, naming its
// size, once it is known to be longer than can be written in about a
// second.  Kept out of line, so that the cached case below stays a few
// instructions.
[[gnu::noinline]] Py_hash_t first_hash(PyExpressionObject* object) {
    return guarded(Py_hash_t{-1}, [&]() -> Py_hash_t {
        SipHash13 digest(0, 0);
        stream_measured_structural_text(
            object->expression, [&](std::string_view piece) { digest.update(piece); },
            [](std::uint64_t size) {
                ensure_time_for_text("hash", "the structural text, streamed into the hash and not held",
                                     static_cast<double>(size));
            });
        digest.update("\xFF");
        auto hash = static_cast<Py_hash_t>(digest.finish());
        object->cached_hash = hash == -1 ? -2 : hash;  // -1 signals an error to the interpreter
        return object->cached_hash;
    });
}

}  // namespace

Py_hash_t expression_hash(PyObject* self) {
    auto* object = reinterpret_cast<PyExpressionObject*>(self);
    if (object->cached_hash != -1) return object->cached_hash;
    return first_hash(object);
}

}  // namespace zentrope::py
