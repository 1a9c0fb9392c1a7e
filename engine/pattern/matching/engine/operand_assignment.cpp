/*
 * Pairs a list of patterns with distinct operands, each drawn from that pattern's candidates and
 * never from an operand marked unavailable. run first gives each pattern, in list order, its first
 * free candidate. Then, for each pattern still without one, it searches breadth first for an
 * augmenting path and shifts the patterns along it. If any such search fails, no complete pairing
 * exists and the result is absent. The result holds one operand per list position.
 */
#include "pattern/matching/engine/operand_assignment.hpp"

namespace zentrope {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

class Assignment {
public:
    // Entries of patterns index candidates; unavailable has one entry per operand and so fixes the
    // operand count.
    Assignment(const std::vector<std::size_t>& patterns, const std::vector<Candidates>& candidates,
               const std::vector<bool>& unavailable)
        : patterns_(patterns), candidates_(candidates), unavailable_(unavailable),
          assigned_(patterns.size(), kNone), owner_(unavailable.size(), kNone) {}

    std::optional<std::vector<std::size_t>> run() {
        for (std::size_t k = 0; k < patterns_.size(); ++k) take_free_operand(k);
        for (std::size_t k = 0; k < patterns_.size(); ++k)
            if (assigned_[k] == kNone && !augment(k)) return std::nullopt;
        return assigned_;
    }

private:
    // Calls visit(operand) on pattern k's available candidates in order
    // until it returns true.
    template <typename Visit>
    void for_each_candidate(std::size_t k, Visit visit) const {
        const Candidates& c = candidates_[patterns_[k]];
        const std::size_t n = unavailable_.size();
        for (std::size_t t = 0; t < c.count(n); ++t)
            if (std::size_t operand = c.at(t); !unavailable_[operand] && visit(operand)) return;
    }

    void give(std::size_t k, std::size_t operand) {
        assigned_[k] = operand;
        owner_[operand] = k;
    }

    void take_free_operand(std::size_t k) {
        for_each_candidate(k, [&](std::size_t operand) {
            if (owner_[operand] != kNone) return false;
            give(k, operand);
            return true;
        });
    }

    // Finds a path from pattern k through taken operands and their owners
    // to a free operand, then moves every pattern on it one step along.
    bool augment(std::size_t k) {
        // Indexed by operand; kNone marks an operand not yet reached in this search.
        std::vector<std::size_t> reached_from(unavailable_.size(), kNone);
        std::vector<std::size_t> queue{k};
        std::size_t free_operand = kNone;
        for (std::size_t head = 0; head < queue.size() && free_operand == kNone; ++head) {
            const std::size_t from = queue[head];
            for_each_candidate(from, [&](std::size_t operand) {
                // Each operand is entered at most once, recording the pattern that reached it for
                // the walk back.
                if (reached_from[operand] != kNone) return false;
                reached_from[operand] = from;
                // Returning true stops this candidate loop, and the set free_operand stops the
                // queue.
                if (owner_[operand] == kNone) {
                    free_operand = operand;
                    return true;
                }
                // The owner may move to another candidate; it is queued at most once, since it
                // owns a single operand.
                queue.push_back(owner_[operand]);
                return false;
            });
        }
        if (free_operand == kNone) return false;
        // Walking back, each pattern takes the operand it reached and frees its old one for the
        // pattern before it. Example: k reaches operand 2 owned by pattern 0, which reaches free
        // operand 5; pattern 0 takes 5, then k takes 2.
        for (std::size_t operand = free_operand;;) {
            const std::size_t pattern = reached_from[operand];
            const std::size_t previous = assigned_[pattern];
            give(pattern, operand);
            if (pattern == k) return true;
            operand = previous;
        }
    }

    const std::vector<std::size_t>& patterns_;
    const std::vector<Candidates>& candidates_;
    const std::vector<bool>& unavailable_;
    std::vector<std::size_t> assigned_;  // operand per pattern
    std::vector<std::size_t> owner_;     // pattern (index into patterns_) per operand
};

}  // namespace

std::optional<std::vector<std::size_t>> assign_operands(const std::vector<std::size_t>& patterns,
                                                        const std::vector<Candidates>& candidates,
                                                        const std::vector<bool>& unavailable) {
    return Assignment(patterns, candidates, unavailable).run();
}

}  // namespace zentrope
