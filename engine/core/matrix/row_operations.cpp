/*
 * Adds scaled source rows into a target row over a column range, and uses that to apply a panel of
 * pivots to the columns past it. add_row_multiples splits the source rows into groups of four,
 * then one group of three, two or one, and each group goes to a fixed-count template that keeps
 * its pointers and factors in local arrays. eliminate_panel_columns builds one such call per row
 * from first_row on. It passes pointers to the pivot rows and the negated multipliers of just the
 * pivots strictly above that row.
 */
#include "core/matrix/row_operations.hpp"

#include "core/guard/stop_request.hpp"

namespace zentrope {
namespace {

// add_row_multiples for a fixed number of rows, kept in registers.
template <std::size_t Count>
void add_multiples(double* __restrict target, const double* const* rows, const double* factors, std::uint64_t from,
                   std::uint64_t to) {
    const double* row[Count];
    double f[Count];
    for (std::size_t t = 0; t < Count; ++t) {
        row[t] = rows[t];
        f[t] = factors[t];
    }
    // Each column's sum starts from the target's current value and adds the rows in ascending t,
    // so running groups one after another keeps every entry's terms in overall ascending order.
    for (std::uint64_t c = from; c < to; ++c) {
        double s = target[c];
        for (std::size_t t = 0; t < Count; ++t) s += f[t] * row[t][c];
        target[c] = s;
    }
}

const double* row_of(const NumericMatrix& m, std::uint64_t i) { return m.data().data() + i * m.cols(); }

}  // namespace

void add_row_multiples(double* target, const double* const* rows, const double* factors, std::size_t count,
                       std::uint64_t from, std::uint64_t to) {
    if (from >= to) return;
    // Reports work in proportion to count × width, so a long call can be interrupted.
    poll_stop_request(1 + count * (to - from) / 1024);
    std::size_t t = 0;
    // Groups of four first; e.g. count 6 runs one group of four, then case 2 for rows 4 and 5.
    for (; t + 4 <= count; t += 4) add_multiples<4>(target, rows + t, factors + t, from, to);
    switch (count - t) {
        case 3: add_multiples<3>(target, rows + t, factors + t, from, to); break;
        case 2: add_multiples<2>(target, rows + t, factors + t, from, to); break;
        case 1: add_multiples<1>(target, rows + t, factors + t, from, to); break;
        default: break;
    }
}

void eliminate_panel_columns(NumericMatrix& a, const NumericMatrix& multipliers,
                             const std::vector<std::uint64_t>& pivots, std::uint64_t first_row,
                             std::uint64_t from_column) {
    const std::uint64_t n = a.rows(), columns = a.cols();
    // Nothing to eliminate: no pivots, or no columns at or past from_column.
    if (pivots.empty() || from_column >= columns) return;
    std::vector<const double*> rows;
    rows.reserve(pivots.size());
    for (std::uint64_t k : pivots) rows.push_back(row_of(a, k));
    std::vector<double> factors(pivots.size());
    std::size_t count = 0;  // the pivots above row i
    for (std::uint64_t i = first_row; i < n; ++i) {
        while (count < pivots.size() && pivots[count] < i) ++count;
        // x − y is x + (−y) exactly, so adding the negated multiples
        // subtracts exactly as the elimination does.
        for (std::size_t t = 0; t < count; ++t) factors[t] = -multipliers(i, pivots[t]);
        // Only pivot rows strictly above i are sources, so row i never reads itself. With pivots
        // {4,5,6,7} and first_row 4, row 4 adds nothing, row 6 adds two rows, and rows from 8 on
        // add all four.
        add_row_multiples(&a(i, 0), rows.data(), factors.data(), count, from_column, columns);
    }
}

}  // namespace zentrope
