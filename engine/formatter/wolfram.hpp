#pragma once
// Wolfram-language text: head-and-brackets form on one line ("Plus[x, y]",
// "Sin[x]"), what to_wolfram returns.  Function heads come from the function
// registry ("sin" → "Sin"); a name without a head there is written as it is.
// Logarithms mean what they mean in the Wolfram language: "ln"(x) is
// Log[x], the base-10 "log"(x) is Log[10, x] and "log"(x, b) is Log[b, x].
// Matrices are lists of rows ("{{1, 2}, {3, 4}}"), intervals Interval[{a, b}].
// What the parser has a form for reads back as the same expression: numbers
// (fractions as Times[1, Power[2, -1]], whole floats as "3.0"), sums,
// products, powers, calls and their logarithms, complex values
// (Complex[a, b]), sets and the constants.

#include <cstdint>
#include <string>

#include "core/expression/expression_fwd.hpp"
#include "formatter/formatting_error.hpp"

namespace zentrope {

// No option changes the output; the record is passed down unchanged.
struct WolframContext {};

// `e` rendered as the node at `depth` below the root of a larger rendering.
FormatResult to_wolfram_with_depth(const Expression& e, const WolframContext& context, std::uint64_t depth);
// `e` as a root, with the default options.
FormatResult to_wolfram(const Expression& e);

}  // namespace zentrope
