#include "core/expression/ordering.hpp"

#include <algorithm>
#include <cstdint>

#include "core/expression/expression.hpp"
#include "core/expression/inline_stack.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/structural_text.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zentrope {
namespace {

std::weak_ordering compare_bytes(std::string_view a, std::string_view b) {
    // std::string_view compares with char_traits<char>, which compares as
    // unsigned char: exactly byte order.
    int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

std::weak_ordering compare_numbers(const Number& a, const Number& b) {
    double x = sort_value(a), y = sort_value(b);
    if (x < y) return std::weak_ordering::less;
    if (x > y) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;  // equal, or a NaN on either side
}

bool any_noncommutative(const ExprList& list) {
    return std::any_of(list.begin(), list.end(), [](const Expression& e) { return e.is_noncommutative(); });
}

// What one comparison step decides: a result, or a pair of operand or
// argument lists that must be compared element by element first.
struct Step {
    std::optional<std::weak_ordering> result;
    const ExprList* left_args = nullptr;
    const ExprList* right_args = nullptr;
};

Step compare_step(const Expression* a, const Expression* b) {
    using std::weak_ordering;
    if (a->is_number()) {
        if (!b->is_number()) return {weak_ordering::less};
        return {compare_numbers(a->as_number(), b->as_number())};
    }
    if (b->is_number()) return {weak_ordering::greater};
    if (b->is_symbol()) {
        if (!a->is_symbol()) return {weak_ordering::greater};
        return {compare_bytes(a->as_symbol().text(), b->as_symbol().text())};
    }
    if (a->is_symbol()) return {weak_ordering::less};
    for (ExprKind compound : {ExprKind::Add, ExprKind::Mul}) {
        if (b->kind() == compound && a->kind() != compound) return {weak_ordering::less};
        if (a->kind() == compound && b->kind() != compound) return {weak_ordering::greater};
        if (a->kind() == compound) break;
    }
    // Sums against sums and products against products: their operands
    // in order, then the shorter list first, so that sums equal as sets
    // of terms sort alike whatever order they were built in.
    if (a->is_add() || a->is_mul()) return {std::nullopt, &a->operands(), &b->operands()};
    if (a->is_function() && b->is_function()) {
        auto by_name = compare_bytes(a->function_name(), b->function_name());
        if (by_name != 0) return {by_name};
        const ExprList& x = a->function_args();
        const ExprList& y = b->function_args();
        if (any_noncommutative(x) || any_noncommutative(y)) return {weak_ordering::equivalent};
        return {std::nullopt, &x, &y};
    }
    if (a->is_function()) return {weak_ordering::greater};
    if (b->is_function()) return {weak_ordering::less};
    return {compare_structural_texts(*a, *b)};
}

}  // namespace

double exact_sort_value(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return 0.0;
        case Number::Kind::Rational: {
            const BigRational& r = n.as_rational();
            if (sgn(r.denom) == 0) return 0.0;
            ensure_room_for(r.numer, r.denom, BigWork::Sum);
            return big::canonical(mpq_class(r.numer, r.denom)).get_d();
        }
    }
    return 0.0;
}

struct OrderMemo::Table {
    struct PairHash {
        std::size_t operator()(const std::pair<const void*, const void*>& p) const {
            const std::hash<const void*> hash;
            return hash(p.first) * 0x9E3779B97F4A7C15u ^ hash(p.second);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, std::weak_ordering, PairHash> orders;
};

OrderMemo::OrderMemo() = default;
OrderMemo::~OrderMemo() = default;

const std::weak_ordering* OrderMemo::find(const void* a, const void* b) const {
    auto it = table_->orders.find({a, b});
    return it == table_->orders.end() ? nullptr : &it->second;
}

void OrderMemo::remember(const void* a, const void* b, std::weak_ordering order) {
    if (!table_) table_ = std::make_unique<Table>();
    table_->orders.emplace(std::pair{a, b}, order);
    size_ = table_->orders.size();
}

namespace {

// Pairs entered within this many steps of a comparison are not kept: an
// ordinary comparison decides within a few and never touches the memo.
constexpr std::size_t kKeptAfterSteps = 32;

// Only one pair in about 32 is kept or looked up, chosen by the pair alone,
// so that a walk through a kept pair looks it up: a comparison walks at most
// some 32 steps down a chain that an earlier one walked, and keeping costs
// a table entry per 32 steps, not one per step.
bool is_sampled(const void* a, const void* b) {
    const auto x = reinterpret_cast<std::uintptr_t>(a) >> 4;
    const auto y = reinterpret_cast<std::uintptr_t>(b) >> 4;
    return ((x * 0x9E3779B97F4A7C15u) ^ (y * 0xC2B2AE3D27D4EB4Fu)) * 0xFF51AFD7ED558CCDu >> 59 == 0;
}

std::weak_ordering compare_canonically(const Expression& a_in, const Expression& b_in, OrderMemo* memo) {
    struct ArgumentFrame {
        const ExprList* left;
        const ExprList* right;
        std::size_t index;
    };
    struct KeptPair {
        const void* a;
        const void* b;
        std::size_t depth;  // the frame it opened
    };
    InlineStack<ArgumentFrame, 8> frames;
    std::size_t depth = 0;
    std::vector<KeptPair> kept;  // open pairs to be kept, innermost last
    std::size_t entered = 0;
    const Expression* a = &a_in;
    const Expression* b = &b_in;
    SeenNodePairs seen;
    auto finish = [&](std::weak_ordering order) {
        for (const KeptPair& pair : kept) memo->remember(pair.a, pair.b, order);
        return order;
    };
    for (;;) {
        poll_stop_request();
        Step step = a->identity() == b->identity() ? Step{std::weak_ordering::equivalent} : compare_step(a, b);
        const bool sampled = !step.result && memo && is_sampled(a->identity(), b->identity());
        if (sampled && !memo->empty()) {
            if (const std::weak_ordering* known = memo->find(a->identity(), b->identity())) step = Step{*known};
        }
        // Only a pair that would be entered is looked up: the pairs decided
        // at once cost what they did before the walk kept pairs.
        if (!step.result && !seen.first_visit(*a, *b)) step = Step{std::weak_ordering::equivalent};
        if (!step.result) {
            frames.push({step.left_args, step.right_args, 0});
            ++depth;
            if (memo && ++entered > kKeptAfterSteps && sampled && (is_shared_node(*a) || is_shared_node(*b)))
                kept.push_back({a->identity(), b->identity(), depth});
        } else if (*step.result != 0 || depth == 0) {
            return finish(*step.result);  // unequal decides the whole comparison
        }
        // Move to the next argument pair of the innermost list.
        for (;;) {
            ArgumentFrame& top = frames.back();
            std::size_t shared = std::min(top.left->size(), top.right->size());
            if (top.index < shared) {
                a = &(*top.left)[top.index];
                b = &(*top.right)[top.index];
                ++top.index;
                break;
            }
            std::weak_ordering by_length = top.left->size() <=> top.right->size();
            frames.pop();
            if (by_length == 0 && !kept.empty() && kept.back().depth == depth) {
                memo->remember(kept.back().a, kept.back().b, by_length);
                kept.pop_back();
            }
            --depth;
            if (by_length != 0 || depth == 0) return finish(by_length);
        }
    }
}

}  // namespace

std::weak_ordering canonical_order(const Expression& a, const Expression& b) {
    return compare_canonically(a, b, nullptr);
}

std::weak_ordering canonical_order(const Expression& a, const Expression& b, OrderMemo& memo) {
    return compare_canonically(a, b, &memo);
}

void canonical_sort(ExprList& operands) {
    OrderMemo memo;
    stable_sort_by(operands, [&](const Expression& a, const Expression& b) { return canonical_order(a, b, memo) < 0; });
}

void canonical_sort_runs(ExprList& operands, std::span<const std::size_t> run_starts) {
    OrderMemo memo;
    stable_sort_runs(
        operands, [&](const Expression& a, const Expression& b) { return canonical_order(a, b, memo) < 0; },
        run_starts);
}

}  // namespace zentrope
