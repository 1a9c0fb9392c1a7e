#pragma once
// Long sums and products grown one operand at a time ("a + b + c + …" as the
// parser reads it, or a Python loop of +).  Copying the operand list at every
// step makes an n-term sum cost O(n²).  Instead, every version of a growing
// list shares one log of changes, and a version's operand list is made only
// when something reads it.
//
// A change files a new operand in, replaces an operand (a like term merged
// with a new one, a coefficient folded with a new number) or removes one
// (like terms that cancel).  Operands live in slots: the base's operands
// first, then one slot per operand filed in.  A version is the log's `base`
// (the operands of the sum or product the log started from) with the log's
// first `count` changes applied.
//
// Its operand list is sorted by canonical_order.  Operands that rank equal
// keep the order a stable sort of the full step would give them, which the
// log keeps as a tie number per slot: the base's operands in their order,
// then an operand placed before the operands that rank equal to it takes a
// number below all others, one placed after them a number above all others,
// and a replacement that ranks equal to the operand it replaces keeps its
// number.  Sorting by (canonical_order, tie) is then the version's order.
// This needs an order without inconsistencies, so the operands must be free
// of NaN and of noncommutative values.
//
// The version that has seen all of the log's changes may change it further;
// another version that grows starts a log of its own.  So does the latest
// version once the log holds many more changes than operands (like terms
// merged over and over), so that a log's memory stays in proportion to its
// list: the new log's base is the version's operand list, made once, which
// costs O(n log n) every O(n) changes.
//
// The log keeps an index from a key (chosen by the simplifier that grows the
// list: like-term bases for sums, power bases for products) to slots, and
// the slot of the list's one number, so that finding the operand a new one
// merges with costs O(1) instead of a scan.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// Lists shorter than this grow by copying: the log pays off on long ones.
constexpr std::size_t kGrowThroughLogFrom = 16;

// Whether a sum or product grows through a log rather than by copying: it
// is long, or grew through one already.
inline bool grows_through_log(const Expression& list) {
    return list.pending_operands() != nullptr || list.operands().size() >= kGrowThroughLogFrom;
}

class OperandLog {
public:
    // Where an operand filed in or replaced goes among the operands that rank
    // equal to it.
    enum class Place { BeforeEquals, AfterEquals, WhereItWas };

    // One change: the operand a slot holds from then on (none: removed).
    struct Change {
        std::size_t slot;
        std::optional<Expression> operand;
        std::int64_t tie;
    };

    // A log over the operands of `list`, those other than numbers indexed
    // by `key`.
    template <typename Key>
    static std::shared_ptr<OperandLog> over(const Expression& list, Key&& key) {
        auto log = std::make_shared<OperandLog>(list.operands());
        const ExprList& operands = log->base_;
        log->slots_.reserve(operands.size());
        for (std::size_t i = 0; i < operands.size(); ++i) {
            const Expression& operand = operands[i];
            const std::uint64_t k = operand.is_number() ? 0 : key(operand);
            log->slots_.push_back({kUnchanged, k, static_cast<std::int64_t>(i)});
            if (operand.is_number())
                log->number_slot_ = i;
            else
                log->index_.emplace(k, i);
        }
        log->live_ = operands.size();
        log->highest_tie_ = static_cast<std::int64_t>(operands.size()) - 1;
        return log;
    }

    explicit OperandLog(ExprList base) : base_(std::move(base)) {}

    const ExprList& base() const { return base_; }

    // Everything below runs under the log's lock.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    // Whether the version that has seen `count` changes may change the log:
    // it has seen all of them (and none was left half made by an exception).
    bool grows_from(std::size_t count) const { return !broken_ && count == changes_.size(); }
    std::size_t changes() const { return changes_.size(); }
    // Whether the log holds so many more changes than operands that the
    // list had better start a new one.
    bool outgrown() const { return changes_.size() > 4 * (live_ + kGrowThroughLogFrom); }

    // ---- The version that has seen every change ----
    // Its number of operands, the slot of its number, and the operand of a slot.
    std::size_t operand_count() const { return live_; }
    std::optional<std::size_t> number_slot() const { return number_slot_; }
    const Expression& operand(std::size_t slot) const {
        const std::size_t change = slots_[slot].last_change;
        return change == kUnchanged ? base_[slot] : *changes_[change].operand;
    }
    // The slot of an operand filed under `key` (a hash; collisions are the
    // caller's to tell apart) for which `matches(operand)` holds.
    template <typename Matches>
    std::optional<std::size_t> find(std::uint64_t key, Matches&& matches) const {
        auto [first, last] = index_.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (matches(operand(it->second))) return it->second;
        return std::nullopt;
    }

    // ---- Changes, each making one more version ----
    // A number goes to the number slot (the list must hold none); any other
    // operand is filed under `key`.
    void insert(Expression operand, std::uint64_t key, Place place);
    // The replacement must be filed under the slot's key (a number replaces
    // the number).
    void replace(std::size_t slot, Expression operand, Place place);
    void remove(std::size_t slot);

    // Where `replacement` goes when it takes the place of `old` in a list in
    // which `old` came first among the operands written: the full step's
    // stable sort leaves it where `old` was among the operands that rank
    // equal to both, else before or after all that rank equal to it.
    static Place place_of_replacement(const Expression& old, const Expression& replacement);

    // What the log holds for all its versions together, read without
    // making any version's operand list: calls visit(operand) for each
    // operand it holds (the base's and every change's) and returns the
    // bytes of its own tables.
    template <typename Visit>
    std::size_t held(Visit&& visit) {
        auto guard = lock();
        for (const Expression& operand : base_) visit(operand);
        for (const Change& change : changes_)
            if (change.operand) visit(*change.operand);
        return base_.capacity() * sizeof(Expression) + changes_.size() * sizeof(Change) +
               slots_.capacity() * sizeof(Slot) + index_.size() * (sizeof(std::uint64_t) + 3 * sizeof(std::size_t));
    }

    // The last of the first `count` changes of each slot (null for a slot
    // they leave alone), by slot.  The changes stay where they are for the
    // log's life, also while others are appended.
    std::vector<const Change*> last_changes(std::size_t count) const;

private:
    static constexpr std::size_t kUnchanged = static_cast<std::size_t>(-1);
    struct Slot {
        std::size_t last_change;  // kUnchanged: the base's operand
        std::uint64_t key;
        std::int64_t tie;
    };

    std::int64_t tie_for(Place place, std::int64_t kept);
    void record(std::size_t slot, std::optional<Expression> operand, std::int64_t tie);
    void unfile(std::size_t slot);

    std::mutex mutex_;
    ExprList base_;
    std::deque<Change> changes_;
    std::vector<Slot> slots_;
    std::unordered_multimap<std::uint64_t, std::size_t> index_;
    std::optional<std::size_t> number_slot_;
    std::size_t live_ = 0;
    std::int64_t lowest_tie_ = 0;
    std::int64_t highest_tie_ = -1;
    bool broken_ = false;
};

// The operand list of a version: the base's operands with the first `count`
// changes applied, in order (see above).
ExprList merged_operands(OperandLog& log, std::size_t count);

// The log a long sum or product grows through, locked at the version that
// has seen all of its changes.
struct LockedLog {
    std::shared_ptr<OperandLog> log;
    std::unique_lock<std::mutex> lock;

    OperandLog* operator->() const { return log.get(); }
    // The version of `kind` that sees every change made so far, flagged `flags`.
    Expression version(ExprKind kind, std::uint8_t flags) const {
        return Expression::grown_list(kind, log, log->changes(), flags);
    }
};

// The log through which `list` (a sum or product, its operand list made or
// not) grows: its own, when it has seen every change of it; else a new log
// over it, whose operands are indexed by `key`.
template <typename Key>
LockedLog log_to_grow(const Expression& list, Key&& key) {
    if (const Expression::PendingOperands* pending = list.pending_operands()) {
        LockedLog own{pending->log, pending->log->lock()};
        if (own->grows_from(pending->count) && !own->outgrown()) return own;
        // Another version of this list changed the log, or it is outgrown:
        // start a new one (unlocked first: making our operand list reads
        // this log).
    }
    std::shared_ptr<OperandLog> log = OperandLog::over(list, key);
    auto lock = log->lock();
    return {std::move(log), std::move(lock)};
}

}  // namespace zentrope
