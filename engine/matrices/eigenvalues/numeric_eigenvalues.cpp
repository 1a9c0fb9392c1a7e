/*
 * Computes every eigenvalue of a real square matrix in double precision by working in place on one
 * 1-indexed copy of it: the copy is balanced, then reduced to upper Hessenberg form, then deflated
 * by the QR iteration, and each stage relies on the output of the one before. The QR stage writes
 * the real and imaginary parts to the arrays wr and wi at indices 1..n. These are then paired into
 * complex values and sorted. The Hessenberg and QR loops poll for stop requests as they go.
 */
#include "core/guard/stop_request.hpp"
#include "matrices/eigenvalues/numeric_eigenvalues.hpp"

#include <algorithm>
#include <cmath>

namespace zentrope {
namespace {

// The algorithms below index from 1, as they are usually written; row and
// column 0 are unused.
class Work {
public:
    // Allocates (n+1)² doubles so that indices 1..n are valid in both dimensions; row 0 and column
    // 0 stay zero. For n = 3 that is 16 entries, with entry (1,1) at offset 5.
    explicit Work(const NumericMatrix& a) : n_(a.rows()), data_((n_ + 1) * (n_ + 1), 0.0) {
        for (std::uint64_t i = 0; i < n_; ++i)
            for (std::uint64_t j = 0; j < n_; ++j) (*this)(i + 1, j + 1) = a(i, j);
    }
    // Row-major with stride n+1 and no bounds check, so callers must keep i and j at n or below.
    double& operator()(std::uint64_t i, std::uint64_t j) { return data_[i * (n_ + 1) + j]; }
    std::uint64_t n() const { return n_; }

private:
    std::uint64_t n_;
    std::vector<double> data_;
};

// Scales rows and columns by powers of 2 so their norms are comparable;
// exact, and it makes the eigenvalues of badly scaled matrices accurate.
void balance(Work& a) {
    const std::uint64_t n = a.n();
    constexpr double radix = 2.0, square = radix * radix;
    // Repeats until a whole pass scales no row, or until 200 passes have run.
    for (int pass = 0, done = 0; !done && pass < 200; ++pass) {
        done = 1;
        for (std::uint64_t i = 1; i <= n; ++i) {
            double r = 0.0, c = 0.0;
            for (std::uint64_t j = 1; j <= n; ++j)
                if (j != i) {
                    c += std::abs(a(j, i));
                    r += std::abs(a(i, j));
                }
            // A row or column whose off-diagonal part is all zero is skipped, because no power of
            // 2 can bring it into proportion.
            if (c == 0.0 || r == 0.0) continue;
            double g = r / radix, f = 1.0;
            const double s = c + r;
            // Finds a power of 2, f, that brings the column sum c within a factor of 2 of the row
            // sum r. For c = 1 and r = 16 this gives f = 4 and c = 16. The check (16+16)/4 = 8 <
            // 0.95·17 then passes, so row i is divided by 4 and column i is multiplied by 4.
            while (c < g) {
                f *= radix;
                c *= square;
            }
            g = r * radix;
            while (c > g) {
                f /= radix;
                c /= square;
            }
            // Scales only when the new sum is below 95% of the old one, so tiny gains do not keep
            // the passes going.
            if ((c + r) / f < 0.95 * s) {
                done = 0;
                // Dividing row i and multiplying column i by the same f is a similarity transform,
                // so the eigenvalues are unchanged. Because f is a power of 2, no rounding occurs.
                for (std::uint64_t j = 1; j <= n; ++j) a(i, j) /= f;
                for (std::uint64_t j = 1; j <= n; ++j) a(j, i) *= f;
            }
        }
    }
}

// Similarity transforms by stabilised elementary eliminations down to upper
// Hessenberg form; the entries below the subdiagonal are cleared.
void reduce_to_hessenberg(Work& a) {
    const std::uint64_t n = a.n();
    // Clears column m−1 below row m for m = 2..n−1. For n ≤ 2 the matrix is already Hessenberg and
    // the loop does nothing.
    for (std::uint64_t m = 2; m < n; ++m) {
        poll_stop_request(1 + n * n / 1024);
        double x = 0.0;
        std::uint64_t i = m;
        // Takes the entry of largest magnitude as the pivot, so every multiplier y has magnitude
        // at most 1.
        for (std::uint64_t j = m; j <= n; ++j)
            if (std::abs(a(j, m - 1)) > std::abs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        if (i != m) {
            // Swapping rows i and m and then columns i and m is a permutation similarity. The row
            // swap starts at column m−1 because the earlier columns are already zero in both rows.
            for (std::uint64_t j = m - 1; j <= n; ++j) std::swap(a(i, j), a(m, j));
            for (std::uint64_t j = 1; j <= n; ++j) std::swap(a(j, i), a(j, m));
        }
        // A zero pivot means the column is already zero below the subdiagonal.
        if (x == 0.0) continue;
        for (i = m + 1; i <= n; ++i) {
            double y = a(i, m - 1);
            if (y == 0.0) continue;
            y /= x;
            a(i, m - 1) = 0.0;
            // Subtracts y times row m from row i, then adds y times column i to column m, which
            // applies the inverse on the other side and keeps this a similarity.
            for (std::uint64_t j = m; j <= n; ++j) a(i, j) -= y * a(m, j);
            for (std::uint64_t j = 1; j <= n; ++j) a(j, m) += y * a(j, i);
        }
    }
}

// Unlike std::copysign, a sign of −0.0 counts as positive here.
double with_sign(double magnitude, double sign) { return sign >= 0.0 ? std::abs(magnitude) : -std::abs(magnitude); }

// The QR iteration on the Hessenberg matrix; false when an eigenvalue does
// not converge within the allowed iterations.
bool hessenberg_qr(Work& a, std::vector<double>& wr, std::vector<double>& wi) {
    const std::int64_t n = static_cast<std::int64_t>(a.n());
    auto at = [&](std::int64_t i, std::int64_t j) -> double& {
        return a(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j));
    };
    // anorm sums the magnitudes of the Hessenberg part. It is the fallback scale when two
    // neighbouring diagonal entries are both zero.
    double anorm = 0.0;
    for (std::int64_t i = 1; i <= n; ++i)
        for (std::int64_t j = std::max<std::int64_t>(i - 1, 1); j <= n; ++j) anorm += std::abs(at(i, j));
    // nn is the last row of the block not yet deflated. t accumulates the exceptional shifts taken
    // off the diagonal, and is added back to each eigenvalue as it is found.
    std::int64_t nn = n, l = 1;
    double t = 0.0, p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    while (nn >= 1) {
        int its = 0;
        do {
            poll_stop_request(1 + static_cast<std::size_t>(nn) * nn / 1024);
            // A subdiagonal entry counts as negligible when adding it to s leaves s unchanged in
            // double arithmetic. l becomes the top row of the trailing unreduced block, or 1 if no
            // such entry is found.
            for (l = nn; l >= 2; --l) {
                s = std::abs(at(l - 1, l - 1)) + std::abs(at(l, l));
                if (s == 0.0) s = anorm;
                if (std::abs(at(l, l - 1)) + s == s) {
                    at(l, l - 1) = 0.0;
                    break;
                }
            }
            x = at(nn, nn);
            if (l == nn) {
                wr[nn] = x + t;
                wi[nn--] = 0.0;
            } else {
                y = at(nn - 1, nn - 1);
                w = at(nn, nn - 1) * at(nn - 1, nn);
                if (l == nn - 1) {
                    p = 0.5 * (y - x);
                    q = p * p + w;
                    z = std::sqrt(std::abs(q));
                    x += t;
                    if (q >= 0.0) {
                        // Adds z with the sign of p to avoid cancellation, and gets the other root
                        // as x − w/z. For x = 1, y = 3, w = 0: p = 1, z = 2, so the roots are 3
                        // and 1.
                        z = p + with_sign(z, p);
                        wr[nn - 1] = wr[nn] = x + z;
                        if (z != 0.0) wr[nn] = x - w / z;
                        wi[nn - 1] = wi[nn] = 0.0;
                    } else {
                        wr[nn - 1] = wr[nn] = x + p;
                        // A negative q gives the complex pair x+p ± iz; the one with +z is stored
                        // at nn.
                        wi[nn - 1] = -(wi[nn] = z);
                    }
                    nn -= 2;
                } else {
                    // Sixty iterations on one block without deflation fail the whole computation.
                    if (its == 60) return false;
                    if (its == 10 || its == 20 || its == 40) {
                        // Exceptional shift, against cycling.
                        t += x;
                        for (std::int64_t i = 1; i <= nn; ++i) at(i, i) -= x;
                        s = std::abs(at(nn, nn - 1)) + std::abs(at(nn - 1, nn - 2));
                        y = x = 0.75 * s;
                        w = -0.4375 * s * s;
                    }
                    ++its;
                    // Searches upward for two consecutive small subdiagonal entries, so the double
                    // step can start at row m instead of l. p, q and r are scaled by their sum to
                    // avoid overflow.
                    std::int64_t m = nn - 2;
                    for (; m >= l; --m) {
                        z = at(m, m);
                        r = x - z;
                        s = y - z;
                        p = (r * s - w) / at(m + 1, m) + at(m, m + 1);
                        q = at(m + 1, m + 1) - z - r - s;
                        r = at(m + 2, m + 1);
                        s = std::abs(p) + std::abs(q) + std::abs(r);
                        p /= s;
                        q /= s;
                        r /= s;
                        if (m == l) break;
                        const double u = std::abs(at(m, m - 1)) * (std::abs(q) + std::abs(r));
                        const double v = std::abs(p) * (std::abs(at(m - 1, m - 1)) + std::abs(z) + std::abs(at(m + 1, m + 1)));
                        if (u + v == v) break;
                    }
                    // Zeroes the positions two and three below the diagonal from row m+2 down,
                    // because the chase below reads them as part of its bulge.
                    for (std::int64_t i = m + 2; i <= nn; ++i) {
                        at(i, i - 2) = 0.0;
                        if (i != m + 2) at(i, i - 3) = 0.0;
                    }
                    // Chases the bulge downward: each k applies a reflector built from p, q and r
                    // to the rows from the left and to the columns from the right. It uses three
                    // components, or two at k = nn−1.
                    for (std::int64_t k = m; k <= nn - 1; ++k) {
                        if (k != m) {
                            p = at(k, k - 1);
                            q = at(k + 1, k - 1);
                            r = 0.0;
                            if (k != nn - 1) r = at(k + 2, k - 1);
                            if ((x = std::abs(p) + std::abs(q) + std::abs(r)) != 0.0) {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        // s is the norm of (p, q, r) with the sign of p, so p+s cannot cancel.
                        // When s is zero there is nothing to reflect at this k.
                        if ((s = with_sign(std::sqrt(p * p + q * q + r * r), p)) != 0.0) {
                            if (k == m) {
                                if (l != m) at(k, k - 1) = -at(k, k - 1);
                            } else {
                                at(k, k - 1) = -s * x;
                            }
                            p += s;
                            x = p / s;
                            y = q / s;
                            z = r / s;
                            q /= p;
                            r /= p;
                            for (std::int64_t j = k; j <= nn; ++j) {
                                p = at(k, j) + q * at(k + 1, j);
                                if (k != nn - 1) {
                                    p += r * at(k + 2, j);
                                    at(k + 2, j) -= p * z;
                                }
                                at(k + 1, j) -= p * y;
                                at(k, j) -= p * x;
                            }
                            // Updates rows only down to min(nn, k+3), because the Hessenberg shape
                            // plus the bulge leaves zeros below that row.
                            const std::int64_t last = std::min(nn, k + 3);
                            for (std::int64_t i = l; i <= last; ++i) {
                                p = x * at(i, k) + y * at(i, k + 1);
                                if (k != nn - 1) {
                                    p += z * at(i, k + 2);
                                    at(i, k + 2) -= p * r;
                                }
                                at(i, k + 1) -= p * q;
                                at(i, k) -= p;
                            }
                        }
                    }
                }
            }
        } while (l < nn - 1);
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::complex<double>>> numeric_eigenvalues(const NumericMatrix& a) {
    const std::uint64_t n = a.rows();
    // Any non-finite entry returns n NaN values without running the iteration.
    if (std::any_of(a.data().begin(), a.data().end(), [](double v) { return !std::isfinite(v); }))
        return std::vector<std::complex<double>>(n, std::complex<double>(std::nan(""), 0.0));
    Work work(a);
    balance(work);
    reduce_to_hessenberg(work);
    // The arrays have n+1 entries because hessenberg_qr writes indices 1..n.
    std::vector<double> wr(n + 1, 0.0), wi(n + 1, 0.0);
    if (!hessenberg_qr(work, wr, wi)) return std::nullopt;
    std::vector<std::complex<double>> values;
    values.reserve(n);
    for (std::uint64_t i = 1; i <= n; ++i) values.emplace_back(wr[i], wi[i]);
    // A conjugate pair shares its real part, so the member with positive imaginary part comes
    // first. stable_sort keeps equal values in the order they were found.
    std::stable_sort(values.begin(), values.end(), [](const auto& x, const auto& y) {
        return x.real() != y.real() ? x.real() > y.real() : x.imag() > y.imag();
    });
    return values;
}

}  // namespace zentrope
