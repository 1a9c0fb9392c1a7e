#pragma once
// The canonical operand order of sums and products, and the test that says
// whether operands may be reordered at all.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <vector>

#include "core/expression/expression_fwd.hpp"

namespace zentrope {

// Less / equal / greater.  Not a strict weak order (NaN compares equal to
// every number; big integers compare as 0), so sort only with stable_sort_by.
std::weak_ordering canonical_order(const Expression& a, const Expression& b);

// Sorts operands stably by canonical_order.
void canonical_sort(ExprList& operands);

// A stable merge sort that stays memory-safe for any comparator, however
// inconsistent: every index it touches is bounds-checked by construction.
// `less(a, b)` must answer whether a goes strictly before b.
template <typename T, typename Less>
void stable_sort_by(std::vector<T>& items, Less less) {
    const std::size_t n = items.size();
    if (n < 2) return;
    for (std::size_t width = 1; width < n; width *= 2) {
        std::vector<T> merged;
        merged.reserve(n);
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid;
            // Take from the right run only when strictly before: stability.
            while (i < mid && j < hi) merged.push_back(std::move(less(items[j], items[i]) ? items[j++] : items[i++]));
            while (i < mid) merged.push_back(std::move(items[i++]));
            while (j < hi) merged.push_back(std::move(items[j++]));
        }
        items = std::move(merged);
    }
}

}  // namespace zentrope
