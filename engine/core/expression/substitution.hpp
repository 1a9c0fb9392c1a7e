#pragma once
// Putting values in place of symbols.
//
// Symbols are matched by name alone (a matrix-typed x is replaced like the
// scalar x), and all replacements happen at once: a value put in place is not
// searched again, so {x: y, y: x} swaps the two.  Sums, products and powers
// are rebuilt through their simplifiers; every other node keeps its form.

#include <functional>
#include <string>
#include <unordered_map>

#include "core/expression/expression.hpp"

namespace zentrope {

// Symbol name -> value.  Searchable by std::string_view.
using SubstitutionMap = std::unordered_map<std::string, Expression, TextHash, std::equal_to<>>;

// `e` with every symbol named in `values` replaced by its value.  The bound
// variable of a calculus node is never replaced (only its occurrences in the
// body are), and matrix entries are left alone.  Never fails; a tree too deep
// for the stack throws DepthLimitExceeded.
Expression substitute(const Expression& e, const SubstitutionMap& values);

}  // namespace zentrope
