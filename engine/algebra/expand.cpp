#include "algebra/expand.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algebra/monomial_product.hpp"
#include "core/expression/parts_mapped.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/refusal.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

// Powers up to this exponent are multiplied out.
constexpr std::int64_t kMaxExpandedExponent = 10;
// A product that would have more terms than this stays a product, as an
// exact number too large to hold stays unevaluated: the value is kept, and
// memory is not exhausted.
constexpr std::size_t kMaxExpandedTerms = std::size_t{1} << 18;

std::size_t term_count(const Expression& e) { return e.is_add() ? e.operands().size() : 1; }

// a·b distributed, or nothing when the result would be too large.
std::optional<Expression> distributed(const Expression& a, const Expression& b) {
    check_stack_depth();
    if (!a.is_add() && !b.is_add()) return simplify_multiplication({a, b});
    MonomialProductResult fast = monomial_sum_product(a, b, kMaxExpandedTerms);
    if (Expression* product = std::get_if<Expression>(&fast)) return std::move(*product);
    if (std::holds_alternative<TooManyTerms>(fast)) return std::nullopt;
    if (term_count(a) > kMaxExpandedTerms / term_count(b)) return std::nullopt;
    const bool left = a.is_add();
    ExprList products;
    products.reserve((left ? a : b).operands().size());
    for (const Expression& term : (left ? a : b).operands()) {
        std::optional<Expression> product = left ? distributed(term, b) : distributed(a, term);
        if (!product) return std::nullopt;
        products.push_back(std::move(*product));
    }
    return simplify_addition(products);
}

Expression square(const Expression& e) { return simplify_power(e, Expression::integer(2)); }

// (a + b)^2 term by term; a·b and b·a stay apart when they do not commute.
Expression expand_binomial_square(const Expression& a, const Expression& b) {
    if (!a.is_noncommutative() && !b.is_noncommutative())
        return simplify_addition({expand(square(a)), expand(simplify_multiplication({Expression::integer(2), a, b})),
                                  expand(square(b))});
    return simplify_addition({expand(square(a)), expand(simplify_multiplication({a, b})),
                              expand(simplify_multiplication({b, a})), expand(square(b))});
}

Expression expand_power(const Expression& power) {
    const Expression& base = power.base();
    const Expression& exponent = power.exponent();
    const bool small_exponent = exponent.is_number() && exponent.as_number().is_integer() &&
                                exponent.as_number().as_integer() >= 0 &&
                                exponent.as_number().as_integer() <= kMaxExpandedExponent;
    if (!small_exponent) return simplify_power(base, exponent);
    const std::int64_t n = exponent.as_number().as_integer();
    if (n == 0) return Expression::integer(1);
    if (n == 1) return expand(base);
    if (n == 2 && base.is_add() && base.operands().size() == 2)
        return expand_binomial_square(base.operands()[0], base.operands()[1]);
    Expression expanded = expand(base);
    if (expanded.is_add()) {
        MonomialProductResult fast = monomial_sum_power(expanded, static_cast<std::uint64_t>(n), kMaxExpandedTerms);
        if (Expression* result = std::get_if<Expression>(&fast)) return std::move(*result);
        if (std::holds_alternative<TooManyTerms>(fast)) return simplify_power(base, exponent);  // left as it is
    }
    Expression accumulated = expanded;
    for (std::int64_t k = 1; k < n; ++k) {
        std::optional<Expression> next = distributed(accumulated, expanded);
        if (!next) return simplify_power(base, exponent);  // too large: left as it is
        accumulated = std::move(*next);
    }
    return accumulated;
}

// The product of the factors before factor i expanded, factor i expanded,
// and the factors after it expanded, when multiplying in factor i would
// make the product too large.
Expression kept_as_factors(const ExprList& factors, std::size_t i, Expression accumulated, Expression factor) {
    ExprList rest{std::move(accumulated), std::move(factor)};
    for (std::size_t j = i + 1; j < factors.size(); ++j) rest.push_back(expand(factors[j]));
    return simplify_multiplication(rest);
}

// Factors that would make the product too large stay as factors.
Expression expand_product(const ExprList& factors) {
    if (factors.empty()) return Expression::integer(1);
    MonomialFactorsResult fast = expanded_monomial_product(factors, kMaxExpandedExponent, kMaxExpandedTerms);
    if (Expression* product = std::get_if<Expression>(&fast)) return std::move(*product);
    if (RefusedProduct* refused = std::get_if<RefusedProduct>(&fast))
        return kept_as_factors(factors, refused->index, std::move(refused->accumulated), std::move(refused->factor));
    Expression accumulated = expand(factors.front());
    for (std::size_t i = 1; i < factors.size(); ++i) {
        Expression factor = expand(factors[i]);
        std::optional<Expression> next = distributed(accumulated, factor);
        if (!next) return kept_as_factors(factors, i, std::move(accumulated), std::move(factor));
        accumulated = std::move(*next);
    }
    return accumulated;
}

}  // namespace

Expression distribute_product(const Expression& a, const Expression& b) {
    if (std::optional<Expression> product = distributed(a, b)) return *product;
    return simplify_multiplication({a, b});
}

namespace {

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// How many terms the expansion of each node writes at most, by the rules
// above: a sum lists the terms of its expanded terms, a product or power
// multiplies out to the product of their counts unless that passes
// kMaxExpandedTerms (then it stays one product), anything else is one
// term.  A shared node is counted once, so this costs time linear in the
// graph, while the count is that of the tree written out.  The walk keeps
// its own stack: it runs before every expansion, at any depth.
class ExpansionTermCount {
public:
    std::uint64_t operator()(const Expression& root) {
        std::uint64_t result = 1;
        if (!enter(root, result)) return result;
        while (!stack_.empty()) {
            poll_stop_request();
            const std::size_t top = stack_.size() - 1;
            const ExprList& parts = parts_of(*stack_[top].node);
            if (stack_[top].next < parts.size()) {
                std::uint64_t count = 1;
                // `enter` may grow the stack: the top is found again by place.
                if (enter(parts[stack_[top].next++], count)) continue;
                stack_[top].combine(count);
                continue;
            }
            const Expression& done = *stack_[top].node;
            const std::uint64_t count = stack_[top].finished();
            counts_.remember(done, count);
            stack_.pop_back();
            if (stack_.empty()) return count;
            stack_.back().combine(count);
        }
        return result;
    }

private:
    // A node whose count waits for its parts: the sum of their counts (a
    // sum), their product (a product), or the count of the base (a power).
    struct Pending {
        const Expression* node;
        std::size_t next = 0;
        std::uint64_t combined;

        void combine(std::uint64_t count) {
            combined = node->is_add() ? saturating_add(combined, count) : saturating_product(combined, count);
        }
        std::uint64_t finished() const {
            if (node->is_add()) return combined;
            if (node->is_mul()) return combined > kMaxExpandedTerms ? 1 : combined;
            std::uint64_t power = 1;
            const std::int64_t n = node->exponent().as_number().as_integer();
            for (std::int64_t k = 0; k < n && power <= kMaxExpandedTerms; ++k)
                power = saturating_product(power, combined);
            return power > kMaxExpandedTerms ? 1 : power;
        }
    };

    // A power is counted through its base only where it multiplies out.
    static bool multiplies_out(const Expression& power) {
        const Expression& exponent = power.exponent();
        if (!exponent.is_number() || !exponent.as_number().is_integer()) return false;
        const std::int64_t n = exponent.as_number().as_integer();
        return n >= 0 && n <= kMaxExpandedExponent;
    }

    static const ExprList& parts_of(const Expression& e) {
        static const ExprList none;
        return e.is_pow() ? none : e.operands();
    }

    // Sets `count` and returns false when the count of `e` is known at once;
    // otherwise puts `e` on the stack and returns true.
    bool enter(const Expression& e, std::uint64_t& count) {
        const bool compound = e.is_add() || e.is_mul() || (e.is_pow() && multiplies_out(e));
        if (!compound) {
            count = 1;
            return false;
        }
        if (const std::uint64_t* known = counts_.find(e)) {
            count = *known;
            return false;
        }
        if (e.is_pow()) {
            // The base is the power's one part: count it first.
            std::uint64_t base = 1;
            stack_.push_back(Pending{&e, 0, 1});
            if (enter(e.base(), base)) return true;
            stack_.back().combined = base;
            count = stack_.back().finished();
            counts_.remember(e, count);
            stack_.pop_back();
            return false;
        }
        stack_.push_back(Pending{&e, 0, e.is_add() ? 0u : 1u});
        return true;
    }

    std::vector<Pending> stack_;
    SharedNodeMemo<std::uint64_t> counts_;
};

// What one term of an expansion takes at least: its node and its place in
// the list of terms.
constexpr std::uint64_t kBytesPerExpandedTerm = 64;
// Expansions of fewer terms are not worth asking the system about.
constexpr std::uint64_t kUnaskedExpandedTerms = std::uint64_t{1} << 16;

// A sum of expansions is one list of all their terms: refused before any
// is made when that list cannot be held.
void ensure_room_for_expansion(const Expression& e) {
    const std::uint64_t terms = ExpansionTermCount()(e);
    if (terms < kUnaskedExpandedTerms) return;
    ensure_memory_for("expand", "a list of up to " + std::to_string(terms) + " terms",
                      saturating_product(terms, kBytesPerExpandedTerm));
}

// One expansion: the expansion of every shared node, reused where the node
// comes again, so that its cost is linear in the graph (the results share
// as the input did).  Nested calls use the innermost walk.
struct ExpansionWalk {
    ExpansionWalk() : outer(current) { current = this; }
    ~ExpansionWalk() { current = outer; }
    ExpansionWalk(const ExpansionWalk&) = delete;
    ExpansionWalk& operator=(const ExpansionWalk&) = delete;

    SharedNodeMemo<Expression> expansions;
    ExpansionWalk* outer;
    [[gnu::tls_model("initial-exec")]] static thread_local ExpansionWalk* current;
};

// Initial-exec: read with one instruction, also from the loaded module.
[[gnu::tls_model("initial-exec")]] thread_local ExpansionWalk* ExpansionWalk::current = nullptr;

Expression expand_node(const Expression& e);

Expression expand_in_walk(ExpansionWalk& walk, const Expression& e) {
    if (!e.is_add() && !e.is_mul() && !e.is_pow() && !e.is_function()) return e;
    if (const Expression* known = walk.expansions.find(e)) return *known;
    Expression expanded = expand_node(e);
    walk.expansions.remember(e, expanded);
    return expanded;
}

// The outermost expansion: kept out of line, so that the frame of every
// nested call holds no walk.
[[gnu::noinline]] Expression expand_in_new_walk(const Expression& e) {
    ensure_room_for_expansion(e);
    ExpansionWalk walk;
    return expand_in_walk(walk, e);
}

}  // namespace

Expression expand(const Expression& e) {
    if (ExpansionWalk* walk = ExpansionWalk::current) return expand_in_walk(*walk, e);
    return expand_in_new_walk(e);
}

namespace {

Expression expand_node(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add:
            if (is_expanded_monomial_sum(e)) return e;
            return with_parts_mapped(e, expand);
        case ExprKind::Mul: return expand_product(e.operands());
        case ExprKind::Pow: return expand_power(e);
        default: return with_parts_mapped(e, expand);  // a call's arguments; other nodes stay
    }
}

}  // namespace

}  // namespace zentrope
