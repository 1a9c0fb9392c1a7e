#pragma once
// How the simplifier avoids simplifying the same subtree over and over.
//
// The arithmetic rules simplify their operands "once more" at several steps,
// and a sum nested in a product nested in a sum ... is then simplified again
// at every level above it: exponential work for a Horner-form polynomial.
// A result that simplifying again would return unchanged is therefore marked
// with the node flag Expression::Canonical, and Expression::simplify returns
// a marked node as it is.  The mark is only set after checking: `settle`
// applies one more simplification step to the result (cheap, since its
// children are marked already) and marks it only when that step gives the
// identical tree back.  Results are thus exactly those of simplifying again;
// only the repeated work is gone.

#include "core/expression/expression.hpp"

namespace zentrope::detail {

// One simplification step on `e`: the rule of its variant, with its
// children simplified through Expression::simplify.  The result is not
// settled (settling it here would start the same step over again).
Expression simplify_step(const Expression& e);

// Returns `result`, marked Canonical when one more simplification step gives
// it back unchanged.
Expression settle(Expression result);

// The same tree as far as anything can observe: equal structural texts
// (a NaN matches a NaN, -0.0 differs from 0.0, rationals compare by
// numerator and denominator).
inline bool identical(const Expression& a, const Expression& b) { return same_structural_text(a, b); }

// Whether `e`'s variant always simplifies to it (a symbol, a constant, a
// number in its one form, a call without arguments).
bool stable_by_kind(const Expression& e);

// Whether `e` is known to simplify to itself without a step: it is marked
// canonical, or its variant always simplifies to itself.
inline bool is_known_canonical(const Expression& e) {
    return e.has_flag(Expression::Canonical) || stable_by_kind(e);
}

// A node that a step built as it is from parts it had just simplified (a
// power it keeps, a call it does not evaluate).  When every part is known
// canonical, another step would build the same node from the same parts, so
// the node is marked canonical without taking that step.
Expression kept_node(Expression node);

// The canonical product c·f1·f2·… that a nested sum term [c, [f1, f2, …]]
// marked GroupsAsItself simplifies to.
Expression flat_grouped_term(const Expression& nested);

// While one of these lives on a thread, the simplifier there neither reads
// nor sets the Canonical mark and so runs every step in full.  Tests use it
// to check that the shortcut never changes a result.
class FullSimplificationScope {
public:
    FullSimplificationScope();
    ~FullSimplificationScope();
    FullSimplificationScope(const FullSimplificationScope&) = delete;
    FullSimplificationScope& operator=(const FullSimplificationScope&) = delete;

private:
    bool previous_;
};

}  // namespace zentrope::detail
