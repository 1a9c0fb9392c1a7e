#include "core/matrix/elimination_bound.hpp"

#include <numeric>

#include "core/guard/refusal.hpp"

namespace zentrope {

std::string matrix_work(std::string_view work, std::uint64_t n) {
    return std::string(work) + " of a " + std::to_string(n) + " × " + std::to_string(n) + " matrix";
}

void EliminationBound::check_steps_after(std::size_t k, double bytes_per_update) const {
    if (!(bytes_per_update > 0) || k + 1 >= updates_.size()) return;
    const double updates_left =
        std::accumulate(updates_.begin() + static_cast<std::ptrdiff_t>(k) + 1, updates_.end(), 0.0);
    const double more = bytes_per_update * updates_left;
    if (more < kAskedBytes) return;  // simply allocated, as a buffer of that size would be
    ensure_room_for_more(work_, more,
                         "more for its entries (" + byte_text(measured_bytes_) + " after " + std::to_string(k + 1) +
                             " of " + std::to_string(updates_.size()) + " " + steps_ + ")");
}

}  // namespace zentrope
