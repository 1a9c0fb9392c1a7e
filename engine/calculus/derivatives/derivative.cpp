#include "calculus/derivatives/derivative.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/expression/notation.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/properties.hpp"
#include "functions/registry/function_id.hpp"
#include "functions/registry/function_registry.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/canonical_join.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"
#include "simplify/canonical.hpp"
#include "simplify/function_simplification.hpp"

namespace zentrope {
namespace {

Expression zero() { return Expression::integer(0); }

// `e` simplified: as it is when it is marked canonical (most results here).
Expression simplified(Expression e) {
    if (e.has_flag(Expression::Canonical)) return e;
    return e.simplify();
}

// An exact number in its one form: the sum of it and zeros is that number.
bool is_exact_canonical_number(const Expression& e) {
    return e.is_number() && !e.as_number().is_float() && is_canonical_number(e.as_number());
}

Expression derivative_of_sum(const ExprList& terms, const Symbol& x) {
    ExprList derivatives;
    derivatives.reserve(terms.size());
    std::size_t nonzeros = 0;
    std::size_t last_nonzero = 0;
    for (const Expression& term : terms) {
        derivatives.push_back(derivative(term, x));
        if (!derivatives.back().is_integer(0)) {
            ++nonzeros;
            last_nonzero = derivatives.size() - 1;
        }
    }
    // 0 + … + c + … + 0 is c for an exact number c (a constant times x).
    if (nonzeros == 1 && is_exact_canonical_number(derivatives[last_nonzero])) return derivatives[last_nonzero];
    return simplified(simplify_addition(derivatives));
}

bool is_scalar_symbol(const Expression& e) { return e.is_symbol() && e.as_symbol().symbol_type == SymbolType::Scalar; }

// Whether a zero times this factor is the Integer 0, whatever else the
// product holds besides such factors: a canonical scalar that is finite,
// defined, commutative and free of NaN (no float, whose product with zero
// is the fold's to decide, and no matrix).  An unsimplified factor may
// simplify to one that is not.
bool vanishes_beside_zero(const Expression& factor) {
    if (!detail::is_known_canonical(factor) || factor.is_noncommutative() ||
        factor.has_flag(Expression::ContainsNaN) || is_undefined_value(factor) || is_unbounded(factor))
        return false;
    switch (factor.kind()) {
        case ExprKind::Number: return !factor.as_number().is_float();
        case ExprKind::Symbol: return is_scalar_symbol(factor);
        case ExprKind::Pow:
        case ExprKind::Add: return true;
        case ExprKind::Function: return !is_call(factor, FunctionId::Undefined);
        default: return false;
    }
}

// The product rule over any number of factors: one term per factor, that
// factor differentiated in its place, the others copied in order.  A term
// whose derivative is 0 among factors that a zero annihilates is the
// Integer 0, which adds nothing to the sum: it is not built.
Expression derivative_of_product(const ExprList& factors, const Symbol& x) {
    std::optional<bool> zeros_vanish;  // looked at when a derivative is 0
    auto vanishes = [&] {
        if (!zeros_vanish) zeros_vanish = std::all_of(factors.begin(), factors.end(), vanishes_beside_zero);
        return *zeros_vanish;
    };
    ExprList terms;
    terms.reserve(factors.size());
    ExprList term = factors;  // one copy, each factor swapped out in turn
    for (std::size_t i = 0; i < factors.size(); ++i) {
        Expression factor = std::move(term[i]);
        term[i] = derivative(factor, x);
        if (!term[i].is_integer(0) || !vanishes()) terms.push_back(simplify_multiplication(term));
        term[i] = std::move(factor);
    }
    if (terms.empty()) return zero();
    // 0 + c is c for an exact number c.
    if (terms.size() == 1 && is_exact_canonical_number(terms.front())) return std::move(terms.front());
    return simplified(simplify_addition(terms));
}

// n·x^(n−1) for the Integer n (0 for 0, 1 for 1), from the nodes of x and n.
Expression power_rule(const Expression& x, const Expression& n) {
    const std::int64_t value = n.as_number().as_integer();
    if (value == 0) return zero();
    if (value == 1) return Expression::integer(1);
    // n - 1 for n = INT64_MIN does not fit: the exponent is exact anyway.
    Expression exponent = value == INT64_MIN ? simplify_addition({n, Expression::integer(-1)})
                                             : Expression::integer(value - 1);
    if (value != 2 && value != INT64_MIN && is_scalar_symbol(x) && detail::canonical_marks_enabled()) {
        // What the simplifiers build for a scalar x and n ∉ {0, 1, 2}: x^(n−1)
        // kept as it is, and n in front of it.
        Expression power = detail::kept_node(Expression::make_pow(x, std::move(exponent)));
        return canonical_list(ExprKind::Mul, notation::pair_of(n, std::move(power)));
    }
    return simplify_multiplication(notation::pair_of(n, simplify_power(x, exponent)));
}

// u^v: the power rule when u is the variable and v an Integer, else
// d(u^v) = u^v · (v′·ln(u) + v·u′/u).
Expression derivative_of_power(const Expression& u, const Expression& v, const Symbol& x) {
    if (is_symbol(u, x) && v.is_number() && v.as_number().is_integer()) return power_rule(u, v);
    if (v.is_number() && !v.has_flag(Expression::ContainsNaN)) {
        // With v′ = 0 the rule is v·u^(v−1)·u′: the same product, built as
        // c·f joining u′, so that a chain of powers (nested square roots)
        // sorts one new factor into u′ at each level instead of merging
        // u^v with u^−1 among all of u′'s factors.
        Expression inner = derivative(u, x);
        if (!inner.is_zero()) {
            Expression exponent = simplify_addition(notation::pair_of(v, Expression::integer(-1)));
            Expression scaled = simplify_multiplication(notation::pair_of(v, simplify_power(u, exponent)));
            return simplified(simplify_multiplication(notation::pair_of(std::move(scaled), std::move(inner))));
        }
    }
    Expression log_term = simplify_multiplication({derivative(v, x), Expression::function("ln", {u})});
    Expression base_term = simplify_multiplication({v, Expression::div(derivative(u, x), u)});
    return simplify_multiplication({simplify_power(u, v), simplify_addition({log_term, base_term})}).simplify();
}

// f′(g) for the call f(g), simplified.  A rule that names a function gives
// that function's value at g straight away, without the unsimplified call;
// e^g is its own derivative: the call itself, simplified already.
Expression outer_derivative_value(const Expression& call, const DerivativeRule& rule) {
    const Expression& g = call.function_args().front();
    const auto* simple = std::get_if<DerivativeRule::Simple>(&rule.rule_type);
    if (!simple) return apply_derivative_rule(rule, g);
    if (simple->function_name == call.function_name()) return call;
    return detail::settle(simplify_function(simple->function_name, {g}));
}

// The chain rule for f(g).  A name without a derivative rule gives the
// unevaluated derivative of the whole call, which already stands for the
// complete derivative: it is not multiplied by g′ again.
Expression derivative_of_call(const Expression& call, const Symbol& x) {
    const ExprList& args = call.function_args();
    if (args.size() != 1) return unevaluated_derivative(call, x);
    const Expression& g = args.front();
    Expression inner = derivative(g, x);
    // Only an exact 0 ends the rule: g′ = 1e-12 (g = 1e-12·x) is a value.
    if (inner.is_number() && inner.as_number().is_exactly(0)) return zero();
    const DerivativeRule* rule = find_derivative_rule(call.function_name());
    if (!rule) return unevaluated_derivative(call, x);
    Expression outer = outer_derivative_value(call, *rule);
    return simplified(simplify_multiplication(notation::pair_of(std::move(outer), std::move(inner))));
}

// A derivative node in the variable gains one order; in another variable it
// is constant.  An order that would leave 32 bits nests a new node instead.
Expression derivative_of_derivative(const Expression& node, const Symbol& x) {
    const auto& d = std::get<CalculusData::Derivative>(node.as_calculus().value);
    if (!(d.variable == x)) return zero();
    if (d.order == UINT32_MAX) return unevaluated_derivative(node, x);
    return unevaluated_derivative(d.expression, x, d.order + 1);
}

}  // namespace

Expression unevaluated_derivative(const Expression& e, const Symbol& variable, std::uint32_t order) {
    return Expression::calculus({CalculusData::Derivative{e, variable, order}});
}

Expression power_rule_derivative(std::int64_t n, const Symbol& variable) {
    return power_rule(Expression::symbol(variable), Expression::integer(n));
}

Expression derivative(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    // An undefined value stays undefined.
    if (is_undefined_value(e)) return e;
    switch (e.kind()) {
        case ExprKind::Number:
        case ExprKind::Constant: return zero();
        case ExprKind::Symbol: return Expression::integer(is_symbol(e, variable) ? 1 : 0);
        case ExprKind::Add: return derivative_of_sum(e.operands(), variable);
        case ExprKind::Mul: {
            const ExprList& factors = e.operands();
            if (factors.empty()) return zero();
            if (factors.size() == 1) return derivative(factors.front(), variable);
            if (factors.size() > kMaxProductRuleFactors) return unevaluated_derivative(e, variable);
            return derivative_of_product(factors, variable);
        }
        case ExprKind::Pow: return derivative_of_power(e.base(), e.exponent(), variable);
        case ExprKind::Function: return derivative_of_call(e, variable);
        case ExprKind::Calculus:
            if (e.as_calculus().kind() == CalculusData::Kind::Derivative) return derivative_of_derivative(e, variable);
            return unevaluated_derivative(e, variable);
        default: return unevaluated_derivative(e, variable);
    }
}

// ---- Repeated differentiation ----

DerivativeSequence::DerivativeSequence(Expression f, Symbol variable)
    : current_(std::move(f)), variable_(std::move(variable)) {}

bool DerivativeSequence::advance() {
    if (!reached_zero_) {
        if (tree_size_exceeds(current_, kMaxDifferentiatedNodes)) return false;
        current_ = derivative(current_, variable_).simplify();
        reached_zero_ = current_.is_integer(0);
    }
    ++order_;
    return true;
}

namespace {

// Derivatives that repeat (sin, cos, exp and their relatives) repeat for
// ever: the n-th is then read off the cycle instead of computing n of them.
// Only the first few are remembered, where such cycles show.
class CycleFinder {
public:
    static constexpr std::size_t kRemembered = 64;

    // Records f^(k) (k = the number recorded so far); when it equals an
    // earlier f^(j), the index of f^(order) among the recorded ones.
    std::optional<std::size_t> record(const Expression& f, std::uint64_t order) {
        std::optional<std::size_t> j = earlier_equal(f);
        if (j) return *j + static_cast<std::size_t>((order - *j) % (seen_.size() - *j));
        if (seen_.size() < kRemembered) {
            index_.emplace(f.structure_hash(), seen_.size());
            seen_.push_back(f);
        }
        return std::nullopt;
    }
    // Whether f^(k) repeats an earlier derivative, so the sequence never ends.
    bool repeats(const Expression& f) { return record(f, seen_.size()).has_value(); }
    const Expression& at(std::size_t i) const { return seen_[i]; }

private:
    std::optional<std::size_t> earlier_equal(const Expression& f) const {
        if (seen_.size() >= kRemembered) return std::nullopt;
        auto [first, end] = index_.equal_range(f.structure_hash());
        for (auto it = first; it != end; ++it)
            if (same_structural_text(seen_[it->second], f)) return it->second;
        return std::nullopt;
    }

    std::vector<Expression> seen_;
    std::unordered_multimap<std::uint64_t, std::size_t> index_;
};

}  // namespace

Expression nth_derivative(const Expression& e, const Symbol& variable, std::uint32_t order) {
    DerivativeSequence sequence(e, variable);
    CycleFinder cycles;
    while (sequence.order() < order && !sequence.reached_zero()) {
        if (std::optional<std::size_t> index = cycles.record(sequence.current(), order)) return cycles.at(*index);
        if (!sequence.advance())
            return unevaluated_derivative(sequence.current(), variable,
                                          order - static_cast<std::uint32_t>(sequence.order()));
    }
    return sequence.current();
}

std::optional<std::uint64_t> order_of_vanishing(const Expression& f, const Symbol& variable, std::uint64_t limit) {
    DerivativeSequence sequence(f, variable);
    CycleFinder cycles;
    while (!sequence.reached_zero()) {
        if (sequence.order() >= limit || cycles.repeats(sequence.current()) || !sequence.advance())
            return std::nullopt;
    }
    return sequence.order();
}

// ---- Differentiability ----

bool is_differentiable(const Expression& e, const Symbol&) {
    return !any_reachable_node(e, [](const Expression& node) {
        return has(function_id_of(node), FunctionProperty::NotEverywhereDifferentiable);
    });
}

}  // namespace zentrope
