#include "core/expression/operand_log.hpp"

#include <algorithm>

#include "core/expression/ordering.hpp"

namespace zentrope {

std::int64_t OperandLog::tie_for(Place place, std::int64_t kept) {
    switch (place) {
        case Place::BeforeEquals: return --lowest_tie_;
        case Place::AfterEquals: return ++highest_tie_;
        case Place::WhereItWas: break;
    }
    return kept;
}

// Appends the change (the one step that may fail, before anything changed),
// then brings the latest version's slot up to date.
void OperandLog::record(std::size_t slot, std::optional<Expression> operand, std::int64_t tie) {
    changes_.push_back({slot, std::move(operand), tie});
    slots_[slot].last_change = changes_.size() - 1;
    slots_[slot].tie = tie;
}

void OperandLog::insert(Expression operand, std::uint64_t key, Place place) {
    // An exception half way leaves the log broken: no version grows from it
    // again (the versions made so far read only the changes they have seen,
    // all of them whole).
    broken_ = true;
    const std::size_t slot = slots_.size();
    const bool number = operand.is_number();
    slots_.push_back({kUnchanged, number ? 0 : key, 0});
    record(slot, std::move(operand), tie_for(place, 0));
    if (number)
        number_slot_ = slot;
    else
        index_.emplace(key, slot);
    ++live_;
    broken_ = false;
}

void OperandLog::replace(std::size_t slot, Expression operand, Place place) {
    record(slot, std::move(operand), tie_for(place, slots_[slot].tie));
}

void OperandLog::unfile(std::size_t slot) {
    if (number_slot_ == slot) {
        number_slot_.reset();
        return;
    }
    auto [first, last] = index_.equal_range(slots_[slot].key);
    for (auto it = first; it != last; ++it)
        if (it->second == slot) {
            index_.erase(it);
            return;
        }
}

void OperandLog::remove(std::size_t slot) {
    record(slot, std::nullopt, slots_[slot].tie);
    unfile(slot);
    --live_;
}

OperandLog::Place OperandLog::place_of_replacement(const Expression& old, const Expression& replacement) {
    // The operands that rank equal to the replacement all lie after `old`
    // when it ranks below them, before it when it ranks above them, and on
    // both sides of it only when it ranks equal to them too.
    const std::weak_ordering order = canonical_order(old, replacement);
    if (order < 0) return Place::BeforeEquals;
    if (order > 0) return Place::AfterEquals;
    return Place::WhereItWas;
}

std::vector<const OperandLog::Change*> OperandLog::last_changes(std::size_t count) const {
    std::size_t slots = base_.size();
    for (std::size_t i = 0; i < count; ++i) slots = std::max(slots, changes_[i].slot + 1);
    std::vector<const Change*> last(slots, nullptr);
    for (std::size_t i = 0; i < count; ++i) last[changes_[i].slot] = &changes_[i];
    return last;
}

ExprList merged_operands(OperandLog& log, std::size_t count) {
    std::vector<const OperandLog::Change*> last;
    {
        auto lock = log.lock();
        last = log.last_changes(count);
    }
    // Sorted outside the lock: comparing operands may read the operand lists
    // of other grown lists.
    const ExprList& base = log.base();

    struct Placed {
        const Expression* operand;
        std::int64_t tie;
    };
    OrderMemo memo;
    auto before = [&memo](const Placed& a, const Placed& b) {
        const std::weak_ordering order = canonical_order(*a.operand, *b.operand, memo);
        return order < 0 || (order == 0 && a.tie < b.tie);
    };
    std::vector<Placed> changed;
    for (const OperandLog::Change* change : last)
        if (change && change->operand) changed.push_back({&*change->operand, change->tie});
    stable_sort_by(changed, before);

    // The base's operands that no change touched are in order already.
    ExprList merged;
    merged.reserve(base.size() + changed.size());
    auto next = changed.begin();
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (last[i]) continue;
        const Placed kept{&base[i], static_cast<std::int64_t>(i)};
        for (; next != changed.end() && before(*next, kept); ++next) merged.push_back(*next->operand);
        merged.push_back(base[i]);
    }
    for (; next != changed.end(); ++next) merged.push_back(*next->operand);
    return merged;
}

}  // namespace zentrope
