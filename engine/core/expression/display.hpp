#pragma once
// The plain display: the short text of an expression inside a sentence (the
// messages of MathError, the titles and descriptions of explanation steps).
// Numbers read as people write them ("5", "2.5", "1/2", "-3"), constants by
// name ("Pi"), relations with their Unicode signs, calculus nodes as the
// calls that name them ("integrate(exp(x^2), x)"), intervals and piecewise
// values as the simple text writes them; parentheses appear only where the
// grouping would otherwise read differently.  A matrix with more entries
// than the formatters write shows its structural text.  It has no depth or
// size limit and never fails: the walk keeps its own stack.

#include <string>
#include <string_view>

#include "core/expression/expression_fwd.hpp"

namespace zentrope {

std::string fmt_display(const Expression& e);
void append_display(std::string& out, const Expression& e);

// A number as every human-readable rendering writes it: decimal integers, a
// fraction as "numerator/denominator" with the sign on the numerator (just the
// numerator over 1), and a float by `append_positional_float`.
void append_display_number(std::string& out, const Number& n);

// The shortest decimal that reads back as the same double, always positional
// and without a fractional part when whole: "3", "0.5", "0.0000001",
// "100000000000000000000", "-0"; "NaN", "inf" and "-inf" for the rest.
void append_positional_float(std::string& out, double value);

// The Unicode sign of a relation ("=", "≠", "≤", ...).
std::string_view relation_unicode_symbol(RelationType type);

}  // namespace zentrope
