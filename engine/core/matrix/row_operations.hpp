#pragma once
// The inner loops of elimination and substitution on NumericMatrix rows,
// shared by the floating-point LU factorisations and the inverse.
//
// Results must not depend on how the work is arranged, so every entry
// receives its terms one at a time in a fixed order (the order of the plain
// textbook loop), and floating-point operations are never fused or
// reordered.  What these loops change is only which entries are worked on
// together: several rows are added to a target row in one pass, so each
// target entry is loaded and stored once per pass, and the loop over the
// columns vectorises without reordering any sum.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/matrix/numeric_matrix.hpp"

namespace zentrope {

// target[c] += factors[t]·rows[t][c] for t = 0, 1, …, count − 1 in turn, for
// every column c in [from, to).  No row may overlap the target's columns.
void add_row_multiples(double* target, const double* const* rows, const double* factors, std::size_t count,
                       std::uint64_t from, std::uint64_t to);

// Elimination a few pivots at a time ("panels"): the columns at and beyond
// `from_column` receive the panel's updates afterwards, for every row i from
// `first_row` on: a(i, j) −= multipliers(i, k)·a(k, j) for each pivot row k
// of `pivots` (ascending) below which row i lies, in that order.  That is
// the order in which eliminating one pivot at a time updates each entry, so
// the results are the same.  `multipliers` may be `a` itself when the
// multipliers lie before from_column.
void eliminate_panel_columns(NumericMatrix& a, const NumericMatrix& multipliers,
                             const std::vector<std::uint64_t>& pivots, std::uint64_t first_row,
                             std::uint64_t from_column);

// The number of pivot columns a panel takes.
inline constexpr std::uint64_t kEliminationPanel = 4;

}  // namespace zentrope
