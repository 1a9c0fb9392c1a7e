#pragma once
// What the sum and product simplifiers share when they join two canonical
// operands without the full step (join_canonical_operands in addition.cpp and
// multiplication.cpp): the test for operands whose order is consistent, the
// place a new operand takes, and the list with a folded number in front.

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// Canonical, and free of NaN (whose order is not consistent) and of
// noncommutative values (matrices among them; their order is fixed).
bool is_settled_operand(const Expression& e);

// Whether the operands of a canonical sum or product begin with numbers
// kept apart (their fold would leave the double range): more than the one
// leading number the joins expect, so the full step's to settle.
inline bool holds_numbers_apart(const ExprList& operands) {
    return operands.size() >= 2 && operands[0].is_number() && operands[1].is_number();
}

// The same for a whole sum or product.  A version still pending in an
// operand log holds one number at most (the joins never keep numbers
// apart), and reading its operands would make its list: a chain of joins
// would then cost the square of its length.
inline bool holds_numbers_apart(const Expression& list) {
    return list.pending_operands() == nullptr && holds_numbers_apart(list.operands());
}

// The value the full step of a sum or product (`list_kind`) reads for one
// raw operand, when it is known canonical: the operand itself when it is,
// else its simplification, kept in `storage`.  Null for an operand of the
// list's own kind that is not known canonical (the full step splices its
// raw operands in) and for a value not known canonical.
const Expression* settled_value(const Expression& operand, ExprKind list_kind, std::optional<Expression>& storage);

// `sorted` with `entry` where the full step's stable sort puts a new
// operand: before the operands that rank equal to it when it was written
// first, else after them.
ExprList inserted_in_order(const ExprList& sorted, Expression entry, bool entry_first);

// What a join makes of the numbers it folds itself, in one of three states:
// one number; none (they add up to 0 in a sum, multiply to 1 in a product);
// or left to the full step, which takes a path of its own there (numbers
// kept apart, a zero product, an undefined value, a value that would not
// fold to itself once more).
class JoinedNumbers {
public:
    static JoinedNumbers one(Expression number) { return JoinedNumbers(State::One, std::move(number)); }
    static JoinedNumbers none() { return JoinedNumbers(State::None, std::nullopt); }
    static JoinedNumbers left_to_the_full_step() { return JoinedNumbers(State::FullStep, std::nullopt); }

    bool is_left_to_the_full_step() const { return state_ == State::FullStep; }
    bool is_none() const { return state_ == State::None; }
    // The number, in the state `one`.
    Expression& number() { return *number_; }
    // The number, or nothing in the state `none`.
    std::optional<Expression> take() && { return std::move(number_); }

private:
    enum class State { One, None, FullStep };
    JoinedNumbers(State state, std::optional<Expression> number) : state_(state), number_(std::move(number)) {}

    State state_;
    std::optional<Expression> number_;
};

// A canonical sum or product (`kind`) of `operands` with its leading number,
// if any, replaced by `folded` (dropped when that is empty): the operand
// itself when one is left, else the list marked canonical.
Expression with_folded_number(ExprKind kind, const ExprList& operands, std::optional<Expression> folded);

// The list node of `kind` over `operands`, marked canonical.
Expression canonical_list(ExprKind kind, ExprList operands);

// Where the runs of operands already in order begin, in a list that joins
// the operands of several canonical operands: kept inline for the few runs
// that most lists have.
class RunStarts {
public:
    void add(std::size_t start) {
        if (count_ < kInline && spill_.empty()) {
            inline_[count_++] = start;
            return;
        }
        if (spill_.empty()) spill_.assign(inline_.begin(), inline_.end());
        spill_.push_back(start);
        ++count_;
    }
    // After one operand was put in front of the list.
    void shift_by_one() {
        std::size_t* start = data();
        for (std::size_t i = 0; i < count_; ++i) ++start[i];
    }
    std::span<const std::size_t> starts() { return {data(), count_}; }

private:
    static constexpr std::size_t kInline = 8;
    std::size_t* data() { return spill_.empty() ? inline_.data() : spill_.data(); }

    std::array<std::size_t, kInline> inline_{};
    std::vector<std::size_t> spill_;
    std::size_t count_ = 0;
};

}  // namespace zentrope
