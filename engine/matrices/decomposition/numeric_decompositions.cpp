/*
 * Factors floating-point matrices: Householder QR, Cholesky, a one-sided Jacobi SVD, a rank count
 * from singular values, and the matrix exponential by a degree-6 Padé approximant with scaling and
 * squaring. Small file-local helpers build filled and identity matrices, take column dot products,
 * rotate column pairs and complete orthonormal bases. The exported functions combine these
 * helpers. Long loops call poll_stop_request with a count that grows with the size of the step.
 * Non-finite input gives NaN-filled results of the expected shape (SVD, exponential) or no factor
 * (Cholesky).
 */
#include "core/guard/stop_request.hpp"
#include "matrices/decomposition/numeric_decompositions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zentrope {
namespace {

// Machine epsilon, used as the relative tolerance for Jacobi convergence, negligible singular
// values, rank and Cholesky symmetry.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

bool all_finite(const NumericMatrix& a) {
    return std::all_of(a.data().begin(), a.data().end(), [](double v) { return std::isfinite(v); });
}

NumericMatrix filled(std::uint64_t rows, std::uint64_t cols, double value) {
    NumericMatrix m = NumericMatrix::zeros(rows, cols);
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j) m(i, j) = value;
    return m;
}

NumericMatrix identity_of(std::uint64_t n) {
    NumericMatrix m = NumericMatrix::zeros(n, n);
    for (std::uint64_t i = 0; i < n; ++i) m(i, i) = 1.0;
    return m;
}

NumericMatrix product(const NumericMatrix& a, const NumericMatrix& b) {
    // std::get throws if multiply returns its other alternative; every caller here passes two n ×
    // n matrices.
    return std::get<NumericMatrix>(NumericMatrix::multiply(a, b));
}

double column_dot(const NumericMatrix& m, std::uint64_t p, std::uint64_t q) {
    double sum = 0.0;
    for (std::uint64_t i = 0; i < m.rows(); ++i) sum += m(i, p) * m(i, q);
    return sum;
}

// Applies a plane rotation to columns p and q; with c = 1, s = 0 both stay unchanged.
void rotate_columns(NumericMatrix& m, std::uint64_t p, std::uint64_t q, double c, double s) {
    for (std::uint64_t i = 0; i < m.rows(); ++i) {
        const double x = m(i, p), y = m(i, q);
        m(i, p) = c * x - s * y;
        m(i, q) = s * x + c * y;
    }
}

// Replaces the columns from `keep` on by unit vectors orthogonal to the
// columns before them, so the matrix becomes orthogonal.
void complete_orthonormal_columns(NumericMatrix& u, std::uint64_t keep) {
    const std::uint64_t m = u.rows();
    std::uint64_t next = keep;
    // Tries the standard basis vectors e_0, e_1, … in turn until every column from `keep` on is
    // filled or the basis runs out.
    for (std::uint64_t e = 0; e < m && next < u.cols(); ++e) {
        std::vector<double> v(m, 0.0);
        v[e] = 1.0;
        // A second Gram-Schmidt pass removes what rounding left of the projections after the
        // first.
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint64_t j = 0; j < next; ++j) {
                double d = 0.0;
                for (std::uint64_t i = 0; i < m; ++i) d += u(i, j) * v[i];
                for (std::uint64_t i = 0; i < m; ++i) v[i] -= d * u(i, j);
            }
        double norm = 0.0;
        for (double x : v) norm += x * x;
        norm = std::sqrt(norm);
        // A basis vector that lies in the span of the columns so far leaves almost nothing, so it
        // is skipped rather than normalised.
        if (norm < 1e-8) continue;
        for (std::uint64_t i = 0; i < m; ++i) u(i, next) = v[i] / norm;
        ++next;
    }
}

// One-sided Jacobi on a matrix with at least as many rows as columns.
NumericSVD tall_svd(const NumericMatrix& a) {
    const std::uint64_t m = a.rows(), n = a.cols();
    NumericMatrix w = a;
    NumericMatrix v = identity_of(n);
    // At most 80 sweeps over all column pairs; a sweep that rotates no pair ends the loop early.
    for (int sweep = 0; sweep < 80; ++sweep) {
        bool rotated = false;
        for (std::uint64_t p = 0; p + 1 < n; ++p)
            for (std::uint64_t q = p + 1; q < n; ++q) {
                poll_stop_request(1 + w.rows() / 256);
                const double alpha = column_dot(w, p, p), beta = column_dot(w, q, q), gamma = column_dot(w, p, q);
                // Columns p and q are already orthogonal relative to their norms, so this pair
                // needs no rotation.
                if (gamma == 0.0 || std::abs(gamma) <= kEpsilon * std::sqrt(alpha * beta)) continue;
                rotated = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                // t is the smaller-magnitude root of t² + 2ζt − 1 = 0, so |t| ≤ 1; with alpha =
                // beta, ζ = 0 and copysign gives t = 1, c = s = 1/√2.
                const double t = std::copysign(1.0, zeta) / (std::abs(zeta) + std::sqrt(1.0 + zeta * zeta));
                const double c = 1.0 / std::sqrt(1.0 + t * t), s = c * t;
                rotate_columns(w, p, q, c, s);
                // The same rotation applied to V keeps A·V equal to W.
                rotate_columns(v, p, q, c, s);
            }
        if (!rotated) break;
    }
    std::vector<double> s(n);
    // After convergence the columns of W are orthogonal, and their norms are the singular values.
    for (std::uint64_t j = 0; j < n; ++j) s[j] = std::sqrt(column_dot(w, j, j));
    std::vector<std::uint64_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Descending order; equal values keep their column order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint64_t x, std::uint64_t y) { return s[x] > s[y]; });

    const double largest = n > 0 ? s[order[0]] : 0.0;
    const double negligible = largest * kEpsilon * static_cast<double>(std::max(m, n));
    NumericMatrix u = NumericMatrix::zeros(m, m);
    NumericMatrix v_sorted = NumericMatrix::zeros(n, n);
    std::vector<double> s_sorted(n);
    std::uint64_t kept = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t j = order[k];
        s_sorted[k] = s[j];
        for (std::uint64_t i = 0; i < n; ++i) v_sorted(i, k) = v(i, j);
        // Because the values are sorted, the first negligible one ends the run of kept columns, so
        // columns 0 to kept − 1 of U are the normalised W columns.
        if (s[j] > negligible && kept == k) {
            for (std::uint64_t i = 0; i < m; ++i) u(i, k) = w(i, j) / s[j];
            ++kept;
        }
    }
    // Columns from `kept` to m − 1, zero so far, become an orthonormal completion, making U square
    // and orthogonal.
    complete_orthonormal_columns(u, kept);
    return {std::move(u), std::move(s_sorted), std::move(v_sorted)};
}

// The largest absolute row sum.
double infinity_norm(const NumericMatrix& a) {
    double norm = 0.0;
    for (std::uint64_t i = 0; i < a.rows(); ++i) {
        double row = 0.0;
        for (std::uint64_t j = 0; j < a.cols(); ++j) row += std::abs(a(i, j));
        norm = std::max(norm, row);
    }
    return norm;
}

}  // namespace

NumericQR householder_qr(const NumericMatrix& a) {
    const std::uint64_t m = a.rows(), n = a.cols(), k = std::min(m, n);
    NumericMatrix r = a;
    NumericMatrix q = identity_of(m);
    std::vector<double> v(m);
    for (std::uint64_t j = 0; j < k; ++j) {
        poll_stop_request(1 + m * (m + n) / 1024);
        double norm = 0.0;
        for (std::uint64_t i = j; i < m; ++i) norm += r(i, j) * r(i, j);
        norm = std::sqrt(norm);
        // A column that is already zero on and below the diagonal needs no reflection.
        if (norm == 0.0) continue;
        // The sign is chosen opposite to r(j, j), avoiding cancellation in v; for a column (3, 4),
        // norm 5 gives alpha = −5 and v = (8, 4).
        const double alpha = r(j, j) > 0 ? -norm : norm;
        double v_norm = 0.0;
        for (std::uint64_t i = j; i < m; ++i) {
            v[i] = r(i, j) - (i == j ? alpha : 0.0);
            v_norm += v[i] * v[i];
        }
        v_norm = std::sqrt(v_norm);
        if (v_norm == 0.0) continue;
        for (std::uint64_t i = j; i < m; ++i) v[i] /= v_norm;
        // Applies H = I − 2vvᵀ to R; v is zero above row j, so only rows j and below change.
        for (std::uint64_t c = 0; c < n; ++c) {
            double d = 0.0;
            for (std::uint64_t i = j; i < m; ++i) d += v[i] * r(i, c);
            for (std::uint64_t i = j; i < m; ++i) r(i, c) -= 2.0 * d * v[i];
        }
        // Multiplies Q by H on the right, so Q·R stays equal to A.
        for (std::uint64_t row = 0; row < m; ++row) {
            double d = 0.0;
            for (std::uint64_t i = j; i < m; ++i) d += q(row, i) * v[i];
            for (std::uint64_t i = j; i < m; ++i) q(row, i) -= 2.0 * d * v[i];
        }
        // Clears rounding residue below the diagonal.
        for (std::uint64_t i = j + 1; i < m; ++i) r(i, j) = 0.0;
    }
    NumericMatrix thin_q = NumericMatrix::zeros(m, k);
    NumericMatrix thin_r = NumericMatrix::zeros(k, n);
    for (std::uint64_t j = 0; j < k; ++j) {
        // Flipping column j of Q and row j of R together leaves Q·R unchanged and makes R's
        // diagonal non-negative.
        const double sign = r(j, j) < 0 ? -1.0 : 1.0;
        for (std::uint64_t i = 0; i < m; ++i) thin_q(i, j) = sign * q(i, j);
        for (std::uint64_t c = j; c < n; ++c) thin_r(j, c) = sign * r(j, c);
    }
    return {std::move(thin_q), std::move(thin_r)};
}

std::optional<NumericMatrix> numeric_cholesky(const NumericMatrix& a) {
    const std::uint64_t n = a.rows();
    if (n != a.cols() || !all_finite(a)) return std::nullopt;
    double largest = 0.0;
    for (double x : a.data()) largest = std::max(largest, std::abs(x));
    // Asymmetry allowed relative to the largest entry: 64ε when that entry is 1.
    const double asymmetry = 64.0 * kEpsilon * largest;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = i + 1; j < n; ++j)
            if (std::abs(a(i, j) - a(j, i)) > asymmetry) return std::nullopt;
    NumericMatrix l = NumericMatrix::zeros(n, n);
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j <= i; ++j) {
            poll_stop_request(1 + j / 1024);
            double s = a(i, j);
            for (std::uint64_t k = 0; k < j; ++k) s -= l(i, k) * l(j, k);
            if (i == j) {
                // Written as !(s > 0) so that a NaN pivot is also rejected.
                if (!(s > 0.0)) return std::nullopt;
                l(i, i) = std::sqrt(s);
            } else {
                l(i, j) = s / l(j, j);
            }
        }
    return l;
}

NumericSVD jacobi_svd(const NumericMatrix& a) {
    if (!all_finite(a)) {
        const std::uint64_t k = std::min(a.rows(), a.cols());
        return {filled(a.rows(), a.rows(), std::nan("")), std::vector<double>(k, std::nan("")),
                filled(a.cols(), a.cols(), std::nan(""))};
    }
    if (a.rows() >= a.cols()) return tall_svd(a);
    // For a wide A, the SVD of Aᵀ = U'ΣV'ᵀ gives A = V'ΣU'ᵀ, hence the swap.
    NumericSVD t = tall_svd(a.transposed());
    return {std::move(t.v), std::move(t.s), std::move(t.u)};
}

std::uint64_t numeric_rank(const std::vector<double>& singular_values, std::uint64_t rows, std::uint64_t cols) {
    if (singular_values.empty()) return 0;
    const double largest = *std::max_element(singular_values.begin(), singular_values.end());
    // With largest 2 and a 3 × 4 matrix, the tolerance is 2·4·ε.
    const double tolerance = largest * static_cast<double>(std::max(rows, cols)) * kEpsilon;
    return static_cast<std::uint64_t>(
        std::count_if(singular_values.begin(), singular_values.end(), [&](double s) { return s > tolerance; }));
}

NumericMatrix numeric_exponential(const NumericMatrix& a) {
    const std::uint64_t n = a.rows();
    if (!all_finite(a)) return filled(n, n, std::nan(""));
    const double norm = infinity_norm(a);
    // Beyond 2^11 every entry of e^A overflows or vanishes anyway.
    const int squarings = norm > 0.5 ? std::min(1100, static_cast<int>(std::ceil(std::log2(norm / 0.5)))) : 0;
    NumericMatrix scaled = a;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j) scaled(i, j) = std::ldexp(scaled(i, j), -squarings);

    constexpr int q = 6;
    double c = 0.5;
    NumericMatrix x = scaled;
    NumericMatrix numerator = identity_of(n), denominator = identity_of(n);
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j) {
            numerator(i, j) += c * scaled(i, j);
            denominator(i, j) -= c * scaled(i, j);
        }
    bool positive = true;
    for (int k = 2; k <= q; ++k) {
        // Padé coefficient recurrence from c_1 = 1/2; for k = 2, c = 0.5·5/(2·11) = 5/44.
        c = c * (q - k + 1) / (k * (2 * q - k + 1));
        x = product(scaled, x);
        for (std::uint64_t i = 0; i < n; ++i)
            for (std::uint64_t j = 0; j < n; ++j) {
                numerator(i, j) += c * x(i, j);
                // The denominator is N(−X): even powers are added, odd powers subtracted.
                denominator(i, j) += positive ? c * x(i, j) : -c * x(i, j);
            }
        positive = !positive;
    }
    NumericMatrix e = NumericMatrix::zeros(n, n);
    // One LU factorisation of the denominator solves D·E = N column by column; a failed
    // factorisation or solve yields NaN.
    auto factors = denominator.lu_decomposition();
    if (!std::holds_alternative<NumericLU>(factors)) return filled(n, n, std::nan(""));
    std::vector<double> column(n);
    for (std::uint64_t j = 0; j < n; ++j) {
        for (std::uint64_t i = 0; i < n; ++i) column[i] = numerator(i, j);
        auto solved = NumericMatrix::solve_factored(std::get<NumericLU>(factors), column);
        if (!std::holds_alternative<std::vector<double>>(solved)) return filled(n, n, std::nan(""));
        for (std::uint64_t i = 0; i < n; ++i) e(i, j) = std::get<std::vector<double>>(solved)[i];
    }
    // Each squaring undoes one halving, since e^A = (e^(A/2^s))^(2^s).
    for (int k = 0; k < squarings; ++k) e = product(e, e);
    return e;
}

}  // namespace zentrope
