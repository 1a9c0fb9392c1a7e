/*
 * Rewrites an expression from the root down: each node is tried against the pattern with fresh
 * bindings. A match is swapped for the instantiated replacement and is not searched further.
 * Otherwise a sum, product, power or call is rebuilt from its rewritten children. Errors travel as
 * UnboundWildcard inside the result variant, and map_items and build_from stop at the first one.
 * Replacer memoizes per shared node, and a node whose children all come back as the very same
 * nodes is returned itself, so unchanged subtrees keep their identity.
 */
#include "pattern/matching/engine/replacement.hpp"

#include "core/expression/shared_nodes.hpp"
#include "core/guard/depth_guard.hpp"
#include "pattern/matching/engine/matching.hpp"

namespace zentrope {
namespace {

using ListResult = std::variant<ExprList, UnboundWildcard>;

// `transform` of each item in order, or the first error.
template <typename Item, typename Transform>
ListResult map_items(const std::vector<Item>& items, Transform transform) {
    // Stops at the first error: the items after it are never transformed.
    ExprList out;
    out.reserve(items.size());
    for (const Item& item : items) {
        ReplacementResult result = transform(item);
        if (auto* error = std::get_if<UnboundWildcard>(&result)) return std::move(*error);
        out.push_back(std::get<Expression>(std::move(result)));
    }
    return out;
}

// build(list) of a successful list, or its error.
template <typename Build>
ReplacementResult build_from(ListResult list, Build build) {
    if (auto* error = std::get_if<UnboundWildcard>(&list)) return std::move(*error);
    return build(std::get<ExprList>(std::move(list)));
}

// build(a, b) of two successful parts, or the first error.
template <typename Build>
ReplacementResult build_from(ReplacementResult a, ReplacementResult b, Build build) {
    // `a`'s error wins over `b`'s, though the caller has already computed both.
    if (auto* error = std::get_if<UnboundWildcard>(&a)) return std::move(*error);
    if (auto* error = std::get_if<UnboundWildcard>(&b)) return std::move(*error);
    return build(std::get<Expression>(std::move(a)), std::get<Expression>(std::move(b)));
}

// The very same child nodes came back: the node itself stands for its rebuild.
bool same_nodes(const ExprList& a, const ExprList& b) {
    // Both lists have the same length here, since map_items gives one result per child.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].identity() != b[i].identity()) return false;
    return true;
}

class Replacer {
public:
    Replacer(const Pattern& pattern, const Pattern& replacement) : pattern_(pattern), replacement_(replacement) {}

    // A shared node is replaced in once and its result reused where it comes
    // again: the cost is linear in the graph, and the result shares as the
    // input did.
    ReplacementResult operator()(const Expression& e) {
        // Leaves are not memoized: they have no children, and replaced only tries the pattern on
        // them.
        if (!e.is_add() && !e.is_mul() && !e.is_pow() && !e.is_function()) return replaced(e);
        return done_.remembered(e, [&] { return replaced(e); });
    }

private:
    ReplacementResult replaced(const Expression& e) {
        // Runs once per level of the descent, throwing DepthLimitExceeded when the tree is too
        // deep.
        check_stack_depth();
        PatternBindings bindings;
        if (match_pattern(e, pattern_, bindings)) return instantiate_replacement(replacement_, bindings);
        switch (e.kind()) {
            case ExprKind::Add: return rebuilt(e, e.operands(), Expression::make_add);
            case ExprKind::Mul: return rebuilt(e, e.operands(), Expression::make_mul);
            case ExprKind::Pow:
                return build_from((*this)(e.base()), (*this)(e.exponent()), [&](Expression base, Expression exponent) {
                    // When neither part changed, the original power is kept instead of a new equal
                    // node.
                    if (base.identity() == e.base().identity() && exponent.identity() == e.exponent().identity())
                        return e;
                    return Expression::make_pow(std::move(base), std::move(exponent));
                });
            case ExprKind::Function:
                return rebuilt(e, e.function_args(),
                               [&](ExprList args) { return Expression::function(e.function_name(), std::move(args)); });
            // Other kinds that do not match are kept whole; their children, if any, are not
            // searched.
            default: return e;
        }
    }

    template <typename Build>
    ReplacementResult rebuilt(const Expression& e, const ExprList& children, Build build) {
        return build_from(map_items(children, [this](const Expression& child) { return (*this)(child); }),
                          [&](ExprList replaced) { return same_nodes(replaced, children) ? e : build(std::move(replaced)); });
    }

    const Pattern& pattern_;
    const Pattern& replacement_;
    // Lives for a single replace_all call, so cached results never leak into another rewrite.
    SharedNodeMemo<ReplacementResult> done_;
};

}  // namespace

std::string UnboundWildcard::message() const { return "Unbound wildcard in replacement: " + name; }

ReplacementResult replace_all(const Expression& e, const Pattern& pattern, const Pattern& replacement) {
    return Replacer(pattern, replacement)(e);
}

ReplacementResult instantiate_replacement(const Pattern& replacement, const PatternBindings& bindings) {
    // Guards the recursion through nested replacement patterns.
    check_stack_depth();
    auto parts = [&](const std::vector<Pattern>& list) {
        return map_items(list, [&](const Pattern& p) { return instantiate_replacement(p, bindings); });
    };
    switch (replacement.kind()) {
        case Pattern::Kind::Wildcard: {
            const std::string& name = replacement.as<Pattern::Wildcard>().name;
            auto bound = bindings.find(name);
            if (bound == bindings.end()) return UnboundWildcard{name};
            return bound->second;
        }
        case Pattern::Kind::Exact: return replacement.as<Pattern::Exact>().expression;
        case Pattern::Kind::Add:
            return build_from(parts(replacement.as<Pattern::Add>().operands), Expression::make_add);
        case Pattern::Kind::Mul:
            return build_from(parts(replacement.as<Pattern::Mul>().operands), Expression::make_mul);
        case Pattern::Kind::Pow: {
            const auto& pow = replacement.as<Pattern::Pow>();
            // The base and the exponent are both instantiated before either is checked; when both
            // fail, the base's wildcard is reported.
            return build_from(instantiate_replacement(*pow.base, bindings),
                              instantiate_replacement(*pow.exponent, bindings), Expression::make_pow);
        }
        case Pattern::Kind::Function: {
            const auto& f = replacement.as<Pattern::Function>();
            return build_from(parts(f.args),
                              [&](ExprList args) { return Expression::function(f.name, std::move(args)); });
        }
    }
    // Reached only if kind() yields a value outside the six cases, and then reports an empty name.
    return UnboundWildcard{};
}

}  // namespace zentrope
