#pragma once
// Reading an expression at a point: the point put in place of the variable,
// the way Taylor series and limits do it.  Sums, products and powers are
// rebuilt through their simplifiers; other kinds of node than those and calls
// are copied without being searched (a variable inside a set or a calculus
// node is not replaced).

#include "core/expression/expression.hpp"

namespace zentrope {

struct PointSubstitution {
    // Calls are simplified, so evaluated where the function library has a
    // value; otherwise they are rebuilt with their new arguments as they are.
    bool simplify_calls;
    // A product in which a zero meets a pole (or anything singular, such as
    // ln(0) or sin(0^-1)) is kept as built, so that the indeterminate form
    // 0·0^-1 stays visible instead of collapsing to 0.
    bool keep_zero_times_pole;
};

Expression substitute_point(const Expression& e, const Symbol& x, const Expression& a, PointSubstitution how);

}  // namespace zentrope
