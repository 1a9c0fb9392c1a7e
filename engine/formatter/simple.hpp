#pragma once
// Simple text: one line of infix notation, what Python's str() shows.  It
// reads back through the parser as the same expression: parentheses appear
// where precedence needs them ("(1 + x)^2", "x^(1/2)", "x - (a + b)") and
// nowhere else.  Every kind of node has a text: sets "{1, 2}", complex values
// "1 + 2*i", matrices "[[1, 2], [3, 4]]", intervals "[0, 1)" and calculus
// nodes as the calls that name them ("integrate(exp(x^2), x)").  Where the
// parser has no form for a kind (complex values, matrices, calculus nodes,
// piecewise values), the text is for reading, not for parsing back.

#include <cstdint>
#include <optional>
#include <string>

#include "core/expression/expression_fwd.hpp"
#include "formatter/formatting_error.hpp"

namespace zentrope {

struct SimpleContext {
    // Digits after the point for floats; absent: the shortest round-trip form.
    std::optional<std::uint16_t> float_precision;
    // "×" for products and "≤", "≠", ... for relations instead of ASCII.
    bool use_unicode = false;
};

// `e` rendered as the node at `depth` below the root of a larger rendering.
FormatResult to_simple_with_depth(const Expression& e, const SimpleContext& context, std::uint64_t depth);
// `e` as a root, with the default options.
FormatResult to_simple(const Expression& e);

}  // namespace zentrope
