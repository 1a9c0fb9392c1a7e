#pragma once
// How large a tree is, by a walk that keeps its own stack (any depth).

#include <cstddef>

#include "core/expression/expression.hpp"

namespace zentrope {

// Whether e has more than `limit` nodes counted as a tree (a subtree held in
// several places counts each time, as a walk over it visits it), every kind
// of node entered.  Stops counting once past the limit.
bool tree_size_exceeds(const Expression& e, std::size_t limit);

}  // namespace zentrope
