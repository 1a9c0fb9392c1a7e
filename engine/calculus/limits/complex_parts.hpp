#pragma once
// The real and imaginary parts of an expression, read off its form.
//
// The variable of a limit is real, and so, for the limits, is every other
// scalar symbol: a parameter a is a real number, sin(a) and a^2 are real.
// Numbers, π, e and the other real constants are real, i is the imaginary
// unit; sums and products combine parts, integer powers of i cycle, and a
// call is real where its function is real for real arguments (sin, exp,
// atan, abs, ...).  A square root, a logarithm or a non-integer power is
// real only where its argument is real and positive, which only the caller
// can tell (next to a point, or for large values of the variable).
// Anything else (an unknown function, a root of what may be negative, a
// complex power) has no parts this reading can give.

#include <functional>
#include <optional>

#include "calculus/limits/node_memo.hpp"
#include "core/expression/expression.hpp"

namespace zentrope::limits {

struct ComplexParts {
    Expression real;
    Expression imaginary;  // simplified; Integer 0 when the expression is real
};

// Whether a real expression is positive where it matters to the caller.
using PositiveTest = std::function<bool(const Expression&)>;

std::optional<ComplexParts> complex_parts(const Expression& e, const PositiveTest& positive);

// The same reading for the parts of one expression, one after another, each
// node read once: for a limit call, whose test of positivity stays the same
// throughout.
class ComplexPartsReader {
public:
    explicit ComplexPartsReader(PositiveTest positive) : positive_(std::move(positive)) {}

    std::optional<ComplexParts> of(const Expression& e);
    // Whether e is real by this reading (as is_real_by_form).
    bool is_real(const Expression& e);

private:
    std::optional<ComplexParts> read(const Expression& e);
    std::optional<ComplexParts> of_power(const Expression& e);
    std::optional<ComplexParts> of_call(const Expression& e);

    PositiveTest positive_;
    NodeMemo<std::optional<ComplexParts>> known_;
};

// The parts of an expression whose roots and logarithms have arguments of
// known sign (a constant, or a value at a point): positive is sign_of > 0,
// the test positive_by_sign gives.
std::optional<ComplexParts> complex_parts_of_value(const Expression& e);
PositiveTest positive_by_sign();

// Whether e is real by this reading: it has parts, and its imaginary part is
// Integer 0.
bool is_real_by_form(const Expression& e, const PositiveTest& positive);

}  // namespace zentrope::limits
