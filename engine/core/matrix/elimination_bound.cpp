#include "core/matrix/elimination_bound.hpp"

#include <algorithm>
#include <numeric>

#include "core/guard/refusal.hpp"

namespace zentrope {

std::string matrix_work(std::string_view work, std::uint64_t n) {
    return std::string(work) + " of a " + std::to_string(n) + " × " + std::to_string(n) + " matrix";
}

void EliminationBound::check_steps_after(std::size_t k, double bytes, double nodes) {
    const double bytes_per_update = (bytes - measured_bytes_) / updates_since_;
    const double nodes_per_update = (nodes - measured_nodes_) / updates_since_;
    measured_bytes_ = bytes;
    measured_nodes_ = nodes;
    updates_since_ = 0;
    const double updates_left =
        std::accumulate(updates_.begin() + static_cast<std::ptrdiff_t>(std::min(k + 1, updates_.size())),
                        updates_.end(), 0.0);
    // Growth of less than this is simply allocated, as a buffer of that
    // size would be; the system is asked (a few system calls) beyond it.
    double room = kAskedBytes;
    const double more = bytes_per_update * updates_left;
    if (more >= kAskedBytes)
        room = ensure_room_for_more(work_, more,
                                    "more for its entries (" + byte_text(bytes) + " after " + std::to_string(k + 1) +
                                        " of " + std::to_string(updates_.size()) + " " + steps_ + ")");
    // The next measure comes once the graph may have doubled (a small one
    // after a thousand updates), so that the walks cost about what the
    // steps did, and before the steps may have taken a quarter of the
    // room: the growth per update may grow as the steps go, and is met
    // again before the memory runs out.
    const double until_doubled = std::max(nodes, kUpdatesBeforeFirstMeasure) / std::max(nodes_per_update, 1.0);
    const double until_quarter_room = room / 4 / std::max(bytes_per_update, 1.0);
    updates_to_next_measure_ = std::min(until_doubled, until_quarter_room);
}

}  // namespace zentrope
