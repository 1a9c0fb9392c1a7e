#include "core/expression/ordering.hpp"

#include <algorithm>

#include "core/expression/expression.hpp"
#include "core/expression/inline_stack.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/structural_text.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include <optional>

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

// Operand and argument lists are compared pairwise with an explicit stack of
// lists, so nested sums, products and calls of any depth cost no native stack.
// One node is equivalent to itself, and a pair of nodes met again (through a
// shared subtree) was found equivalent the first time, as any difference
// ends the comparison: shared subtrees are compared once.
std::weak_ordering canonical_order(const Expression& a_in, const Expression& b_in) {
    struct ArgumentFrame {
        const ExprList* left;
        const ExprList* right;
        std::size_t index;
    };
    InlineStack<ArgumentFrame, 8> frames;
    const Expression* a = &a_in;
    const Expression* b = &b_in;
    SeenNodePairs seen;
    for (;;) {
        poll_stop_request();
        Step step = a->identity() == b->identity() ? Step{std::weak_ordering::equivalent} : compare_step(a, b);
        // Only a pair that would be entered is looked up: the pairs decided
        // at once cost what they did before the walk kept pairs.
        if (!step.result && !seen.first_visit(*a, *b)) step = Step{std::weak_ordering::equivalent};
        if (!step.result) {
            frames.push({step.left_args, step.right_args, 0});
        } else if (*step.result != 0 || frames.empty()) {
            return *step.result;  // unequal decides the whole comparison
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
            if (by_length != 0 || frames.empty()) return by_length;
        }
    }
}

void canonical_sort(ExprList& operands) {
    stable_sort_by(operands, [](const Expression& a, const Expression& b) { return canonical_order(a, b) < 0; });
}

void canonical_sort_runs(ExprList& operands, std::span<const std::size_t> run_starts) {
    stable_sort_runs(
        operands, [](const Expression& a, const Expression& b) { return canonical_order(a, b) < 0; }, run_starts);
}

}  // namespace zentrope
