#pragma once
// The structural text: a one-line rendering that names every variant, record
// and field.  It is a key (like-term grouping, the last rule of canonical
// order, Python hashing and equality), so its format is fixed to the byte.

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/expression/expression_fwd.hpp"

namespace zentrope {

// Appends the structural text of `e` to `out`.  Iterative: any depth.
void append_structural_text(std::string& out, const Expression& e);
std::string structural_text(const Expression& e);
// Hands the structural text of `e` to `reader` in order, a few kilobytes at
// a time, so that a reader such as a hash never holds the whole text.
void stream_structural_text(const Expression& e, const std::function<void(std::string_view)>& reader);

// stream_structural_text for a reader that keeps or reads the whole text
// (a hash, a copy): the text of a small graph of shared subtrees can be far
// longer than memory or time allows.  Once the text read passes
// kMeasuredStructuralTextFrom bytes, its whole length is measured
// (least_structural_text_size) and handed to `check`, which may throw to
// stop the writing.  Ordinary texts end before they are measured.
inline constexpr std::uint64_t kMeasuredStructuralTextFrom = std::uint64_t{64} << 20;
void stream_measured_structural_text(const Expression& e, const std::function<void(std::string_view)>& reader,
                                     const std::function<void(std::uint64_t)>& check);

// The length of the structural text of `e`, found without writing it, in
// time linear in the graph (a shared subtree is measured once, and counted
// in each place it holds): exact, but for the digits of big integers and
// fractions, of which it counts the fewest their bits allow.
std::uint64_t least_structural_text_size(const Expression& e);

// The byte order of the structural texts of `a` and `b`, found without
// rendering them: the texts are compared node by node, as far as they agree.
// Iterative: any depth.
std::weak_ordering compare_structural_texts(const Expression& a, const Expression& b);

std::string structural_text(const Number& n);
std::string structural_text(const Symbol& s);
std::string structural_text(const Matrix& m);

// Pieces that other renderings reuse.
void append_float_text(std::string& out, double value);
// Writes "NaN", "inf" or "-inf" and returns true for a value that is not
// finite; writes nothing and returns false otherwise.
bool append_non_finite(std::string& out, double value);
void append_quoted_text(std::string& out, std::string_view text);
std::string_view constant_name(MathConstant c);
std::string_view relation_type_name(RelationType t);
std::string_view limit_direction_name(LimitDirection d);
std::string_view symbol_type_name(SymbolType t);

}  // namespace zentrope
