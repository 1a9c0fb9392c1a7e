// Matching the operands of a sum or product with operand patterns in any
// order.
//
// The operands are tried in their own (canonical) order first.  Below seven
// operands every pairing is tried, in the swap enumeration's order, but a
// pairing whose leading pairs already fail is skipped with all its
// completions, so the search rarely comes near its 720 pairings.
//
// From seven operands on, trying every pairing is out of the question:
//   1. Heads and constants prune first.  A pattern is only ever tried on
//      the operands that could match it: an exact pattern on equal
//      operands, a call pattern on calls of its name and arity, a sum or
//      product pattern on sums or products of as many operands, a wildcard
//      bound on entry on operands equal to its value.  An index of the
//      operands finds them without comparing each pattern with each operand
//      (operand_index.hpp).  A pattern left with no operand fails the match
//      at once.
//   2. A pattern that shares no wildcard name with another pattern of the
//      list matches an operand or not whatever the others bind.  For these
//      independent patterns the pairing is a bipartite matching, solved
//      exactly in polynomial time (operand_assignment.hpp): a greedy pass,
//      each pattern in order taking the first free operand it matches, then
//      an augmenting path for each pattern the pass left without one.
//   3. Linked patterns, those sharing a name, first try the same greedy
//      pass over all patterns.  Should it fail, a search backtracks over
//      the linked patterns, always placing next the one with the fewest
//      operands left that it matches (so a dead end shows as soon as a
//      pattern has none), with the independent patterns paired as in 2 on
//      what the linked ones leave.  It gives up, reporting no match, after a
//      number of match attempts quadratic in the operand count.
// Wherever the greedy pass succeeds, its pairing is the one found.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "core/guard/depth_guard.hpp"
#include "pattern/matching/engine/matching.hpp"
#include "pattern/matching/engine/operand_assignment.hpp"
#include "pattern/matching/engine/operand_index.hpp"

namespace zentrope {
namespace {

using NameList = std::vector<std::string_view>;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The smallest operand count not searched through every pairing.
constexpr std::size_t kFirstBoundedCount = 7;
// The search over linked patterns makes at most
// max(kBudgetFloor, kBudgetPerPair * n * n) match attempts.
constexpr std::size_t kBudgetFloor = 10000;
constexpr std::size_t kBudgetPerPair = 4;

void collect_wildcard_names(const Pattern& p, NameList& out) {
    check_stack_depth();
    auto all = [&](const std::vector<Pattern>& list) {
        for (const Pattern& item : list) collect_wildcard_names(item, out);
    };
    switch (p.kind()) {
        case Pattern::Kind::Wildcard: {
            std::string_view name = p.as<Pattern::Wildcard>().name;
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
            return;
        }
        case Pattern::Kind::Exact: return;
        case Pattern::Kind::Add: return all(p.as<Pattern::Add>().operands);
        case Pattern::Kind::Mul: return all(p.as<Pattern::Mul>().operands);
        case Pattern::Kind::Pow:
            collect_wildcard_names(*p.as<Pattern::Pow>().base, out);
            collect_wildcard_names(*p.as<Pattern::Pow>().exponent, out);
            return;
        case Pattern::Kind::Function: return all(p.as<Pattern::Function>().args);
    }
}

// Undoes failed attempts without copying the bindings: matching only ever
// adds entries, and only under the names of its pattern's wildcards, so an
// attempt is undone by erasing the names it added.
class BindingTrail {
public:
    explicit BindingTrail(PatternBindings& bindings) : bindings_(bindings) {}

    std::size_t mark() const { return added_.size(); }

    // match_pattern(e, p); a failed attempt is undone at once.  `names` are
    // the wildcard names of `p`.
    bool attempt(const Expression& e, const Pattern& p, const NameList& names) {
        const std::size_t start = added_.size();
        const std::size_t size_before = bindings_.size();
        for (std::string_view name : names)
            if (!bindings_.contains(name)) added_.push_back(name);
        const bool matched = match_pattern(e, p, bindings_);
        if (bindings_.size() == size_before) {
            added_.resize(start);
            return matched;
        }
        auto unbound = [&](std::string_view name) { return !bindings_.contains(name); };
        added_.erase(std::remove_if(added_.begin() + static_cast<std::ptrdiff_t>(start), added_.end(), unbound),
                     added_.end());
        if (!matched) undo_to(start);
        return matched;
    }

    // Removes every binding added since `mark`.
    void undo_to(std::size_t mark) {
        for (; added_.size() > mark; added_.pop_back()) bindings_.erase(bindings_.find(added_.back()));
    }

private:
    PatternBindings& bindings_;
    NameList added_;
};

// One pairing problem: n operands, n patterns, the bindings to extend.
class CommutativeMatch {
public:
    CommutativeMatch(const ExprList& operands, const std::vector<Pattern>& patterns, PatternBindings& bindings)
        : operands_(operands), patterns_(patterns), bindings_(bindings), trail_(bindings), names_(patterns.size()) {
        for (std::size_t i = 0; i < patterns.size(); ++i) collect_wildcard_names(patterns[i], names_[i]);
    }

    bool in_order() {
        for (std::size_t i = 0; i < operands_.size(); ++i) {
            if (!attempt(i, i)) {
                trail_.undo_to(0);
                return false;
            }
        }
        return true;
    }

    bool permutations() {
        std::vector<std::size_t> order(operands_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        return extend_permutation(order, 0);
    }

    bool bounded_search();

private:
    bool attempt(std::size_t operand, std::size_t pattern) {
        return trail_.attempt(operands_[operand], patterns_[pattern], names_[pattern]);
    }

    // Whether the pair matches under the present bindings, which it leaves alone.
    bool fits(std::size_t operand, std::size_t pattern) {
        const std::size_t mark = trail_.mark();
        const bool matched = attempt(operand, pattern);
        trail_.undo_to(mark);
        return matched;
    }

    // Entries 0..k-1 of `order` are paired and matched; pairs operand k with
    // each pattern the swap enumeration puts there, in its order.
    bool extend_permutation(const std::vector<std::size_t>& order, std::size_t k) {
        check_stack_depth();
        if (k == order.size()) return true;
        for (std::size_t j = k; j < order.size(); ++j) {
            std::vector<std::size_t> next = order;
            std::swap(next[k], next[j]);
            const std::size_t mark = trail_.mark();
            if (attempt(k, next[k])) {
                if (extend_permutation(next, k + 1)) return true;
                trail_.undo_to(mark);
            }
        }
        return false;
    }

    std::vector<bool> linked_patterns() const;
    std::optional<std::vector<Candidates>> candidates(const std::vector<bool>& linked);
    bool greedy(const std::vector<Candidates>& candidates);
    bool place_independent(const std::vector<std::size_t>& independent, const std::vector<Candidates>& candidates,
                           const std::vector<bool>& taken);
    bool search_linked(const std::vector<std::size_t>& linked, const std::vector<std::size_t>& independent,
                       const std::vector<Candidates>& candidates);

    const ExprList& operands_;
    const std::vector<Pattern>& patterns_;
    PatternBindings& bindings_;
    BindingTrail trail_;
    std::vector<NameList> names_;
    OperandIndex index_{operands_};
};

// The patterns that share a wildcard name with another pattern of the list.
std::vector<bool> CommutativeMatch::linked_patterns() const {
    std::unordered_map<std::string_view, std::size_t> uses;
    for (const NameList& names : names_)
        for (std::string_view name : names) ++uses[name];
    std::vector<bool> linked(names_.size(), false);
    for (std::size_t p = 0; p < names_.size(); ++p)
        linked[p] = std::any_of(names_[p].begin(), names_[p].end(),
                                [&](std::string_view name) { return uses[name] > 1; });
    return linked;
}

// The operands each pattern could match; for an independent pattern, the
// operands it does match.  Absent when some pattern has none.
std::optional<std::vector<Candidates>> CommutativeMatch::candidates(const std::vector<bool>& linked) {
    const std::size_t n = operands_.size();
    std::vector<Candidates> all(n);
    for (std::size_t p = 0; p < n; ++p) {
        const Pattern& pattern = patterns_[p];
        if (pattern.kind() == Pattern::Kind::Wildcard) {
            const auto& wildcard = pattern.as<Pattern::Wildcard>();
            if (!bindings_.contains(wildcard.name) && (linked[p] || !wildcard.constraints)) {
                all[p].any = true;
                continue;
            }
        }
        all[p].list = index_.could_match(pattern, bindings_);
        if (!linked[p])
            std::erase_if(all[p].list, [&](std::uint32_t operand) { return !fits(operand, p); });
        if (all[p].list.empty()) return std::nullopt;
    }
    return all;
}

// Each pattern in order takes the first free operand it matches.
bool CommutativeMatch::greedy(const std::vector<Candidates>& candidates) {
    const std::size_t n = operands_.size();
    std::vector<bool> taken(n, false);
    for (std::size_t p = 0; p < n; ++p) {
        const Candidates& tries = candidates[p];
        std::size_t found = kNone;
        for (std::size_t t = 0; t < tries.count(n) && found == kNone; ++t)
            if (std::size_t operand = tries.at(t); !taken[operand] && attempt(operand, p)) found = operand;
        if (found == kNone) {
            trail_.undo_to(0);
            return false;
        }
        taken[found] = true;
    }
    return true;
}

// Pairs the independent patterns with operands not `taken` and binds their
// wildcards; false (bindings unchanged) when no such pairing exists.
bool CommutativeMatch::place_independent(const std::vector<std::size_t>& independent,
                                         const std::vector<Candidates>& candidates, const std::vector<bool>& taken) {
    std::optional<std::vector<std::size_t>> operands = assign_operands(independent, candidates, taken);
    if (!operands) return false;
    const std::size_t mark = trail_.mark();
    for (std::size_t k = 0; k < independent.size(); ++k) {
        // Matched once already, under bindings that do not touch its names.
        if (!attempt((*operands)[k], independent[k])) {
            trail_.undo_to(mark);
            return false;
        }
    }
    return true;
}

// Backtracking over the linked patterns, the independent ones placed last
// on what the linked ones leave.  Bindings unchanged on failure.
bool CommutativeMatch::search_linked(const std::vector<std::size_t>& linked,
                                     const std::vector<std::size_t>& independent,
                                     const std::vector<Candidates>& candidates) {
    const std::size_t n = operands_.size();
    const std::size_t budget = std::max(kBudgetFloor, kBudgetPerPair * n * n);
    std::size_t attempts = 0;
    std::vector<bool> taken(n, false);
    std::vector<bool> placed(patterns_.size(), false);

    // One level per linked pattern placed: the pattern, the free operands
    // it matched when the level was entered, the next of them to try, and
    // the one it holds.
    struct Level {
        std::size_t pattern = kNone;
        std::vector<std::size_t> options;
        std::size_t next = 0;
        std::size_t mark = 0;
        std::size_t chosen = kNone;
    };
    std::vector<Level> levels(linked.size());

    // Fills `level` with the unplaced linked pattern that matches the fewest
    // free operands; false at a dead end (one matches none) or when the
    // budget runs out.
    auto choose = [&](Level& level) {
        for (std::size_t p : linked) {
            if (placed[p]) continue;
            std::vector<std::size_t> options;
            const Candidates& tries = candidates[p];
            for (std::size_t t = 0; t < tries.count(n); ++t) {
                const std::size_t operand = tries.at(t);
                if (taken[operand]) continue;
                if (++attempts > budget) return false;
                if (fits(operand, p)) options.push_back(operand);
            }
            if (options.empty()) return false;
            if (level.pattern == kNone || options.size() < level.options.size()) {
                level.pattern = p;
                level.options = std::move(options);
            }
        }
        return true;
    };

    std::size_t depth = 0;
    bool entering = true;
    for (;;) {
        if (attempts > budget) {
            trail_.undo_to(0);
            return false;
        }
        if (entering && depth == linked.size()) {
            attempts += independent.size();
            if (place_independent(independent, candidates, taken)) return true;
            entering = false;
            --depth;
            continue;
        }
        Level& level = levels[depth];
        if (entering) {
            level = Level{};
            level.mark = trail_.mark();
            if (choose(level)) {
                placed[level.pattern] = true;
            } else {
                level.options.clear();
            }
        } else if (level.chosen != kNone) {
            taken[level.chosen] = false;
            trail_.undo_to(level.mark);
            level.chosen = kNone;
        }
        if (level.next < level.options.size()) {
            const std::size_t operand = level.options[level.next++];
            ++attempts;
            if (attempt(operand, level.pattern)) {
                taken[operand] = true;
                level.chosen = operand;
                ++depth;
                entering = true;
            } else {
                entering = false;
            }
            continue;
        }
        if (level.pattern != kNone) placed[level.pattern] = false;
        if (depth == 0) {
            trail_.undo_to(0);
            return false;
        }
        --depth;
        entering = false;
    }
}

bool CommutativeMatch::bounded_search() {
    const std::vector<bool> is_linked = linked_patterns();
    std::optional<std::vector<Candidates>> candidates = this->candidates(is_linked);
    if (!candidates) return false;
    std::vector<std::size_t> linked, independent;
    for (std::size_t p = 0; p < patterns_.size(); ++p) (is_linked[p] ? linked : independent).push_back(p);
    if (linked.empty()) return place_independent(independent, *candidates, std::vector<bool>(operands_.size(), false));
    return greedy(*candidates) || search_linked(linked, independent, *candidates);
}

}  // namespace

bool match_commutative(const ExprList& operands, const std::vector<Pattern>& patterns, PatternBindings& bindings) {
    if (patterns.size() == 1) return operands.size() == 1 && match_pattern(operands[0], patterns[0], bindings);
    if (operands.size() != patterns.size()) return false;
    if (operands.empty()) return true;
    const bool noncommutative =
        std::any_of(operands.begin(), operands.end(), [](const Expression& e) { return e.is_noncommutative(); });
    CommutativeMatch match(operands, patterns, bindings);
    if (match.in_order()) return true;
    if (noncommutative) return false;
    return operands.size() < kFirstBoundedCount ? match.permutations() : match.bounded_search();
}

bool match_commutative_permutations(const ExprList& operands, const std::vector<Pattern>& patterns,
                                    PatternBindings& bindings) {
    if (operands.size() != patterns.size()) return false;
    return CommutativeMatch(operands, patterns, bindings).permutations();
}

}  // namespace zentrope
