#pragma once
// The structural text: a one-line rendering that names every variant, record
// and field.  It is a key (like-term grouping, the last rule of canonical
// order, Python hashing and equality), so its format is fixed to the byte.

#include <compare>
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
