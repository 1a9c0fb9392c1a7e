#pragma once
// Long sums and products grown one operand at a time ("a + b + c + …" as the
// parser reads it, or a Python loop of +).  Copying the operand list at every
// step makes an n-term sum cost O(n²).  Instead, every version of a growing
// list shares one append-only log, and a version's operand list is made only
// when something reads it.
//
// A version is the log's `base` (a sum or product whose operands are made)
// with the first `count` entries of the log merged in by canonical_order:
// every entry goes after the operands that rank equal to it, exactly where
// inserting the entries one at a time at their upper bounds would put them.
// This needs an order without inconsistencies, so the operands must be free
// of NaN and of noncommutative values.
//
// The version that sees all of the log's entries may append to it; another
// version that grows starts a log of its own.  The log keeps an index from a
// key (chosen by the simplifier that grows the list: like-term bases for
// sums, power bases for products) to positions, so that finding the operand
// a new one would merge with costs O(1) instead of a scan.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// Lists shorter than this grow by copying: the log pays off on long ones.
constexpr std::size_t kGrowThroughLogFrom = 16;

class OperandLog {
public:
    // A log over `base`, whose operands are indexed by `key`.
    template <typename Key>
    static std::shared_ptr<OperandLog> over(Expression base, Key&& key) {
        auto log = std::make_shared<OperandLog>(std::move(base));
        const ExprList& operands = log->base_.operands();
        for (std::size_t i = 0; i < operands.size(); ++i) log->index_.emplace(key(operands[i]), i);
        return log;
    }

    explicit OperandLog(Expression base) : base_(std::move(base)) {}

    const Expression& base() const { return base_; }

    // Everything below runs under the log's lock.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
    // The number of entries appended so far.
    std::size_t entries() const { return added_.size(); }
    // Calls `visit(operand)` for every operand of the longest version whose
    // key was `key` (a hash; collisions are the caller's to tell apart) until
    // it returns true; true when one did.
    template <typename Visit>
    bool any_with_key(std::uint64_t key, Visit&& visit) const {
        auto [first, last] = index_.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (visit(operand_at(it->second))) return true;
        return false;
    }
    void append(Expression operand, std::uint64_t key) {
        index_.emplace(key, base_.operands().size() + added_.size());
        added_.push_back(std::move(operand));
    }
    // The first `count` entries, in the order they were appended.
    ExprList first_entries(std::size_t count) const { return ExprList(added_.begin(), added_.begin() + count); }

private:
    const Expression& operand_at(std::size_t position) const {
        const ExprList& operands = base_.operands();
        return position < operands.size() ? operands[position] : added_[position - operands.size()];
    }

    std::mutex mutex_;
    Expression base_;
    ExprList added_;
    std::unordered_multimap<std::uint64_t, std::size_t> index_;
};

// The operand list of a version: the base's operands with the first `count`
// entries merged in (see above).
ExprList merged_operands(OperandLog& log, std::size_t count);

// `list` (a sum or product, its operand list made or not) grown by `entry`
// through its log, flagged `flags`; absent when an operand filed under the
// entry's key matches it.  `key` files an operand; `matches(old)` tells
// whether the old operand would merge with the entry.
template <typename Key, typename Matches>
std::optional<Expression> grow_through_log(const Expression& list, Expression entry, Key&& key, Matches&& matches,
                                           std::uint8_t flags) {
    std::shared_ptr<OperandLog> log;
    std::size_t count = 0;
    if (const Expression::PendingOperands* pending = list.pending_operands()) {
        log = pending->log;
        count = pending->count;
    }
    const std::uint64_t entry_key = key(entry);
    for (;;) {
        if (!log) {
            log = OperandLog::over(list, key);
            count = 0;
        }
        auto lock = log->lock();
        if (log->entries() != count) {
            // Another version of this list grew the log: start one of our own.
            lock.unlock();
            log.reset();
            continue;
        }
        if (log->any_with_key(entry_key, matches)) return std::nullopt;
        log->append(std::move(entry), entry_key);
        lock.unlock();
        return Expression::grown_list(list.kind(), std::move(log), count + 1, flags);
    }
}

}  // namespace zentrope
