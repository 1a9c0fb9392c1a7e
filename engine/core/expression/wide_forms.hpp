#pragma once
// Numeric forms beyond the double range, and their values.
//
// Where a double on the way would overflow or underflow, the simplifier and
// the function library keep the unevaluated form: a product of numbers kept
// apart (0.1·10^400), a power (0.5^2000), a call (exp(800.0)).  Evaluation
// reads such a form as a wide real (wide_real.hpp), built from numbers,
// sums, products, powers and the calls exp, sinh, cosh, tanh, gamma, erfc,
// sqrt, ln and log10, and so passes through the overflow: the form's value
// is a double again wherever it lies inside the double range.

#include <optional>

#include "core/expression/expression.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/wide_real.hpp"

namespace zentrope {

struct WideForm {
    WideReal value;
    // A float or a function value takes part: the value is a numeric one,
    // not an exact number (2^(1/2) and 10^400 stay what they are).
    bool inexact = false;
    // A double on the way left the range: a part, or the value itself,
    // has no double.
    bool leaves_the_range = false;
};

// The readings of the sums, products, powers and calls an evaluation has
// met.  Evaluation reads the value of every node it makes, and each value
// holds the values below it: kept here, every value is read once, and an
// evaluation of a nested form costs its size rather than its size times
// the depth.
using WideFormMemo = NodeTable<std::optional<WideForm>>;

// The value of a numeric form; nothing for anything else (symbols,
// constants, other calls, a complex value, a tree too large to read).
std::optional<WideForm> wide_form(const Expression& e, WideFormMemo* memo = nullptr);

// The value of a numeric form that left the double range on the way, a
// float or a function value taking part; nothing otherwise (an exact form
// stays what it is).
std::optional<WideReal> value_through_the_range(const Expression& e, WideFormMemo* memo = nullptr);

// The exact value of a form made only of numbers through sums, products and
// powers to exact integer exponents, every float taken at its binary value
// (0.75·0.5^55 is 3·2^-57, 1e-300·1e-10 the exact product of the two
// doubles): the value that a sum of such forms rounds once.  `inexact` says
// whether a float takes part.  Nothing for anything else (symbols,
// constants, calls, fractional exponents, a float that is ±inf or NaN, 0 to
// a power that is not positive) and where the exact value would take more
// than about 2^17 bits (1.1^7000), which the wide reading approximates.
struct ExactForm {
    mpq_class value;
    bool inexact = false;
};
std::optional<ExactForm> exact_numbers_value(const Expression& e);

// A term made only of numbers, a float among them, that the simplifier
// leaves standing: a product of numbers kept apart (1e-200·1e-200), a float
// times a power of numbers (0.25·0.5^2), a power of a float.  A sum with a
// float part judges it by its value, as IEEE addition does.
bool is_float_numbers_term(const Expression& e);
// Its value; nothing for any other expression.
std::optional<WideReal> float_numbers_value(const Expression& e);

}  // namespace zentrope
