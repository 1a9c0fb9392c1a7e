#pragma once
// The real and imaginary parts of an expression, read off its form.
//
// Every scalar symbol stands for a real number here: the variable of a
// limit and its parameters, and the symbols of a value whose complex
// argument is asked for (the complex methods take every expression but i
// for real).  Numbers, π, e and the other real constants are real, i is the
// imaginary unit; sums and products combine parts, integer powers of i
// cycle, and a call is real where its function is real for real arguments
// (sin, exp, atan, abs, ...).  A square root, a logarithm or a non-integer
// power is real only where its argument is real and positive, which only
// the caller can tell (next to a point, or for large values of the
// variable).  Anything else (an unknown function, a root of what may be
// negative, a complex power) has no parts this reading can give.

#include <functional>
#include <optional>

#include "core/expression/expression.hpp"
#include "core/expression/shared_nodes.hpp"

namespace zentrope {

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

// Whether e is real by this reading: it has parts, and its imaginary part is
// Integer 0.
bool is_real_by_form(const Expression& e, const PositiveTest& positive);

// Whether i occurs in `e` (the constant, or a complex value), through sums,
// products, powers and call arguments.
bool holds_imaginary_unit(const Expression& e);

}  // namespace zentrope
