#include "algebra/expand.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algebra/monomial_product.hpp"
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

// How large the expansion of each node is, written out, by the rules above
// (an upper estimate: like terms merging is not foreseen).  `terms` is how
// many terms its top level has (1 when it is no sum); `written` how many
// terms it writes out in all, counting those of the sums inside its terms
// (a product too large to multiply out stays a product of expanded
// factors, each written out) as often as the tree holds them.  A shared
// node is measured once, so this costs time linear in the graph, while the
// sizes are those of the tree written out.
struct ExpansionSize {
    double terms = 1;
    double written = 1;
};

class ExpansionSizes {
public:
    ExpansionSize operator()(const Expression& e) {
        if (!e.is_add() && !e.is_mul() && !e.is_pow() && !e.is_function()) return {1, tree_terms(e)};
        if (const ExpansionSize* known = sizes_.find(e)) return *known;
        check_stack_depth();
        const ExpansionSize size = measured(e);
        sizes_.remember(e, size);
        return size;
    }

private:
    static constexpr double kCap = static_cast<double>(kMaxExpandedTerms);

    ExpansionSize measured(const Expression& e) {
        switch (e.kind()) {
            case ExprKind::Add: {
                ExpansionSize sum{0, 0};
                for (const Expression& term : e.operands()) {
                    const ExpansionSize t = (*this)(term);
                    sum.terms += t.terms;
                    sum.written += t.written;
                }
                return sum;
            }
            case ExprKind::Mul: {
                std::vector<ExpansionSize> factors;
                factors.reserve(e.operands().size());
                for (const Expression& factor : e.operands()) factors.push_back((*this)(factor));
                return product(factors);
            }
            case ExprKind::Pow: return power(e);
            case ExprKind::Function: {
                double written = 1;
                for (const Expression& arg : e.function_args()) written += (*this)(arg).written;
                return {1, written};
            }
            default: return {1, tree_terms(e)};
        }
    }

    // Factors multiplied out from the left while the product stays within
    // kMaxExpandedTerms; from the first that would pass it on, the product
    // of what was multiplied out and the other factors, each expanded.
    static ExpansionSize product(const std::vector<ExpansionSize>& factors) {
        std::vector<ExpansionSize> distributed;
        std::size_t i = 0;
        double terms = 1;
        for (; i < factors.size() && terms * factors[i].terms <= kCap; ++i) {
            terms *= factors[i].terms;
            distributed.push_back(factors[i]);
        }
        const ExpansionSize multiplied = multiplied_out(distributed);
        if (i == factors.size()) return multiplied;
        double written = 1 + multiplied.written;
        for (; i < factors.size(); ++i) written += factors[i].written;
        return {1, written};
    }

    // Each term of the product holds one term of each factor, and with it
    // whatever that term holds written out.
    static ExpansionSize multiplied_out(const std::vector<ExpansionSize>& factors) {
        double terms = 1;
        for (const ExpansionSize& f : factors) terms *= f.terms;
        double written = terms;
        for (const ExpansionSize& f : factors)
            if (f.written > f.terms) written += (f.written - f.terms) * (terms / f.terms);
        return {terms, written};
    }

    ExpansionSize power(const Expression& p) {
        const Expression& exponent = p.exponent();
        const bool small_exponent = exponent.is_number() && exponent.as_number().is_integer() &&
                                    exponent.as_number().as_integer() >= 0 &&
                                    exponent.as_number().as_integer() <= kMaxExpandedExponent;
        if (!small_exponent) return {1, tree_terms(p)};
        const std::int64_t n = exponent.as_number().as_integer();
        if (n == 0) return {1, 1};
        const Expression& base = p.base();
        if (n == 2 && base.is_add() && base.operands().size() == 2) {
            // a² + 2ab + b², each expanded on its own.
            const ExpansionSize a = (*this)(base.operands()[0]);
            const ExpansionSize b = (*this)(base.operands()[1]);
            const ExpansionSize parts[] = {product({a, a}), product({{1, 1}, a, b}), product({b, b})};
            ExpansionSize sum{0, 0};
            for (const ExpansionSize& part : parts) {
                sum.terms += part.terms;
                sum.written += part.written;
            }
            return sum;
        }
        const ExpansionSize b = (*this)(base);
        // Products of n of the base's terms, in any order when they commute.
        double terms = 1;
        for (std::int64_t k = 1; k <= n; ++k)
            terms = p.is_noncommutative() ? terms * b.terms : terms * (b.terms + static_cast<double>(k) - 1) / static_cast<double>(k);
        if (terms > kCap) return {1, 1 + tree_terms(base)};  // left as it is
        const double written = terms + (b.written - b.terms) * terms * static_cast<double>(n) / b.terms;
        return {terms, written};
    }

    // What a node kept as it is writes: at most one term per node.
    double tree_terms(const Expression& e) {
        if (e.is_number() || e.is_symbol() || e.is_constant()) return 1;
        return static_cast<double>(written_size(e, [](const Expression&) { return 1; },
                                                [](const Expression&) { return SIZE_MAX; }, tree_sizes_));
    }

    SharedNodeMemo<ExpansionSize> sizes_;
    SharedNodeMemo<std::uint64_t> tree_sizes_;
};

// What one term of an expansion takes at least: its node and its place in
// the list of terms.
constexpr double kBytesPerExpandedTerm = 64;
// Expansions of fewer terms are not worth asking the system about.
constexpr double kUnaskedExpandedTerms = 1 << 16;

// A sum of expansions is one list of all their terms: refused before any
// is made when that list cannot be held.  (The sums kept inside products
// and calls are made once per shared node, as the walk below shares them.)
void ensure_room_for_expansion(const Expression& e) {
    const double terms = ExpansionSizes()(e).terms;
    if (terms < kUnaskedExpandedTerms) return;
    ensure_memory_for("expand", "a list of up to " + count_text(terms) + " terms", terms * kBytesPerExpandedTerm);
}

// An expansion to be read in full is refused before any of it is made when
// its terms, written out, cannot be held.
void ensure_room_for_written_expansion(const Expression& e) {
    const double written = ExpansionSizes()(e).written;
    if (written < kUnaskedExpandedTerms) return;
    ensure_memory_for("expand", "up to " + count_text(written) + " terms written out",
                      written * kBytesPerExpandedTerm);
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

}  // namespace

Expression expand(const Expression& e) {
    if (ExpansionWalk* walk = ExpansionWalk::current) return expand_in_walk(*walk, e);
    ensure_room_for_expansion(e);
    ExpansionWalk walk;
    return expand_in_walk(walk, e);
}

Expression expand_in_full(const Expression& e) {
    if (!ExpansionWalk::current) ensure_room_for_written_expansion(e);
    return expand(e);
}

namespace {

Expression expand_node(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add: {
            if (is_expanded_monomial_sum(e)) return e;
            ExprList terms;
            terms.reserve(e.operands().size());
            for (const Expression& term : e.operands()) terms.push_back(expand(term));
            return simplify_addition(terms);
        }
        case ExprKind::Mul: return expand_product(e.operands());
        case ExprKind::Pow: return expand_power(e);
        case ExprKind::Function: {
            ExprList args;
            args.reserve(e.function_args().size());
            for (const Expression& arg : e.function_args()) args.push_back(expand(arg));
            return Expression::function(e.function_name(), std::move(args));
        }
        default: return e;
    }
}

}  // namespace

}  // namespace zentrope
