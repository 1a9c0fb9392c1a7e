#pragma once
// What an expression is next to a point, as opposed to at it.
//
// Substitution gives the limit only where every part is continuous at the
// point.  Two kinds of part are not:
// - sign, floor, ceil and round at a jump (sign(x) at 0 is 0, its limit
//   from either side ±1);
// - a square root, logarithm or non-integer power whose argument tends to
//   a point of the negative real axis, their branch cut, from below: the
//   principal value belongs to the side above (sqrt(-4 - i·x^2) tends to
//   -2·i, not to sqrt(-4) = 2·i).
// Where the side is known, such a part is written as it is next to the
// point (sign(x^2) as 1, sqrt(u) as -i·sqrt(-u) below the cut, ln(u) as
// ln(-u) - i·π, u^p as (-u)^p·exp(-i·π·p)); where it is not, the part is a
// jump, and its value at the point is no limit.

#include <functional>

#include "calculus/limits/limit_values.hpp"
#include "calculus/limits/node_memo.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/substitution.hpp"
#include "evaluation/complex_parts.hpp"

namespace zentrope::limits {

// Whether to look at both sides of the point or only at the right one.
enum class Sides { Both, RightOnly };

// How the real expression g behaves next to the point a of v, from its
// value there and, where that is 0, the first derivative that is not:
// an even order (or any order on the right only) keeps its sign on both
// sides, an odd one changes sign.  Unknown where g or a derivative is no
// value at a, a sign cannot be told, or the fifth derivative still
// vanishes.
SideSign sign_next_to_point(const Expression& g, const Symbol& v, const Expression& a, Sides sides = Sides::Both);

// How g behaves for large values of v: as g(1/t) for t → 0 from the right.
SideSign sign_for_large_values(const Expression& g, const Symbol& v);

// Whether g is real and positive next to the point: positive at it, and
// continuous there (no part that may jump).
bool positive_at_point(const Expression& g, const Symbol& v, const Expression& a);

struct NextToPoint {
    Expression expression;  // equal to f next to the point (not at it)
    bool changed = false;   // expression is not f itself
    bool jump_inside = false;
    bool jump_at_root = false;  // f itself is a part that jumps
    bool holds_jump() const { return jump_inside || jump_at_root; }
};

NextToPoint next_to_point(const Expression& f, const Symbol& v, const Expression& a);

// How the argument of a square root, logarithm or non-integer power meets
// their branch cut, the negative real axis: not at all, along it or from
// above, where the principal value is continuous; from below; or in a way
// not known.
enum class BranchCutApproach { Continuous, FromBelow, Undecided };

// The same for an argument u tending to l for large values of v: u real
// (with a constant imaginary part at most) or l off the negative real axis
// is continuous; on it the sign of the imaginary part of u for large v
// decides.  `parts` reads the parts of u, its roots and logarithms positive
// where their limits are, `value_parts` those of l (positive_by_sign);
// `depends` tells which terms of u depend on v.
BranchCutApproach branch_cut_approach_at_infinity(const Expression& u, const Expression& l, const Symbol& v,
                                                  ComplexPartsReader& parts, ComplexPartsReader& value_parts,
                                                  const std::function<bool(const Expression&)>& depends);

// What sqrt(l), ln(l) or l^p (`node`, built of the limits) is as the limit
// from below the cut: -i·sqrt(-l), ln(-l) - i·π, (-l)^p·exp(-i·π·p),
// simplified; nothing for other functions.
std::optional<Expression> value_from_below(const Expression& node);

// Which function with a cut on the negative real axis a node is.
enum class CutFunction { Sqrt, Logarithm, Power, Other };

// The questions above for the parts of one expression at one point, each
// part answered once (see node_memo.hpp): the point limit asks them of every
// part at every level of the rules.  v and a must outlive it.
class Continuation {
public:
    Continuation(const Symbol& v, const Expression& a);
    Continuation(const Continuation&) = delete;
    Continuation& operator=(const Continuation&) = delete;

    NextToPoint of(const Expression& f);
    SideSign sign_of_real(const Expression& g, Sides sides);
    // positive_at_point.
    bool positive(const Expression& g);
    // Whether g is real by form (is_real_by_form), roots and logarithms
    // read with `positive`.
    bool is_real(const Expression& g) { return parts_.is_real(g); }
    bool depends(const Expression& e) { return depends_.of(e); }
    // is_value, for this call.
    ValueTest& value_test() { return value_test_; }
    // limit_substitute_point.
    Expression substituted(const Expression& e);
    // Whether e, whose value at the point is `value`, vanishes there
    // (PointVanishing).
    Vanishing vanishes(const Expression& e, const Expression& value) { return vanishing_(e, value); }

private:
    NextToPoint remembered(const Expression& e);
    NextToPoint continued(const Expression& e);
    struct Parts;
    Parts of_parts(const ExprList& operands);
    std::optional<SideSign> sign_by_form(const Expression& g, Sides sides);
    SideSign sign_from_derivatives(const Expression& g, Sides sides);
    // e at the point, when that is a finite value.
    std::optional<Expression> value_at(const Expression& e);
    NextToPoint of_call(const Expression& call, bool changed);
    NextToPoint of_sign(const Expression& call, bool changed);
    NextToPoint of_branch(const Expression& node, const Expression& u, CutFunction function, bool changed);
    BranchCutApproach cut_at_point(const Expression& u);

    const Symbol& v_;
    const Expression& a_;
    VariableDependence depends_;
    ValueTest value_test_;
    ValueSigns value_signs_;  // of values at the point
    ComplexPartsReader parts_;
    ComplexPartsReader value_parts_;  // of values at the point, their roots read with value_signs_
    NodeMemo<NextToPoint> continued_;
    NodeMemo<SideSign> signs_;  // at the level of the Sides asked for
    NodeMemo<bool> positive_;
    NodeMemo<std::optional<Expression>> values_;
    SymbolSubstitution substituted_;
    PointVanishing vanishing_;
};

}  // namespace zentrope::limits
