#include "calculus/limits/next_to_point.hpp"

#include "calculus/derivatives/derivative.hpp"
#include "calculus/limits/limit.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope::limits {
namespace {

Expression negated(const Expression& e) { return Expression::mul({Expression::integer(-1), e}); }

Expression minus_i_pi() {
    return Expression::mul(
        {Expression::integer(-1), Expression::constant(MathConstant::I), Expression::constant(MathConstant::Pi)});
}

SideSign side_of(int sign) { return sign > 0 ? SideSign::Positive : SideSign::Negative; }

using Cut = BranchCutApproach;

// u split into its terms that depend on v and those that do not.
struct Split {
    Expression varying;
    Expression constant;
};

template <typename Depends>
Split split_by_variable(const Expression& u, Depends&& depends) {
    if (!u.is_add()) return {u, Expression::integer(0)};
    ExprList varying;
    ExprList constant;
    for (const Expression& term : u.operands()) (depends(term) ? varying : constant).push_back(term);
    auto sum = [](ExprList terms) {
        if (terms.empty()) return Expression::integer(0);
        if (terms.size() == 1) return terms.front();
        return Expression::add(std::move(terms));
    };
    return {sum(std::move(varying)), sum(std::move(constant))};
}

// Where u goes relative to the negative real axis, once its varying part
// is known not to be real along the way: its finite limit `value` and, on
// the cut, the sign of its imaginary part close to the limit point
// (`side_sign`, read next to a point or for large values) decide.  The
// parts of values are read with `value_parts`, their signs with
// `value_sign` (sign_of, or the ValueSigns of the call).
template <typename ValueSignOf, typename SideSignOf>
Cut cut_by_value(const Split& split, const std::optional<ComplexParts>& varying, const Expression& value,
                 ComplexPartsReader& value_parts, ValueSignOf&& value_sign, SideSignOf&& side_sign) {
    std::optional<ComplexParts> at = value_parts.of(value);
    if (!at) return Cut::Undecided;
    std::optional<int> im = value_sign(at->imaginary);
    if (!im) return Cut::Undecided;
    if (*im != 0) return Cut::Continuous;
    std::optional<int> re = value_sign(at->real);
    if (re && *re >= 0) return Cut::Continuous;
    // On the cut (or perhaps): the side of the imaginary part decides.
    std::optional<ComplexParts> constant = value_parts.of(split.constant);
    if (!varying || !constant) return Cut::Undecided;
    Expression imaginary = simplify_addition({constant->imaginary, varying->imaginary}).simplify();
    switch (side_sign(imaginary)) {
        case SideSign::Positive: return Cut::Continuous;
        case SideSign::Negative: return re && *re < 0 ? Cut::FromBelow : Cut::Undecided;
        default: return Cut::Undecided;
    }
}

// The function as it is next to a point of its cut approached from
// below, where -u tends to a positive number: the continuation of the
// principal branch from the lower half-plane.
std::optional<Expression> from_below(const Expression& node, const Expression& u, CutFunction function) {
    switch (function) {
        case CutFunction::Sqrt:
            return Expression::mul({Expression::integer(-1), Expression::constant(MathConstant::I),
                                    Expression::function("sqrt", {negated(u)})});
        case CutFunction::Logarithm:
            return Expression::add({Expression::function(node.function_name(), {negated(u)}), minus_i_pi()});
        case CutFunction::Power: {
            const Expression& p = node.exponent();
            return Expression::mul({Expression::pow(negated(u), p),
                                    Expression::function("exp", {Expression::mul({minus_i_pi(), p})})});
        }
        case CutFunction::Other: return std::nullopt;
    }
    return std::nullopt;
}

SideSign times(SideSign p, SideSign q) {
    if (p == SideSign::Changes && q == SideSign::Changes) return SideSign::Unknown;  // which side is which?
    if (p == SideSign::Changes || q == SideSign::Changes) return SideSign::Changes;
    return p == q ? SideSign::Positive : SideSign::Negative;
}

}  // namespace

Continuation::Continuation(const Symbol& v, const Expression& a)
    : v_(v),
      a_(a),
      depends_(v),
      parts_([this](const Expression& g) { return positive(g); }),
      value_parts_([this](const Expression& value) { return value_signs_.positive(value); }),
      substituted_(v, a, kPointSubstitution),
      vanishing_(v, a) {}

// Inlined where the walk recurses (continued, of_parts, remembered): one
// frame per level keeps deep trees reaching as deep as before the memo.
[[gnu::always_inline]] inline NextToPoint Continuation::remembered(const Expression& e) {
    if (!e.is_add() && !e.is_mul() && !e.is_pow() && !e.is_function()) return continued(e);
    if (const NextToPoint* known = continued_.find(e)) return *known;
    NextToPoint result = continued(e);
    continued_.remember(e, result);
    return result;
}

NextToPoint Continuation::of(const Expression& e) { return remembered(e); }

SideSign Continuation::sign_of_real(const Expression& g, Sides sides) {
    check_stack_depth();
    const unsigned level = static_cast<unsigned>(sides);
    if (const SideSign* known = signs_.find(g, level)) return *known;
    std::optional<SideSign> by_form = sign_by_form(g, sides);
    return signs_.remember(g, by_form ? *by_form : sign_from_derivatives(g, sides), level);
}

// The sign next to the point from the value there and, where that is 0,
// from the first derivative that is not.
SideSign Continuation::sign_from_derivatives(const Expression& g, Sides sides) {
    NextToPoint near = of(g);
    if (near.holds_jump()) return SideSign::Unknown;
    const Expression& h = near.expression;
    std::optional<Expression> value = value_at(h);
    if (!value) return SideSign::Unknown;
    switch (vanishes(h, *value)) {
        case Vanishing::Maybe: return SideSign::Unknown;
        case Vanishing::No: {
            std::optional<int> s = value_signs_.of(*value);
            if (!s || *s == 0) return SideSign::Unknown;
            return side_of(*s);
        }
        case Vanishing::Yes: break;
    }
    DerivativeSequence derivatives(h, v_);
    for (unsigned m = 1; m <= kMaxLhopitalDepth; ++m) {
        if (!derivatives.advance() || derivatives.reached_zero()) return SideSign::Unknown;
        std::optional<Expression> dm = value_at(derivatives.current());
        if (!dm) return SideSign::Unknown;
        Vanishing zero = vanishes(derivatives.current(), *dm);
        if (zero == Vanishing::Yes) continue;
        std::optional<int> s = value_signs_.of(*dm);
        if (zero == Vanishing::Maybe || !s || *s == 0) return SideSign::Unknown;
        if (sides == Sides::Both && m % 2 == 1) return SideSign::Changes;
        return side_of(*s);
    }
    return SideSign::Unknown;
}

// The sign some forms show next to the point whatever their derivatives:
// exp of a real argument is positive, and so are abs(u) and u^k for an even
// k where u has no zero next to the point (u keeps a sign, or changes it
// only at the point); a product goes by the signs of its factors.
std::optional<SideSign> Continuation::sign_by_form(const Expression& g, Sides sides) {
    if (!depends(g)) {
        std::optional<int> s = value_signs_.of(g);
        if (!s || *s == 0) return std::nullopt;
        return side_of(*s);
    }
    if (is_call(g, FunctionId::Exp) && g.function_args().size() == 1 && is_real(g.function_args().front()))
        return SideSign::Positive;
    const bool absolute = is_call(g, FunctionId::Abs) && g.function_args().size() == 1;
    const bool power = g.is_pow() && g.exponent().is_number() && g.exponent().as_number().is_integer();
    if (absolute || power) {
        const Expression& u = absolute ? g.function_args().front() : g.base();
        if (!is_real(u)) return std::nullopt;
        SideSign side = sign_of_real(u, sides);
        if (side == SideSign::Unknown) return std::nullopt;
        if (absolute || g.exponent().as_number().as_integer() % 2 == 0) return SideSign::Positive;
        return side;
    }
    if (g.is_mul()) {
        SideSign product = SideSign::Positive;
        for (const Expression& factor : g.operands()) {
            std::optional<SideSign> s = sign_by_form(factor, sides);
            if (!s) s = sign_of_real(factor, sides);
            if (*s == SideSign::Unknown) return std::nullopt;
            product = times(product, *s);
            if (product == SideSign::Unknown) return std::nullopt;
        }
        return product;
    }
    return std::nullopt;
}

bool Continuation::positive(const Expression& g) {
    if (const bool* known = positive_.find(g)) return *known;
    NextToPoint near = of(g);
    bool positive = false;
    if (!near.holds_jump()) {
        std::optional<Expression> value = value_at(near.expression);
        std::optional<int> s = value ? value_signs_.of(*value) : std::nullopt;
        positive = s && *s > 0;
    }
    return positive_.remember(g, positive);
}

Expression Continuation::substituted(const Expression& e) { return substituted_(e); }

struct Continuation::Parts {
    ExprList list;
    bool changed = false;
    bool jump = false;
};

NextToPoint Continuation::continued(const Expression& e) {
    check_stack_depth();
    if (!depends(e)) return {e};
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: {
            Parts parts = of_parts(e.operands());
            if (!parts.changed) return {e, false, parts.jump};
            Expression rebuilt =
                e.is_add() ? Expression::add(std::move(parts.list)) : Expression::mul(std::move(parts.list));
            return {rebuilt, true, parts.jump};
        }
        case ExprKind::Pow: {
            Parts parts = of_parts({e.base(), e.exponent()});
            Expression rebuilt = parts.changed ? Expression::pow(parts.list[0], parts.list[1]) : e;
            if (parts.jump) return {rebuilt, parts.changed, true};
            if (!rebuilt.is_pow()) return {rebuilt, parts.changed};
            const Expression& k = rebuilt.exponent();
            if (k.is_number() && k.as_number().is_integer()) return {rebuilt, parts.changed};
            return of_branch(rebuilt, rebuilt.base(), CutFunction::Power, parts.changed);
        }
        case ExprKind::Function: {
            Parts parts = of_parts(e.function_args());
            Expression rebuilt = parts.changed ? Expression::function(e.function_name(), std::move(parts.list)) : e;
            if (parts.jump) return {rebuilt, parts.changed, true};
            return of_call(rebuilt, parts.changed);
        }
        default: return {e};
    }
}

[[gnu::always_inline]] inline Continuation::Parts Continuation::of_parts(const ExprList& operands) {
    Parts parts;
    for (const Expression& operand : operands) {
        NextToPoint r = remembered(operand);
        parts.changed = parts.changed || r.changed;
        parts.jump = parts.jump || r.holds_jump();
        parts.list.push_back(std::move(r.expression));
    }
    return parts;
}

std::optional<Expression> Continuation::value_at(const Expression& e) {
    if (const std::optional<Expression>* known = values_.find(e)) return *known;
    Expression value = substituted(e);
    std::optional<Expression> finite;
    if (value_test_.is_value(value) && !is_infinite(value) && !depends(value)) finite = value;
    return values_.remember(e, std::move(finite));
}

NextToPoint Continuation::of_call(const Expression& call, bool changed) {
    const FunctionId f = call.function_id();
    const ExprList& args = call.function_args();
    if (args.size() == 1) {
        switch (f) {
            case FunctionId::Sign: return of_sign(call, changed);
            case FunctionId::Floor:
            case FunctionId::Ceil:
            case FunctionId::Round: {
                std::optional<Expression> u0 = value_at(args.front());
                const bool jumps = !u0 || !is_real(args.front()) || may_be_jump_point(f, *u0);
                return {call, changed, false, jumps};
            }
            case FunctionId::Sqrt: return of_branch(call, args.front(), CutFunction::Sqrt, changed);
            case FunctionId::Ln:
            case FunctionId::Log: return of_branch(call, args.front(), CutFunction::Logarithm, changed);
            case FunctionId::Log10: return of_branch(call, args.front(), CutFunction::Other, changed);
            default: return {call, changed};
        }
    }
    if (f == FunctionId::Log && !args.empty()) return of_branch(call, args.front(), CutFunction::Other, changed);
    return {call, changed};
}

// sign(u): 1 or -1 where u vanishes at the point but keeps a sign next to
// it; a jump where it changes sign there or its side is not known.
NextToPoint Continuation::of_sign(const Expression& call, bool changed) {
    const Expression& u = call.function_args().front();
    std::optional<Expression> u0 = value_at(u);
    if (!u0) return {call, changed, false, true};
    switch (vanishes(u, *u0)) {
        case Vanishing::No: return {call, changed};
        case Vanishing::Maybe: return {call, changed, false, true};
        case Vanishing::Yes: break;
    }
    if (!is_real(u)) return {call, changed, false, true};
    switch (sign_of_real(u, Sides::Both)) {
        case SideSign::Positive: return {Expression::integer(1), true};
        case SideSign::Negative: return {Expression::integer(-1), true};
        default: return {call, changed, false, true};
    }
}

NextToPoint Continuation::of_branch(const Expression& node, const Expression& u, CutFunction function,
                                    bool changed) {
    switch (cut_at_point(u)) {
        case Cut::Continuous: return {node, changed};
        case Cut::Undecided: return {node, changed, false, true};
        case Cut::FromBelow: break;
    }
    std::optional<Expression> below = from_below(node, u, function);
    if (!below) return {node, changed, false, true};
    return {*below, true};
}

// Where u goes relative to the negative real axis.  Real next to the point
// (or with a constant imaginary part) it moves along a line the principal
// branch is continuous on; otherwise its value and the sign of its imaginary
// part next to the point decide.
BranchCutApproach Continuation::cut_at_point(const Expression& u) {
    Split split = split_by_variable(u, [this](const Expression& e) { return depends(e); });
    std::optional<ComplexParts> varying = parts_.of(split.varying);
    if (varying && varying->imaginary.is_exact_zero()) return Cut::Continuous;
    std::optional<Expression> u0 = value_at(u);
    if (!u0) return Cut::Undecided;
    return cut_by_value(
        split, varying, *u0, value_parts_, [this](const Expression& value) { return value_signs_.of(value); },
        [this](const Expression& g) { return sign_of_real(g, Sides::Both); });
}

SideSign sign_next_to_point(const Expression& g, const Symbol& v, const Expression& a, Sides sides) {
    return Continuation(v, a).sign_of_real(g, sides);
}

SideSign sign_for_large_values(const Expression& g, const Symbol& v) {
    Expression reciprocal = Expression::pow(Expression::symbol(v), Expression::integer(-1));
    Expression at_reciprocal = substitute(g, SubstitutionMap{{std::string(v.text()), reciprocal}});
    Expression h = distribute_integer_powers(at_reciprocal.simplify());
    return sign_next_to_point(h, v, Expression::integer(0), Sides::RightOnly);
}

bool positive_at_point(const Expression& g, const Symbol& v, const Expression& a) {
    return Continuation(v, a).positive(g);
}

NextToPoint next_to_point(const Expression& f, const Symbol& v, const Expression& a) {
    return Continuation(v, a).of(f);
}

BranchCutApproach branch_cut_approach_at_infinity(const Expression& u, const Expression& l, const Symbol& v,
                                                  ComplexPartsReader& parts, ComplexPartsReader& value_parts,
                                                  const std::function<bool(const Expression&)>& depends) {
    Split split = split_by_variable(u, depends);
    std::optional<ComplexParts> varying = parts.of(split.varying);
    if (varying && varying->imaginary.is_exact_zero()) return Cut::Continuous;
    if (is_infinite(l)) return sign_of_infinity(l) > 0 ? Cut::Continuous : Cut::Undecided;
    return cut_by_value(
        split, varying, l, value_parts, [](const Expression& value) { return sign_of(value); },
        [&v](const Expression& g) { return sign_for_large_values(g, v); });
}

std::optional<Expression> value_from_below(const Expression& node) {
    std::optional<Expression> below;
    if (node.is_pow()) {
        below = from_below(node, node.base(), CutFunction::Power);
    } else if (node.is_function() && node.function_args().size() == 1) {
        switch (node.function_id()) {
            case FunctionId::Sqrt: below = from_below(node, node.function_args().front(), CutFunction::Sqrt); break;
            case FunctionId::Ln:
            case FunctionId::Log:
                below = from_below(node, node.function_args().front(), CutFunction::Logarithm);
                break;
            default: break;
        }
    }
    if (!below) return std::nullopt;
    return below->simplify();
}

}  // namespace zentrope::limits
