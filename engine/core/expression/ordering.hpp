#pragma once
// The canonical operand order of sums and products, and the test that says
// whether operands may be reordered at all.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "core/expression/expression_fwd.hpp"
#include "core/expression/number.hpp"

namespace zentrope {

// Less / equal / greater.  Not a strict weak order (NaN compares equal to
// every number; big integers compare as 0), so sort only with stable_sort_by.
std::weak_ordering canonical_order(const Expression& a, const Expression& b);

// The order of pairs of shared nodes that earlier comparisons of one sort
// walked deep into.  The operands of a product rule's result hold one chain
// at every depth (cos(g), cos(sin(g)), cos(sin(sin(g))), ...), and each
// comparison of two of them walks down the chains until they differ: a sort
// would cost the square of the depth.  With the pairs kept, a comparison
// stops where an earlier one met the same pair, and the sort costs the graph.
// Every node of a pair kept must outlive the memo (the operands being sorted
// hold them).
class OrderMemo {
public:
    OrderMemo();
    ~OrderMemo();
    OrderMemo(const OrderMemo&) = delete;
    OrderMemo& operator=(const OrderMemo&) = delete;

    bool empty() const { return size_ == 0; }
    const std::weak_ordering* find(const void* a, const void* b) const;
    void remember(const void* a, const void* b, std::weak_ordering order);

private:
    struct Table;
    std::unique_ptr<Table> table_;
    std::size_t size_ = 0;
};

// canonical_order, with the pairs of one sort kept in `memo`.
std::weak_ordering canonical_order(const Expression& a, const Expression& b, OrderMemo& memo);

// The value a number sorts by: its value as a double, a Rational's
// truncated; big integers deliberately sort as 0.
double exact_sort_value(const Number& n);  // for a BigInteger or Rational
inline double sort_value(const Number& n) {
    if (n.is_integer()) return static_cast<double>(n.as_integer());
    if (n.is_float()) return n.as_float();
    return exact_sort_value(n);
}

// Sorts operands stably by canonical_order.
void canonical_sort(ExprList& operands);

// Merges the ordered runs of `items` that start at `bounds` (ascending,
// from 0, then items.size()) into one, stably.  Memory-safe for any
// comparator: every index it touches is bounds-checked by construction.
template <typename T, typename Less>
void merge_runs(std::vector<T>& items, Less less, std::vector<std::size_t> bounds) {
    const std::size_t n = items.size();
    while (bounds.size() > 2) {
        std::vector<T> merged;
        merged.reserve(n);
        std::vector<std::size_t> merged_bounds{0};
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            std::size_t lo = bounds[r], mid = bounds[r + 1];
            std::size_t hi = r + 2 < bounds.size() ? bounds[r + 2] : mid;
            std::size_t i = lo, j = mid;
            // Take from the right run only when strictly before: stability.
            while (i < mid && j < hi) merged.push_back(std::move(less(items[j], items[i]) ? items[j++] : items[i++]));
            while (i < mid) merged.push_back(std::move(items[i++]));
            while (j < hi) merged.push_back(std::move(items[j++]));
            merged_bounds.push_back(hi);
        }
        items = std::move(merged);
        bounds = std::move(merged_bounds);
    }
}

// A stable natural merge sort that stays memory-safe for any comparator,
// however inconsistent.  Already-ordered runs are found first, so a sorted
// list with a few new operands costs linear time (sums grow one term at a
// time).  `less(a, b)` must answer whether a goes strictly before b.
template <typename T, typename Less>
void stable_sort_by(std::vector<T>& items, Less less) {
    const std::size_t n = items.size();
    std::size_t first_break = 1;
    while (first_break < n && !less(items[first_break], items[first_break - 1])) ++first_break;
    if (first_break >= n) return;  // one ordered run: nothing to do, nothing allocated
    std::vector<std::size_t> bounds{0, first_break};  // starts of the ordered runs, then n
    for (std::size_t i = first_break + 1; i < n; ++i)
        if (less(items[i], items[i - 1])) bounds.push_back(i);
    bounds.push_back(n);
    merge_runs(items, less, std::move(bounds));
}

// Merges the ordered runs items[lo, mid) and items[mid, hi) into `out`,
// stably, for a consistent order.  When one run is far shorter than the
// other, each of its items finds its place in the longer one by binary
// search: a few items meeting a long run cost a few comparisons each, not
// one per item of the run.
template <typename T, typename Less>
void merge_two_runs(std::vector<T>& items, std::vector<T>& out, std::size_t lo, std::size_t mid, std::size_t hi,
                    Less less) {
    std::size_t i = lo, j = mid;
    constexpr std::size_t kFarShorter = 8;
    if ((mid - lo) * kFarShorter > hi - mid && (hi - mid) * kFarShorter > mid - lo) {
        // Take from the right run only when strictly before: stability.
        while (i < mid && j < hi) out.push_back(std::move(less(items[j], items[i]) ? items[j++] : items[i++]));
    } else if (mid - lo <= hi - mid) {
        // Each left item goes before the first right item not strictly before it.
        while (i < mid) {
            const std::size_t place = static_cast<std::size_t>(
                std::partition_point(items.begin() + j, items.begin() + hi, [&](const T& r) { return less(r, items[i]); }) -
                items.begin());
            while (j < place) out.push_back(std::move(items[j++]));
            out.push_back(std::move(items[i++]));
        }
    } else {
        // Each right item goes after the last left item not strictly after it.
        while (j < hi) {
            const std::size_t place = static_cast<std::size_t>(
                std::partition_point(items.begin() + i, items.begin() + mid, [&](const T& l) { return !less(items[j], l); }) -
                items.begin());
            while (i < place) out.push_back(std::move(items[i++]));
            out.push_back(std::move(items[j++]));
        }
    }
    while (i < mid) out.push_back(std::move(items[i++]));
    while (j < hi) out.push_back(std::move(items[j++]));
}

// The same for items known to be ordered runs that start at `run_starts`
// (ascending): the order is looked at only where two runs meet, and a short
// list is sorted in place by stable insertion, without allocating.  With a
// consistent order that is the stable sort; with any order, memory-safe.
template <typename T, typename Less>
void stable_sort_runs(std::vector<T>& items, Less less, std::span<const std::size_t> run_starts) {
    const std::size_t n = items.size();
    auto breaks = [&](std::size_t start) { return start > 0 && start < n && less(items[start], items[start - 1]); };
    auto run = run_starts.begin();
    while (run != run_starts.end() && !breaks(*run)) ++run;
    if (run == run_starts.end()) return;  // the runs follow each other in order
    constexpr std::size_t kInsertUpTo = 16;
    if (n <= kInsertUpTo) {
        for (std::size_t i = *run; i < n; ++i) {
            if (!less(items[i], items[i - 1])) continue;
            T item = std::move(items[i]);
            std::size_t j = i;
            do {
                items[j] = std::move(items[j - 1]);
                --j;
            } while (j > 0 && less(item, items[j - 1]));  // after the items it ranks equal to
            items[j] = std::move(item);
        }
        return;
    }
    std::vector<std::size_t> bounds{0};
    for (; run != run_starts.end(); ++run)
        if (*run > bounds.back() && breaks(*run)) bounds.push_back(*run);
    bounds.push_back(n);
    while (bounds.size() > 2) {
        std::vector<T> merged;
        merged.reserve(n);
        std::vector<std::size_t> merged_bounds{0};
        for (std::size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const std::size_t lo = bounds[r], mid = bounds[r + 1];
            const std::size_t hi = r + 2 < bounds.size() ? bounds[r + 2] : mid;
            merge_two_runs(items, merged, lo, mid, hi, less);
            merged_bounds.push_back(hi);
        }
        items = std::move(merged);
        bounds = std::move(merged_bounds);
    }
}

// canonical_sort for operands made of runs already in canonical order.
void canonical_sort_runs(ExprList& operands, std::span<const std::size_t> run_starts);

}  // namespace zentrope
