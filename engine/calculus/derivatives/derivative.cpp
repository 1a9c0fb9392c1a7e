#include "calculus/derivatives/derivative.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/refusal.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "core/polynomial/properties.hpp"
#include "functions/registry/function_id.hpp"
#include "functions/registry/function_registry.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/canonical_join.hpp"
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
    return detail::settle(simplify_function(function_id(simple->function_name), simple->function_name, {g}));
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
    const DerivativeRule* rule = find_derivative_rule(call.function_id());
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

namespace {

// Whether the rule of this node gives the Integer 0 when its operands'
// derivatives are the Integer 0, without building anything: numbers,
// constants, other symbols, sums, products of factors that a zero
// annihilates, powers of such, calls of one argument, derivatives in
// another variable (whose operands are not looked at).  Anything else (the
// variable, a set, a call of two arguments, a float factor, an undefined
// value) is left to the rules.
bool rule_gives_zero(const Expression& e, const Symbol& x) {
    if (is_undefined_value(e)) return false;
    switch (e.kind()) {
        case ExprKind::Number:
        case ExprKind::Constant:
        case ExprKind::Add: return true;
        case ExprKind::Symbol: return !is_symbol(e, x);
        case ExprKind::Mul: {
            const ExprList& factors = e.operands();
            if (factors.size() <= 1) return true;
            return factors.size() <= kMaxProductRuleFactors &&
                   std::all_of(factors.begin(), factors.end(), vanishes_beside_zero);
        }
        case ExprKind::Pow: {
            // The general power rule multiplies zeros by ln(u), u^-1 and u^v.
            const Expression& u = e.base();
            const bool positive_base = !u.is_number() || (!u.as_number().is_float() && !u.as_number().is_zero() &&
                                                          !u.as_number().is_negative());
            return positive_base && vanishes_beside_zero(u) && vanishes_beside_zero(e.exponent()) &&
                   vanishes_beside_zero(e);
        }
        case ExprKind::Function: return e.function_args().size() == 1;
        case ExprKind::Calculus: {
            const auto* d = std::get_if<CalculusData::Derivative>(&e.as_calculus().value);
            return d && !(d->variable == x);
        }
        default: return false;
    }
}

// Whether d(e) is the Integer 0 at once: the variable does not occur where
// the rules look, and every node's rule gives 0 for constant operands.  A
// shared subtree is examined once, so this costs time linear in the graph.
bool is_plainly_constant(const Expression& e, const Symbol& x) {
    return !any_reachable_node(e, [&](const Expression& node) { return !rule_gives_zero(node, x); });
}

// One differentiation in one variable: the derivative of every shared node
// met, reused where the node comes again, so that differentiating a graph
// of shared subtrees costs time linear in the graph.  Nested calls in the
// same variable (the rules differentiate operands through `derivative`)
// use the innermost walk; the results depend on nothing but the node and
// the variable.
struct DifferentiationWalk {
    explicit DifferentiationWalk(const Symbol& x) : variable(x), outer(current) { current = this; }
    ~DifferentiationWalk() { current = outer; }
    DifferentiationWalk(const DifferentiationWalk&) = delete;
    DifferentiationWalk& operator=(const DifferentiationWalk&) = delete;

    const Symbol& variable;
    SharedNodeMemo<Expression> derivatives;
    DifferentiationWalk* outer;
    [[gnu::tls_model("initial-exec")]] static thread_local DifferentiationWalk* current;
};

// Initial-exec: read with one instruction, also from the loaded module.
[[gnu::tls_model("initial-exec")]] thread_local DifferentiationWalk* DifferentiationWalk::current = nullptr;

bool is_leaf(const Expression& e) {
    return e.kind() == ExprKind::Number || e.kind() == ExprKind::Symbol || e.kind() == ExprKind::Constant;
}

// Inlined, with the walk's step, into `derivative`: a level of a deep tree
// then costs one frame, as it did before the walk kept a memo.
[[gnu::always_inline]] inline Expression derivative_of_node(const Expression& e, const Symbol& variable);

[[gnu::always_inline]] inline Expression derivative_in_walk(DifferentiationWalk& walk, const Expression& e) {
    const bool leaf = is_leaf(e);
    if (!leaf)
        if (const Expression* known = walk.derivatives.find(e)) return *known;
    Expression d = derivative_of_node(e, walk.variable);
    if (!leaf) walk.derivatives.remember(e, d);
    return d;
}

}  // namespace

namespace {

// The outermost differentiation in a variable: kept out of line, so that
// the frame of every nested call (one per level of the tree) holds no walk.
[[gnu::noinline]] Expression derivative_in_new_walk(const Expression& e, const Symbol& variable) {
    if (is_plainly_constant(e, variable)) return zero();
    DifferentiationWalk own(variable);
    return derivative_in_walk(own, e);
}

}  // namespace

Expression derivative(const Expression& e, const Symbol& variable) {
    DifferentiationWalk* walk = DifferentiationWalk::current;
    if (walk && walk->variable == variable) return derivative_in_walk(*walk, e);
    return derivative_in_new_walk(e, variable);
}

namespace {

[[gnu::always_inline]] inline Expression derivative_of_node(const Expression& e, const Symbol& variable) {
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

}  // namespace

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

namespace {

// One term c·x^n of a polynomial in x with an exact coefficient c (n = 0:
// the number c alone).
struct MonomialTerm {
    mpq_class coefficient;
    std::int64_t exponent;
};

// x^n for an Integer n, or x itself.
std::optional<std::int64_t> power_of_variable(const Expression& e, const Symbol& x) {
    if (is_symbol(e, x)) return 1;
    if (e.is_pow() && is_symbol(e.base(), x) && e.exponent().is_number() && e.exponent().as_number().is_integer())
        return e.exponent().as_number().as_integer();
    return std::nullopt;
}

std::optional<MonomialTerm> monomial_term(const Expression& term, const Symbol& x) {
    if (std::optional<mpq_class> c = exact_value(term)) return MonomialTerm{*c, 0};
    if (std::optional<std::int64_t> n = power_of_variable(term, x)) return MonomialTerm{1, *n};
    if (term.is_mul() && term.operands().size() == 2)
        if (std::optional<mpq_class> c = exact_value(term.operands()[0]))
            if (std::optional<std::int64_t> n = power_of_variable(term.operands()[1], x)) return MonomialTerm{*c, *n};
    return std::nullopt;
}

// The terms of a polynomial in x with exact coefficients, or nothing.
std::optional<std::vector<MonomialTerm>> monomial_terms(const Expression& e, const Symbol& x) {
    std::vector<MonomialTerm> terms;
    for (const Expression& term : e.is_add() ? e.operands() : ExprList{e}) {
        std::optional<MonomialTerm> t = monomial_term(term, x);
        if (!t) return std::nullopt;
        terms.push_back(std::move(*t));
    }
    return terms;
}

// Whether the k-th derivative of x^n vanishes: n a whole number below k.
bool vanishes_by_order(std::int64_t n, std::uint32_t k) { return n >= 0 && static_cast<std::uint64_t>(n) < k; }

// log2 of |n·(n−1)···(n−k+1)|, the factor the k-th derivative puts on x^n.
double falling_factorial_bits(std::int64_t n, std::uint32_t k) {
    const long double ln2 = 0.693147180559945309417L;
    if (n >= 0) {
        const long double top = static_cast<long double>(n);
        return static_cast<double>((std::lgamma(top + 1) - std::lgamma(top - k + 1)) / ln2);
    }
    const long double m = -static_cast<long double>(n);  // m(m+1)···(m+k−1)
    return static_cast<double>((std::lgamma(m + k) - std::lgamma(m)) / ln2);
}

// n·(n−1)···(n−count+1) by halves, so that the products are of numbers of
// like size (a product tree: GMP multiplies large numbers fast).
mpz_class falling_product(std::int64_t n, std::uint64_t count) {
    poll_stop_request();
    if (count <= 16) {
        mpz_class product = 1;
        for (std::uint64_t i = 0; i < count; ++i) product *= mpz_class(static_cast<long>(n - static_cast<std::int64_t>(i)));
        return product;
    }
    const std::uint64_t half = count / 2;
    mpz_class left = falling_product(n, half);
    mpz_class right = falling_product(n - static_cast<std::int64_t>(half), count - half);
    return big::product(left, right);
}

// The order-th derivative of a polynomial in x with exact coefficients,
// term by term: c·x^n gives c·n·(n−1)···(n−order+1)·x^(n−order).  Its
// coefficients are estimated first, digits times terms, and refused when
// they cannot be held; otherwise they are computed at once instead of
// order steps that each rewrite every coefficient.
std::optional<Expression> polynomial_nth_derivative(const Expression& e, const Symbol& x, std::uint32_t order) {
    // A tree too large to differentiate stays unevaluated, as step by step.
    if (tree_size_exceeds(e, kMaxDifferentiatedNodes)) return std::nullopt;
    std::optional<std::vector<MonomialTerm>> terms = monomial_terms(e, x);
    if (!terms) return std::nullopt;
    double bits = 0;
    std::uint64_t surviving = 0;
    for (const MonomialTerm& t : *terms) {
        if (vanishes_by_order(t.exponent, order)) continue;
        // An exponent so close to the 64-bit limits that n − order leaves them.
        if (t.exponent < INT64_MIN + static_cast<std::int64_t>(order)) return std::nullopt;
        bits += bits_of(t.coefficient) + falling_factorial_bits(t.exponent, order) + 64;
        ++surviving;
    }
    const double bytes = kGmpWorkspaceFactor * bits / 8;
    if (bytes > 1e6)
        ensure_memory_for("nth_derivative of order " + std::to_string(order),
                          "coefficients of about " + std::to_string(static_cast<std::uint64_t>(bits * 0.30103)) +
                              " decimal digits in " + std::to_string(surviving) +
                              (surviving == 1 ? " term" : " terms") + ", with working space",
                          bytes >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(bytes));
    // Each level of the falling products' trees costs about one product of
    // the coefficients' size.
    const double seconds = estimated_seconds(BigWork::Product, bits) * std::log2(std::max(2.0, double(order)));
    if (seconds > beyond_use_seconds())
        throw Refused("nth_derivative of order " + std::to_string(order) + " needs coefficients of about " +
                      std::to_string(static_cast<std::uint64_t>(bits * 0.30103)) +
                      " decimal digits: their products would take longer than any use");
    ExprList derivatives;
    for (const MonomialTerm& t : *terms) {
        if (vanishes_by_order(t.exponent, order)) continue;
        mpz_class factor = falling_product(t.exponent, order);
        mpq_class coefficient = big::canonical(
            fraction_of(big::product(t.coefficient.get_num(), factor), checked_copy(t.coefficient.get_den())));
        Expression power = simplify_power(Expression::symbol(x), Expression::integer(t.exponent - order));
        ExprList term = notation::pair_of(notation::fraction(std::move(coefficient)), power);
        derivatives.push_back(simplify_multiplication(term));
    }
    return simplify_addition(derivatives).simplify();
}

}  // namespace

Expression nth_derivative(const Expression& e, const Symbol& variable, std::uint32_t order) {
    if (order >= 2)
        if (std::optional<Expression> direct = polynomial_nth_derivative(e, variable, order)) return *direct;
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
