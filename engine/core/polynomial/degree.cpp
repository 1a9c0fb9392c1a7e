/*
 * Five readings of the degree in one variable, each a walk over the tree with nothing expanded.
 * Four of them are small walker classes: each holds the variable and a SharedNodeMemo, computes
 * recursively, and calls check_stack_depth on every node it computes. highest_power_in_leaves
 * instead walks iteratively with an explicit stack and a set of seen nodes. The public functions
 * at the end build a fresh walker for each call, so no memo outlives a call or carries results
 * over to another variable.
 */
#include "core/polynomial/degree.hpp"

#include <algorithm>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {
namespace {

// Only a number that is an integer qualifies, so a symbolic exponent such as n in x^n does not.
bool is_integer_exponent(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

// Tests the degrees DegreeExpression returns, so an unevaluated degree(...) call or a symbolic
// exponent is recognised as unreadable.
bool is_exact_integer_expression(const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); }

// The degree of one term or factor that highest_power_in_leaves does not
// enter.
std::uint32_t leaf_degree(const Expression& e, const Symbol& variable) {
    // Only a power whose base is exactly the variable counts; (x + 1)^3 is just another leaf and
    // gives 0.
    if (e.is_pow() && is_symbol(e.base(), variable)) {
        const Expression& exponent = e.exponent();
        if (is_integer_exponent(exponent))
            return static_cast<std::uint32_t>(static_cast<std::uint64_t>(exponent.as_number().as_integer()));
        // Any exponent that is not an integer number counts as 1, so x^(1/2) and x^n both give 1.
        return 1;
    }
    return is_symbol(e, variable) ? 1 : 0;
}

Expression unevaluated_degree(const Expression& e, const Expression& variable) {
    return Expression::function("degree", ExprList{e, variable});
}

// Each walk below keeps what it found for the shared nodes it met, so that
// a graph of shared subtrees (a determinant by elimination) costs time
// linear in the graph, not in its tree.

class DegreeExpression {
public:
    // Holds a reference to the caller's Symbol, so a walker must be used within the call that made
    // it, as the functions at the end of the file do.
    explicit DegreeExpression(const Symbol& v) : v_(v), variable_(Expression::symbol(v)) {}

    Expression operator()(const Expression& e) {
        // Numbers and symbols are cheap leaves, answered directly without touching the memo.
        if (e.is_number() || e.is_symbol()) return computed(e);
        return memo_.remembered(e, [&] { return computed(e); });
    }

private:
    Expression computed(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: return Expression::integer(0);
            case ExprKind::Symbol:
                if (e.as_symbol() == v_) return Expression::integer(1);
                return unevaluated_degree(e, variable_);
            case ExprKind::Add: {
                // The largest exact-integer degree of the terms, and at least 0.
                mpz_class highest = 0;
                for (const Expression& term : e.operands()) {
                    Expression d = (*this)(term);
                    // Terms whose degree is not an exact integer are skipped: in x^2 + x^n + y the
                    // degrees 2, n and degree(y, x) give 2.
                    if (is_exact_integer_expression(d)) highest = std::max(highest, integer_value(d.as_number()));
                }
                return Expression::number(integer_number(highest));
            }
            case ExprKind::Mul: {
                // The sum of the exact-integer degrees of the factors (others count 0).
                ExactInteger total(0);
                for (const Expression& factor : e.operands()) {
                    Expression d = (*this)(factor);
                    // Example: 3*x^2*x^n*y gives 0 + 2 + 0 + 0 = 2, with the symbolic n and
                    // degree(y, x) counting 0.
                    if (is_exact_integer_expression(d)) total.add(integer_value(d.as_number()));
                }
                return Expression::number(total.to_number());
            }
            case ExprKind::Pow:
                // The exponent is returned as it stands, symbolic or not, so x^n yields n; a power
                // of any other base stays unevaluated even when the base holds the variable.
                if (e.base().is_symbol() && e.base().as_symbol() == v_) return e.exponent();
                return unevaluated_degree(e, variable_);
            default: return unevaluated_degree(e, variable_);
        }
    }

    const Symbol& v_;
    Expression variable_;
    SharedNodeMemo<Expression> memo_;
};

class PolynomialDegree {
public:
    explicit PolynomialDegree(const Symbol& variable) : variable_(variable) {}

    std::optional<std::int64_t> operator()(const Expression& e) {
        if (e.is_number() || e.is_symbol()) return computed(e);
        return memo_.remembered(e, [&] { return computed(e); });
    }

private:
    std::optional<std::int64_t> computed(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: return 0;
            case ExprKind::Symbol: return is_symbol(e, variable_) ? 1 : 0;
            case ExprKind::Add: {
                std::optional<std::int64_t> highest;
                for (const Expression& term : e.operands())
                    if (std::optional<std::int64_t> d = (*this)(term); d && (!highest || *d > *highest)) highest = d;
                return highest;
            }
            case ExprKind::Mul: {
                std::int64_t total = 0;
                for (const Expression& factor : e.operands()) {
                    std::optional<std::int64_t> d = (*this)(factor);
                    // One factor without a degree makes the whole product have none, and the
                    // remaining factors are not walked.
                    if (!d) return std::nullopt;
                    total = wrapping_degree_sum(total, *d);
                }
                return total;
            }
            case ExprKind::Pow: {
                // The exponent is tested before the base is walked, so a non-integer power costs
                // no walk of its base.
                if (!is_integer_exponent(e.exponent())) return std::nullopt;
                std::optional<std::int64_t> d = (*this)(e.base());
                if (!d) return std::nullopt;
                // Example: (x^2 + 1)^3 gives 2 * 3 = 6, and x^-2 gives 1 * -2 = -2.
                return wrapping_degree_product(*d, e.exponent().as_number().as_integer());
            }
            default: return std::nullopt;
        }
    }

    const Symbol& variable_;
    SharedNodeMemo<std::optional<std::int64_t>> memo_;
};

class DegreeOrZero {
public:
    explicit DegreeOrZero(const Symbol& variable) : variable_(variable) {}

    std::int64_t operator()(const Expression& e) {
        // Only sums and products go through the memo, since a power here looks only at its own
        // base and exponent and never recurses.
        if (!e.is_add() && !e.is_mul()) return computed(e);
        return memo_.remembered(e, [&] { return computed(e); });
    }

private:
    std::int64_t computed(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Symbol: return is_symbol(e, variable_) ? 1 : 0;
            case ExprKind::Add: {
                std::int64_t highest = 0;
                // Starting from 0 means a sum whose terms all have negative degree, such as x^-1 +
                // x^-2, gives 0.
                for (const Expression& term : e.operands()) highest = std::max(highest, (*this)(term));
                return highest;
            }
            case ExprKind::Mul: {
                std::int64_t total = 0;
                for (const Expression& factor : e.operands()) total = wrapping_degree_sum(total, (*this)(factor));
                return total;
            }
            case ExprKind::Pow:
                if (is_symbol(e.base(), variable_) && is_integer_exponent(e.exponent()))
                    return e.exponent().as_number().as_integer();
                // A power of anything other than the bare variable, (x + 1)^2 included, counts 0
                // here.
                return 0;
            default: return 0;
        }
    }

    const Symbol& variable_;
    SharedNodeMemo<std::int64_t> memo_;
};

// Bounds saturate: a bound beyond 2^62 is refused by every caller alike.
constexpr std::uint64_t kDegreeBoundCap = std::uint64_t{1} << 62;

class ExpandedDegreeBound {
public:
    explicit ExpandedDegreeBound(const Symbol& variable) : variable_(variable) {}

    std::optional<std::uint64_t> operator()(const Expression& e) { return bound(e).degree; }

private:
    // Whether the node holds the variable is found in the same walk, so
    // that no node asks it of its whole subgraph again.  A node without the
    // variable has bound 0; no bound (nullopt) implies it holds it.
    struct Bound {
        bool holds = false;
        std::optional<std::uint64_t> degree = 0;
    };
    // The shared no-bound answer; it is marked as holding the variable to keep the rule that no
    // bound implies holds.
    static constexpr Bound kNone{true, std::nullopt};

    Bound bound(const Expression& e) {
        if (e.is_number() || e.is_symbol()) return computed(e);
        return memo_.remembered(e, [&] { return computed(e); });
    }

    Bound computed(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant: return {};
            case ExprKind::Symbol: return is_symbol(e, variable_) ? Bound{true, 1} : Bound{};
            case ExprKind::Add:
            case ExprKind::Mul: {
                Bound total;
                for (const Expression& operand : e.operands()) {
                    const Bound b = bound(operand);
                    // A single operand without a bound makes the whole sum or product have none.
                    if (!b.degree) return kNone;
                    total.holds = total.holds || b.holds;
                    // A sum keeps the largest bound and a product adds bounds with saturation;
                    // both addends are at most 2^62, so the addition cannot wrap before the min.
                    // Example: (x^2 + 1) * x^3 gives max(2, 0) = 2, then 2 + 3 = 5.
                    total.degree = e.is_add() ? std::max(*total.degree, *b.degree)
                                              : std::min(*total.degree + *b.degree, kDegreeBoundCap);
                }
                return total;
            }
            case ExprKind::Pow: {
                const Expression& k = e.exponent();
                const Bound base = bound(e.base());
                if (!is_integer_exponent(k) || k.as_number().as_integer() < 0)
                    return base.holds || bound(k).holds ? kNone : Bound{};
                if (!base.degree) return kNone;
                const auto exponent = static_cast<std::uint64_t>(k.as_number().as_integer());
                // The saturation test divides so that the multiplication below cannot overflow: a
                // base bound of 2 with exponent 2^62 exceeds 2^62 / 2 and yields the cap.
                if (*base.degree != 0 && exponent > kDegreeBoundCap / *base.degree) return {true, kDegreeBoundCap};
                // A base free of the variable has bound 0 and stays a coefficient whatever the
                // exponent.
                return {base.holds, *base.degree * exponent};
            }
            case ExprKind::Function: {
                bool holds = false;
                // Every argument is walked, even after one has held the variable; any argument
                // holding it makes the call no polynomial.
                for (const Expression& arg : e.function_args()) holds = bound(arg).holds || holds;
                return holds ? kNone : Bound{};
            }
            default: return contains_symbol(e, variable_) ? kNone : Bound{};
        }
    }

    const Symbol& variable_;
    SharedNodeMemo<Bound> memo_;
};

}  // namespace

std::optional<std::int64_t> polynomial_degree(const Expression& e, const Symbol& variable) {
    return PolynomialDegree(variable)(e);
}

std::int64_t degree_or_zero(const Expression& e, const Symbol& variable) { return DegreeOrZero(variable)(e); }

std::uint32_t highest_power_in_leaves(const Expression& e, const Symbol& variable) {
    std::uint32_t highest = 0;
    // An explicit stack replaces recursion, so deep trees need no stack-depth check.
    std::vector<const Expression*> pending{&e};
    SeenNodes seen;  // the largest is the same however often a leaf is met
    while (!pending.empty()) {
        poll_stop_request();
        const Expression& node = *pending.back();
        pending.pop_back();
        // Products are entered like sums and also take the maximum: x^2 * x^3 gives 3, not 5.
        if (node.is_add() || node.is_mul()) {
            // Each sum or product is entered only once, which keeps shared subgraphs linear in
            // cost.
            if (!seen.first_visit(node)) continue;
            for (const Expression& operand : node.operands()) pending.push_back(&operand);
        } else {
            highest = std::max(highest, leaf_degree(node, variable));
        }
    }
    return highest;
}

std::optional<std::uint64_t> expanded_degree_bound(const Expression& e, const Symbol& variable) {
    return ExpandedDegreeBound(variable)(e);
}

Expression degree_expression(const Expression& e, const Symbol& variable) { return DegreeExpression(variable)(e); }

}  // namespace zentrope
