#pragma once
// Pairing patterns with operands when each pattern's suitable operands are
// known in advance: a bipartite matching.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope {

// The operands one pattern may take: all of them, or a list in operand order.
struct Candidates {
    bool any = false;
    std::vector<std::uint32_t> list;

    std::size_t count(std::size_t operand_count) const { return any ? operand_count : list.size(); }
    std::size_t at(std::size_t k) const { return any ? k : list[k]; }
};

// Gives each pattern of `patterns` (indices into `candidates`) one of its
// candidate operands, no operand to two patterns and none marked
// `unavailable` (whose size is the operand count).  The patterns first take
// operands greedily, in pattern and operand order; each one left without
// an operand then takes one over along an augmenting path, found breadth
// first.  The operand of each pattern, or absent when no such pairing
// exists.  Each augmenting path costs at most one look at every candidate
// pair.
std::optional<std::vector<std::size_t>> assign_operands(const std::vector<std::size_t>& patterns,
                                                        const std::vector<Candidates>& candidates,
                                                        const std::vector<bool>& unavailable);

}  // namespace zentrope
