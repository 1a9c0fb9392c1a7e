#include "core/matrix/elimination_bound.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

namespace zentrope {

std::string matrix_work(std::string_view work, std::uint64_t n) { return matrix_work(work, n, n); }

std::string matrix_work(std::string_view work, std::uint64_t rows, std::uint64_t cols) {
    return std::string(work) + " of a " + std::to_string(rows) + " × " + std::to_string(cols) + " matrix";
}

EliminationBound::EliminationBound(std::string work, std::string steps, std::vector<double> updates, EntryLife life)
    : work_(std::move(work)),
      steps_(std::move(steps)),
      updates_(std::move(updates)),
      allocated_per_byte_(life == EntryLife::Kept ? kAllocatedPerKeptByte : kAllocatedPerRemadeByte),
      all_updates_(std::accumulate(updates_.begin(), updates_.end(), 0.0)),
      doubling_updates_(life == EntryLife::Kept ? kDoublingPartOfKeptUpdates * all_updates_
                                                 : std::numeric_limits<double>::infinity()),
      measured_updates_(life == EntryLife::Kept ? kMeasuredPartOfKeptUpdates * all_updates_
                                                 : std::numeric_limits<double>::infinity()),
      logs_(life == EntryLife::Kept ? GraphMemory::Logs::AllKept : GraphMemory::Logs::OfPendingVersions),
      start_(nullptr, logs_) {
    if (updates_to_next_measure_ > doubling_updates_)
        updates_to_next_measure_ = std::numeric_limits<double>::infinity();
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
    // The room is read at every measure, however little the forecast: the
    // measure walks what the steps built, which costs more than asking, and
    // a process with little memory left meets its bound at the first
    // measure rather than by running out.
    const double room = ensure_room_for_more(
        work_, bytes_per_update * updates_left,
        "more for its entries (" + byte_text(bytes) + " after " + std::to_string(k + 1) + " of " +
            std::to_string(updates_.size()) + " " + steps_ + ")");
    // The next measure comes once the graph may have doubled (a small one
    // after a thousand updates), so that the walks cost about what the
    // steps did, and before the steps may have taken a quarter of the
    // room: the growth per update may grow as the steps go, and is met
    // again before the memory runs out.  Kept entries are measured within
    // parts of their updates (see EntryLife).
    const double done = all_updates_ - updates_left;
    const double until_doubled = std::max(nodes, kUpdatesBeforeFirstMeasure) / std::max(nodes_per_update, 1.0);
    const double until_quarter_room = room / 4 / std::max(bytes_per_update, 1.0);
    updates_to_next_measure_ =
        done + until_doubled <= doubling_updates_ ? std::min(until_doubled, until_quarter_room) : until_quarter_room;
    if (done + updates_to_next_measure_ > measured_updates_)
        updates_to_next_measure_ = std::numeric_limits<double>::infinity();
}

void EliminationBound::refuse_as_run_out() {
    start_ = GraphMemory(nullptr, logs_);  // its table of nodes goes too
    const std::string total = std::to_string(updates_.size());
    const std::string when = steps_done_ == 0                ? "in the first of " + total + " " + steps_
                             : steps_done_ == updates_.size() ? "after all " + total + " " + steps_
                                                              : "after " + std::to_string(steps_done_) + " of " +
                                                                    total + " " + steps_;
    refuse_as_run_out_of_memory(work_, "for its entries", when);
}

}  // namespace zentrope
