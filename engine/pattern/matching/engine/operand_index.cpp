/*
 * Finds the operands of one sum or product that a pattern could match, using two hash maps that
 * are filled from the whole operand list the first time each is needed. Sum, product, power and
 * call patterns look up a key made from the head: kind, child count and call name. Exact patterns
 * and bound wildcards look up a pre-order structural hash. A hash only narrows the search: each
 * candidate in the bucket is confirmed by head_agrees or by expression equality, so a collision
 * costs time, not a wrong answer. Buckets are filled in ascending index, so results come out in
 * operand order.
 */
#include "pattern/matching/engine/operand_index.hpp"

#include <bit>
#include <functional>
#include <string_view>

namespace zentrope {
namespace {

// Folds one value into a running hash; the steps depend on order, so mix(mix(h, a), b) and
// mix(mix(h, b), a) generally differ.
std::uint64_t mix(std::uint64_t h, std::uint64_t value) {
    return (h ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
}

std::uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The name defaults to empty, so every head without a call name hashes the same empty text and
// differs only by kind and count.
std::uint64_t head_key(ExprKind kind, std::size_t count, std::string_view name = {}) {
    return mix(mix(mix(0, static_cast<std::uint64_t>(kind)), count), text_hash(name));
}

// Only sums, products and calls carry a count here; every other kind, powers included, uses 0,
// which agrees with the Pow case of the pattern overload below.
std::uint64_t head_key(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: return head_key(e.kind(), e.operands().size());
        case ExprKind::Function: return head_key(e.kind(), e.function_args().size(), e.function_name());
        default: return head_key(e.kind(), 0);
    }
}

// Absent for the patterns that have no head of their own (wildcards, exact).
std::optional<std::uint64_t> head_key(const Pattern& p) {
    switch (p.kind()) {
        case Pattern::Kind::Add: return head_key(ExprKind::Add, p.as<Pattern::Add>().operands.size());
        case Pattern::Kind::Mul: return head_key(ExprKind::Mul, p.as<Pattern::Mul>().operands.size());
        case Pattern::Kind::Pow: return head_key(ExprKind::Pow, 0);
        case Pattern::Kind::Function: {
            const auto& f = p.as<Pattern::Function>();
            return head_key(ExprKind::Function, f.args.size(), f.name);
        }
        // Wildcard and Exact land here; could_match handles both before it ever asks for a head
        // key.
        default: return std::nullopt;
    }
}

// Whether `e` has the head of a sum, product, power or call pattern.
bool head_agrees(const Expression& e, const Pattern& p) {
    // Re-checks exactly what head_key hashes, so two different heads that share a bucket are told
    // apart here.
    switch (p.kind()) {
        case Pattern::Kind::Add: return e.is_add() && e.operands().size() == p.as<Pattern::Add>().operands.size();
        case Pattern::Kind::Mul: return e.is_mul() && e.operands().size() == p.as<Pattern::Mul>().operands.size();
        case Pattern::Kind::Pow: return e.is_pow();
        case Pattern::Kind::Function: {
            const auto& f = p.as<Pattern::Function>();
            return e.is_function(f.name) && e.function_args().size() == f.args.size();
        }
        default: return false;
    }
}

// What equality compares of a number: its kind and value, with 0.0 and
// -0.0 alike (they are equal) and fractions by kind alone (equal values
// may be written with different parts).
std::uint64_t number_key(const Number& n) {
    std::uint64_t h = mix(0, static_cast<std::uint64_t>(n.kind()));
    switch (n.kind()) {
        case Number::Kind::Integer: return mix(h, static_cast<std::uint64_t>(n.as_integer()));
        case Number::Kind::Float: {
            const double value = n.as_float();
            // 0.0 == -0.0 holds, so both skip their bit patterns and share a key; every other
            // value, NaN included, is mixed by its bits.
            return value == 0.0 ? h : mix(h, std::bit_cast<std::uint64_t>(value));
        }
        case Number::Kind::BigInteger: {
            const mpz_class& value = n.as_big_integer();
            // A big integer is keyed by the low word of its magnitude and its sign; equal values
            // always agree on both, and unequal ones that collide are separated by the equality
            // test in lookup.
            return mix(mix(h, mpz_get_ui(value.get_mpz_t())), static_cast<std::uint64_t>(mpz_sgn(value.get_mpz_t())));
        }
        case Number::Kind::Rational: return h;
    }
    return h;
}

// A hash that structurally equal expressions share: the nodes in pre-order,
// each by its kind, its number of children and what equality compares of it
// (numbers, symbols and call names; the rest by kind only).  Walks without
// recursing.
std::uint64_t equality_key(const Expression& root) {
    std::uint64_t h = 0;
    std::vector<const Expression*> pending{&root};
    std::vector<const Expression*> children;
    while (!pending.empty()) {
        const Expression& e = *pending.back();
        pending.pop_back();
        h = mix(h, static_cast<std::uint64_t>(e.kind()));
        switch (e.kind()) {
            case ExprKind::Number: h = mix(h, number_key(e.as_number())); break;
            case ExprKind::Symbol:
                h = mix(h, text_hash(e.as_symbol().text()) + static_cast<std::uint64_t>(e.as_symbol().symbol_type));
                break;
            case ExprKind::Function: h = mix(h, text_hash(e.function_name())); break;
            case ExprKind::Constant: h = mix(h, static_cast<std::uint64_t>(e.as_constant())); break;
            default: break;
        }
        // The children are pushed reversed so that the first child is popped next: for children
        // [a, b], pending receives b then a, and a is hashed first.
        children.clear();
        for_each_child(e, [&](const Expression& child) { children.push_back(&child); });
        // Mixing in the child count keeps the tree's shape in the hash, not just the sequence of
        // node keys.
        h = mix(h, children.size());
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return h;
}

}  // namespace

// The first call on a map fills it from all operands keyed by `key`, and later calls only probe
// it. With no operands the map stays empty, so this build is retried on each call, at no cost.
template <typename Key, typename Keep>
std::vector<std::uint32_t> OperandIndex::lookup(Buckets& buckets, Key key, std::uint64_t wanted, Keep keep) {
    if (buckets.empty())
        for (std::size_t i = 0; i < operands_.size(); ++i)
            buckets[key(operands_[i])].push_back(static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t> found;
    if (auto bucket = buckets.find(wanted); bucket != buckets.end())
        for (std::uint32_t i : bucket->second)
            if (keep(operands_[i])) found.push_back(i);
    return found;
}

std::vector<std::uint32_t> OperandIndex::equal_to(const Expression& value) {
    return lookup(by_equality_, equality_key, equality_key(value), [&](const Expression& e) { return e == value; });
}

// A bound wildcard may only take an operand equal to its bound value, so it is answered through
// the equality index.
std::vector<std::uint32_t> OperandIndex::could_match(const Pattern& p, const PatternBindings& bindings) {
    switch (p.kind()) {
        case Pattern::Kind::Wildcard: {
            if (auto bound = bindings.find(p.as<Pattern::Wildcard>().name); bound != bindings.end())
                return equal_to(bound->second);
            std::vector<std::uint32_t> all(operands_.size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
            return all;
        }
        case Pattern::Kind::Exact: return equal_to(p.as<Pattern::Exact>().expression);
        default:
            // The cast picks the Expression overload of head_key as the key function.
            // `*head_key(p)` has a value here because only Wildcard and Exact give none, and both
            // return above.
            return lookup(by_head_, static_cast<std::uint64_t (*)(const Expression&)>(head_key), *head_key(p),
                          [&](const Expression& e) { return head_agrees(e, p); });
    }
}

}  // namespace zentrope
