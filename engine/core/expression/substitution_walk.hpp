#pragma once
// The substitution walk itself, shared by substitution.cpp and
// symbol_substitution.cpp; other code calls the functions of
// substitution.hpp.  Each of the two files instantiates it for its own
// matches and memos: kept apart, their walks keep the small frames that let
// deep trees reach as deep as they do.

#include <utility>

#include "core/expression/shared_nodes.hpp"
#include "core/expression/substitution.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope::substitution_walk {

using Reach = SubstitutionOptions::Reach;

// The walk, for a `match` that gives the value to put in place of a node, or
// nullptr to go on into it.  `Memo` keeps what was made for a node: a
// SharedNodeMemo for one call, or a memo of every node for many calls.
template <typename Match, typename Memo = SharedNodeMemo<Expression>>
class Substitution {
public:
    Substitution(Match match, const SubstitutionOptions& how) : match_(std::move(match)), how_(how) {}

    // A shared node is rebuilt once and its result reused where it comes
    // again: substituting into a graph of shared subtrees costs time linear
    // in the graph, and the result shares as the input did.
    Expression operator()(const Expression& e) {
        if (is_leaf(e)) return rebuilt(e);
        if (const Expression* known = done_.find(e)) return *known;
        Expression result = rebuilt(e);
        done_.remember(e, result);
        return result;
    }

private:
    static bool is_leaf(const Expression& e) {
        return e.kind() == ExprKind::Number || e.kind() == ExprKind::Symbol || e.kind() == ExprKind::Constant;
    }

    Expression rebuilt(const Expression& e) {
        check_stack_depth();
        if (const Expression* value = match_(e)) return *value;
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant:
            case ExprKind::Matrix:
            case ExprKind::Symbol:
                return e;
            case ExprKind::Add: return rebuilt_canonical(e, all(e.operands()), Expression::add);
            case ExprKind::Mul: return product(e);
            case ExprKind::Pow: return power(e);
            case ExprKind::Function: return call(e);
            default: break;
        }
        if (how_.reach == Reach::Arithmetic) return e;
        switch (e.kind()) {
            case ExprKind::Set: {
                ExprList elements = all(e.operands());
                if (same_nodes(elements, e.operands())) return e;
                return Expression::make_set(std::move(elements));
            }
            case ExprKind::Complex: {
                const ComplexData& c = e.as_complex();
                return Expression::complex((*this)(c.real), (*this)(c.imag));
            }
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                return Expression::relation((*this)(r.left), (*this)(r.right), r.relation_type);
            }
            case ExprKind::Piecewise: return piecewise(e.as_piecewise());
            case ExprKind::Interval: {
                const IntervalData& i = e.as_interval();
                return Expression::interval((*this)(i.start), (*this)(i.end), i.start_inclusive, i.end_inclusive);
            }
            case ExprKind::Calculus: return calculus(e.as_calculus());
            case ExprKind::MethodCall: {
                const MethodCallData& m = e.as_method_call();
                return Expression::method_call((*this)(m.object), m.method_name, all(m.args));
            }
            default: break;
        }
        return e;
    }

    ExprList all(const ExprList& list) {
        ExprList out;
        out.reserve(list.size());
        for (const Expression& item : list) out.push_back((*this)(item));
        return out;
    }

    // Nothing below the node changed (the very same child nodes came back).
    static bool same_nodes(const ExprList& a, const ExprList& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].identity() != b[i].identity()) return false;
        return true;
    }

    // A node the simplifier produced gives itself back when its unchanged
    // operands are simplified again, so it is kept without that work.
    static bool keeps_itself(const Expression& e) {
        return e.has_flag(Expression::Canonical) && detail::canonical_marks_enabled();
    }

    Expression rebuilt_canonical(const Expression& e, ExprList operands, Expression (*build)(ExprList)) const {
        if (keeps_itself(e) && same_nodes(operands, e.operands())) return e;
        return resimplified(build(std::move(operands)));
    }

    Expression resimplified(Expression rebuilt) const {
        if (how_.resimplify_arithmetic) return rebuilt.simplify();
        return rebuilt;
    }

    Expression product(const Expression& e) {
        ExprList factors = all(e.operands());
        if (how_.keep_product_as_built && how_.keep_product_as_built(factors))
            return Expression::make_mul(std::move(factors));
        return rebuilt_canonical(e, std::move(factors), Expression::mul);
    }

    Expression power(const Expression& e) {
        Expression base = (*this)(e.base());
        Expression exponent = (*this)(e.exponent());
        if (keeps_itself(e) && base.identity() == e.base().identity() &&
            exponent.identity() == e.exponent().identity())
            return e;
        return resimplified(Expression::pow(std::move(base), std::move(exponent)));
    }

    Expression call(const Expression& e) {
        ExprList args = all(e.function_args());
        if (same_nodes(args, e.function_args())) return how_.simplify_calls ? e.simplify() : e;
        Expression rebuilt = Expression::function(e.function_name(), std::move(args));
        if (how_.simplify_calls) return rebuilt.simplify();
        return rebuilt;
    }

    Expression piecewise(const PiecewiseData& data) {
        PiecewiseData out;
        out.pieces.reserve(data.pieces.size());
        for (const auto& [condition, value] : data.pieces) {
            Expression new_value = (*this)(value);
            out.pieces.emplace_back((*this)(condition), std::move(new_value));
        }
        if (data.default_value) out.default_value = (*this)(*data.default_value);
        return Expression::piecewise(std::move(out));
    }

    // The bound variable stays; every expression field is substituted.
    Expression calculus(const CalculusData& data) {
        return std::visit(
            [&](const auto& c) -> Expression {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, CalculusData::Derivative>) {
                    return Expression::calculus({C{(*this)(c.expression), c.variable, c.order}});
                } else if constexpr (std::is_same_v<C, CalculusData::Integral>) {
                    Expression integrand = (*this)(c.integrand);
                    std::optional<std::pair<Expression, Expression>> bounds;
                    if (c.bounds) {
                        Expression lower = (*this)(c.bounds->first);
                        bounds.emplace(std::move(lower), (*this)(c.bounds->second));
                    }
                    return Expression::calculus({C{std::move(integrand), c.variable, std::move(bounds)}});
                } else if constexpr (std::is_same_v<C, CalculusData::Limit>) {
                    Expression body = (*this)(c.expression);
                    return Expression::calculus({C{std::move(body), c.variable, (*this)(c.point), c.direction}});
                } else {
                    Expression body = (*this)(c.expression);
                    Expression start = (*this)(c.start);
                    return Expression::calculus({C{std::move(body), c.variable, std::move(start), (*this)(c.end)}});
                }
            },
            data.value);
    }

    Match match_;
    const SubstitutionOptions& how_;
    Memo done_;
};

}  // namespace zentrope::substitution_walk
