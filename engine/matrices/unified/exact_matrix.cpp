/*
 * Works on matrices of exact numbers held as GMP rationals in row-major order, after
 * to_rational_matrix has converted each entry or given up at the first one that is not exact.
 * Determinant and rank first clear each row of denominators into integers and then eliminate
 * without fractions; the positive-definiteness test, the product and the Gauss-Jordan inverse stay
 * in rationals. Before their big-number operations the loops ask for memory for an estimate of the
 * bits involved, and inside row or column loops they poll for a request to stop. classify_entries
 * decides between exact, floating-point and symbolic arithmetic for a matrix.
 */
#include "matrices/unified/exact_matrix.hpp"

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/size_guard.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

namespace {

// Integer rows: each row of `a` times the lcm of its denominators.
std::vector<mpz_class> cleared_rows(const RationalMatrix& a, mpq_class& scale) {
    // Each row is multiplied by the lcm of its own denominators, and scale collects the product of
    // those lcms, so the integer rows have determinant det(a)·scale; the row [1/2, 1/3] becomes
    // [3, 2] and multiplies scale by 6.
    std::vector<mpz_class> out(a.data.size());
    scale = 1;
    for (std::uint64_t i = 0; i < a.rows; ++i) {
        mpz_class l = 1;
        for (std::uint64_t j = 0; j < a.cols; ++j) {
            ensure_room_for(l, a(i, j).get_den());
            mpz_lcm(l.get_mpz_t(), l.get_mpz_t(), a(i, j).get_den_mpz_t());
        }
        for (std::uint64_t j = 0; j < a.cols; ++j) {
            ensure_room_for(a(i, j), l);
            // l / den is exact because every denominator in the row divides the row's lcm.
            out[i * a.cols + j] = a(i, j).get_num() * (l / a(i, j).get_den());
        }
        ensure_room_for(scale, l);
        scale *= l;
    }
    return out;
}

// Checks the memory of an operation on numbers of `bits` bits in all and
// counts it towards the next question whether to stop.
void before_big_step(double bits) {
    // Allows kGmpWorkspaceFactor times the operands' bits for intermediate space; the same bits
    // count towards when the next stop request is polled.
    ensure_room_for_bits(kGmpWorkspaceFactor * bits);
    poll_stop_request_for_bits(bits);
}

}  // namespace

// A matrix with no rows or columns converts to an empty one; the first entry exact_value rejects
// ends the conversion with nothing.
std::optional<RationalMatrix> to_rational_matrix(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    RationalMatrix out{rows, cols, {}};
    out.data.reserve(checked_entry_count(rows, cols, "exact elimination"));
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j) {
            auto value = exact_value(m.get_element(i, j));
            if (!value) return std::nullopt;
            out.data.push_back(std::move(*value));
        }
    return out;
}

// Bareiss elimination: each entry right of and below the pivot becomes (a_ij·a_kk − a_ik·a_kj)
// divided exactly by the previous pivot, so the last pivot is the determinant of the cleared rows
// up to the sign of the swaps. For [[2, 1], [4, 3]] the step at k = 0 sets entry (1, 1) to 3·2 −
// 4·1 = 2, the last pivot, and 2 divided by scale 1 gives 2.
mpq_class rational_determinant(const RationalMatrix& a) {
    const std::uint64_t n = a.rows;
    mpq_class scale;
    std::vector<mpz_class> m = cleared_rows(a, scale);
    auto at = [&](std::uint64_t i, std::uint64_t j) -> mpz_class& { return m[i * n + j]; };
    mpz_class previous = 1;
    int sign = 1;
    for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t p = k;
        while (p < n && at(p, k) == 0) ++p;
        if (p == n) return 0;
        if (p != k) {
            // Every row swap flips the sign of the determinant.
            for (std::uint64_t j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
            sign = -sign;
        }
        for (std::uint64_t i = k + 1; i < n; ++i) {
            // Polled once per row, with the remaining column count as the amount of work.
            poll_stop_request(n - k);
            for (std::uint64_t j = k + 1; j < n; ++j) {
                ensure_room_for_bits(kGmpWorkspaceFactor *
                                     (bits_of(at(i, j)) + bits_of(at(k, k)) + bits_of(at(i, k)) + bits_of(at(k, j))));
                at(i, j) = at(i, j) * at(k, k) - at(i, k) * at(k, j);
                mpz_divexact(at(i, j).get_mpz_t(), at(i, j).get_mpz_t(), previous.get_mpz_t());
            }
            // The j loop starts after column k, so the entry under the pivot is set to zero here;
            // later steps search and update only later columns.
            at(i, k) = 0;
        }
        previous = at(k, k);
    }
    // For n = 0 the loop never runs and the determinant is 1.
    mpq_class det(n == 0 ? mpz_class(1) : mpz_class(sign * previous));
    ensure_room_for(det, scale);
    // Dividing by scale undoes the row clearing, and canonicalize reduces the fraction.
    det /= scale;
    det.canonicalize();
    return det;
}

// Row echelon elimination over the cleared integer rows; a column without a nonzero entry at or
// below row rank is skipped, and the loop ends once every row holds a pivot. For rows [2, 4] and
// [3, 6], column 0 pivots on 2 and row 1 becomes 3·2 − 3·2 = 0 and 6·2 − 3·4 = 0, column 1 has no
// pivot, so the rank is 1. Scaling rows by nonzero lcms leaves the rank unchanged.
std::uint64_t rational_rank(const RationalMatrix& a) {
    mpq_class scale;
    std::vector<mpz_class> m = cleared_rows(a, scale);
    auto at = [&](std::uint64_t i, std::uint64_t j) -> mpz_class& { return m[i * a.cols + j]; };
    std::uint64_t rank = 0;
    for (std::uint64_t col = 0; col < a.cols && rank < a.rows; ++col) {
        std::uint64_t p = rank;
        while (p < a.rows && at(p, col) == 0) ++p;
        if (p == a.rows) continue;
        // The rank needs no sign, so swaps are not counted; p equal to rank swaps the row with
        // itself.
        for (std::uint64_t j = 0; j < a.cols; ++j) std::swap(at(rank, j), at(p, j));
        for (std::uint64_t i = rank + 1; i < a.rows; ++i) {
            poll_stop_request(a.cols - col);
            if (at(i, col) == 0) continue;
            mpz_class factor = at(i, col), pivot = at(rank, col), content = 0;
            for (std::uint64_t j = col; j < a.cols; ++j) {
                ensure_room_for_bits(kGmpWorkspaceFactor *
                                     (bits_of(at(i, j)) + bits_of(pivot) + bits_of(factor) + bits_of(at(rank, j))));
                // Row i becomes row·pivot − factor·pivot row, which keeps every entry an integer
                // without division.
                at(i, j) = at(i, j) * pivot - factor * at(rank, j);
                // content starts at 0, so it ends as the gcd of the new row from column col on; an
                // all-zero row leaves it 0 and skips the division below.
                mpz_gcd(content.get_mpz_t(), content.get_mpz_t(), at(i, j).get_mpz_t());
            }
            // Dividing out the row's content keeps the numbers small.
            if (content > 1)
                for (std::uint64_t j = col; j < a.cols; ++j)
                    mpz_divexact(at(i, j).get_mpz_t(), at(i, j).get_mpz_t(), content.get_mpz_t());
        }
        ++rank;
    }
    return rank;
}

// A non-square matrix is not symmetric; each pair above the diagonal is compared once with its
// mirror.
bool rational_is_symmetric(const RationalMatrix& a) {
    if (a.rows != a.cols) return false;
    for (std::uint64_t i = 0; i < a.rows; ++i)
        for (std::uint64_t j = i + 1; j < a.cols; ++j)
            if (a(i, j) != a(j, i)) return false;
    return true;
}

// Eliminates in rationals without row swaps and requires each pivot to be positive when reached; a
// zero or negative pivot gives false. For [[2, 1], [1, 2]] the factor 1/2 turns row 1 into [0,
// 3/2], both pivots are positive, so the result is true; a 0 × 0 matrix gives true.
bool rational_is_positive_definite(const RationalMatrix& a) {
    if (!rational_is_symmetric(a)) return false;
    RationalMatrix m = a;
    const std::uint64_t n = a.rows;
    for (std::uint64_t k = 0; k < n; ++k) {
        if (sgn(m(k, k)) <= 0) return false;
        for (std::uint64_t i = k + 1; i < n; ++i) {
            poll_stop_request(n - k);
            // Rows already zero in column k need no update.
            if (sgn(m(i, k)) == 0) continue;
            ensure_room_for(m(i, k), m(k, k));
            mpq_class f = m(i, k) / m(k, k);
            for (std::uint64_t j = k; j < n; ++j) {
                ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(m(i, j)) + bits_of(f) + bits_of(m(k, j))));
                m(i, j) -= f * m(k, j);
            }
        }
    }
    return true;
}

RationalMatrix rational_identity(std::uint64_t n) {
    // Value-initialized mpq_class entries are 0, so only the diagonal is set.
    RationalMatrix out{n, n, std::vector<mpq_class>(checked_entry_count(n, n))};
    for (std::uint64_t i = 0; i < n; ++i) out(i, i) = 1;
    return out;
}

// Loops i, k, j so that a zero a(i, k) skips a whole run of products; each c(i, j) accumulates in
// place, with term reused for every product.
RationalMatrix rational_product(const RationalMatrix& a, const RationalMatrix& b) {
    RationalMatrix c{a.rows, b.cols, std::vector<mpq_class>(checked_entry_count(a.rows, b.cols))};
    mpq_class term;
    for (std::uint64_t i = 0; i < a.rows; ++i)
        for (std::uint64_t k = 0; k < a.cols; ++k) {
            poll_stop_request(b.cols);
            if (sgn(a(i, k)) == 0) continue;
            for (std::uint64_t j = 0; j < b.cols; ++j) {
                before_big_step(bits_of(c(i, j)) + bits_of(a(i, k)) + bits_of(b(k, j)));
                term = a(i, k) * b(k, j);
                c(i, j) += term;
            }
        }
    return c;
}

// Gauss-Jordan: every row operation on m is repeated on an identity alongside, so when m has
// become the identity, inverse holds a⁻¹; a column with no nonzero entry at or below row k means
// the matrix is singular. For [[2]] the pivot inverse 1/2 makes the result [[1/2]].
std::optional<RationalMatrix> rational_inverse(const RationalMatrix& a) {
    const std::uint64_t n = a.rows;
    RationalMatrix m = a, inverse = rational_identity(n);
    for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t p = k;
        while (p < n && sgn(m(p, k)) == 0) ++p;
        if (p == n) return std::nullopt;
        for (std::uint64_t j = 0; j < n; ++j) {
            std::swap(m(k, j), m(p, j));
            std::swap(inverse(k, j), inverse(p, j));
        }
        ensure_room_for(m(k, k), m(k, k));
        const mpq_class pivot_inverse = 1 / m(k, k);
        for (std::uint64_t j = 0; j < n; ++j) {
            ensure_room_for(m(k, j), pivot_inverse);
            m(k, j) *= pivot_inverse;
            ensure_room_for(inverse(k, j), pivot_inverse);
            inverse(k, j) *= pivot_inverse;
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            poll_stop_request(n);
            // Column k is cleared in every other row, above the pivot as well as below.
            if (i == k || sgn(m(i, k)) == 0) continue;
            const mpq_class factor = m(i, k);
            for (std::uint64_t j = 0; j < n; ++j) {
                before_big_step(bits_of(m(i, j)) + bits_of(factor) + bits_of(m(k, j)));
                m(i, j) -= factor * m(k, j);
                before_big_step(bits_of(inverse(i, j)) + bits_of(factor) + bits_of(inverse(k, j)));
                inverse(i, j) -= factor * inverse(k, j);
            }
        }
    }
    return inverse;
}

mpq_class rational_trace(const RationalMatrix& a) {
    mpq_class sum = 0;
    // Runs over the shorter of rows and columns, so a non-square matrix sums its leading diagonal.
    for (std::uint64_t i = 0; i < a.rows && i < a.cols; ++i) {
        // A sum of integers is linear; of fractions, cross products and a gcd.
        const bool integers = sum.get_den() == 1 && a(i, i).get_den() == 1;
        ensure_room_for(sum, a(i, i), integers ? BigWork::Sum : BigWork::Any);
        sum += a(i, i);
    }
    return sum;
}

}  // namespace zentrope

namespace zentrope {

// The size is checked before the pass; the first non-number returns Symbolic at once, otherwise a
// single Float makes the class Float, and a matrix without entries is Exact.
EntryClass classify_entries(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    checked_entry_count(rows, cols, "a pass over the entries");
    bool any_float = false;
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j) {
            const Expression& e = m.entry(i, j);
            if (!e.is_number()) return EntryClass::Symbolic;
            any_float = any_float || e.as_number().is_float();
        }
    return any_float ? EntryClass::Float : EntryClass::Exact;
}

}  // namespace zentrope
