/*
 * Implements exact jet arithmetic and its metering. A jet is kept as integer numerators over one
 * positive denominator; from_parts restores that form and divides out common factors after every
 * operation. Each operation fills a numerator vector by an integer recurrence, with binomial
 * coefficients from PascalRow, then scales it into a jet through over_powers or from_parts. All
 * big products go through JetWork, which adds their limb cost to one running total; check() turns
 * that total into JetWorkExceeded, so an operation can stop after any completed derivative. A
 * PascalRow must be selected for row k before its coefficients are read, and the recurrences
 * select rows in increasing order.
 */
#include "calculus/series/rational_jet.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {

// ---- The jet ----

RationalJet::RationalJet(std::vector<mpz_class> numerators, mpz_class denominator)
    : numerators_(std::move(numerators)), denominator_(std::move(denominator)) {}

// Moves any sign from the denominator onto the numerators, then reduces. Example: (2, −4)/−6
// becomes (−2, 4)/6, then (−1, 2)/3 after dividing by gcd 2.
RationalJet RationalJet::from_parts(std::vector<mpz_class> numerators, mpz_class denominator) {
    if (sgn(denominator) < 0) {
        denominator = -denominator;
        for (mpz_class& n : numerators) n = -n;
    }
    RationalJet jet(std::move(numerators), std::move(denominator));
    jet.reduce();
    return jet;
}

// Entry 0 is c and all later entries are zero. front() needs length ≥ 1.
RationalJet RationalJet::constant(const mpq_class& c, std::size_t length) {
    std::vector<mpz_class> numerators(length);
    numerators.front() = c.get_num();
    return RationalJet(std::move(numerators), c.get_den());
}

// Entry 1 is den/den = 1. Example a = 3/4, length 3: numerators (3, 4, 0) over 4, read back as
// 3/4, 1, 0.
RationalJet RationalJet::variable(const mpq_class& a, std::size_t length) {
    std::vector<mpz_class> numerators(length);
    numerators.front() = a.get_num();
    if (length > 1) numerators[1] = a.get_den();
    return RationalJet(std::move(numerators), a.get_den());
}

// reduce only removes factors shared by every entry, so a single entry can still share one with
// the denominator. Example: (1, 2)/4 gives at(1) = 2/4 → 1/2.
mpq_class RationalJet::at(std::size_t k) const {
    mpq_class q(numerators_[k], denominator_);
    if (denominator_ != 1) q.canonicalize();
    return q;
}

// Divides out what the denominator shares with every numerator.
void RationalJet::reduce() {
    // A denominator of 1 cannot be reduced further. If every numerator is zero, common stays the
    // denominator and the division turns it into 1.
    if (denominator_ == 1) return;
    mpz_class common = denominator_;
    for (const mpz_class& n : numerators_) {
        if (sgn(n) == 0) continue;
        mpz_gcd(common.get_mpz_t(), common.get_mpz_t(), n.get_mpz_t());
        // A gcd of 1 cannot shrink any more, so no division is needed.
        if (common == 1) return;
    }
    for (mpz_class& n : numerators_) mpz_divexact(n.get_mpz_t(), n.get_mpz_t(), common.get_mpz_t());
    mpz_divexact(denominator_.get_mpz_t(), denominator_.get_mpz_t(), common.get_mpz_t());
}

// ---- Metered work ----

namespace {

// The +1 gives zero, which has no limbs, a nonzero cost.
std::uint64_t limbs(const mpz_class& n) { return mpz_size(n.get_mpz_t()) + 1; }

}  // namespace

// The cost is charged before the product is formed. The limit itself is tested only in check().
void JetWork::multiply(mpz_class& out, const mpz_class& a, const mpz_class& b) {
    spent_ += limbs(a) * limbs(b);
    ensure_room_for(a, b);
    mpz_mul(out.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
}

void JetWork::charge(const mpz_class& n) { spent_ += limbs(n); }

// Polls the stop request before the limit test. The limit is passed only when spent_ is strictly
// greater than limit_.
void JetWork::check() const {
    poll_stop_request();
    if (spent_ > limit_) throw JetWorkExceeded{};
}

namespace jet {
namespace {

// ---- Binomial coefficients ----

static_assert(sizeof(unsigned long) * CHAR_BIT >= 64, "rows of Pascal's triangle up to 67 fit an unsigned long");

// Rows 0 … 67 of Pascal's triangle: C(67, 33) < 2^64 < C(68, 34).
constexpr std::size_t kSmallRows = 68;
using SmallRows = std::array<std::array<unsigned long, kSmallRows>, kSmallRows>;

// Each row is built from the one before. Entries beyond a row stay zero from the value-initialised
// array.
constexpr SmallRows small_rows() {
    SmallRows c{};
    for (std::size_t k = 0; k < kSmallRows; ++k) {
        c[k][0] = 1;
        for (std::size_t j = 1; j <= k; ++j) c[k][j] = c[k - 1][j - 1] + (j < k ? c[k - 1][j] : 0);
    }
    return c;
}

// Built at compile time, so small rows cost nothing at run time.
constexpr SmallRows kBinomials = small_rows();

// One row of Pascal's triangle, C(k, 0 … k).  The recurrences below take
// rows in increasing order, so a large row is the one before plus a pass.
class PascalRow {
public:
    // Rows below 68 come from the table, so only k_ changes. A big_ of size k holds row k−1 and is
    // extended by one pass; size k+1 already holds row k. Any other size, including empty or a
    // later row, restarts from row 67.
    void select(std::size_t k, JetWork& work) {
        k_ = k;
        if (k < kSmallRows) return;
        if (big_.size() != k && big_.size() != k + 1) {
            const auto& top = kBinomials[kSmallRows - 1];
            big_.assign(top.begin(), top.end());  // row 67
        }
        while (big_.size() < k + 1) {
            big_.push_back(1);
            // Runs right to left, so big_[j−1] is still the old entry when it is added. The first
            // and the new last entry stay 1.
            for (std::size_t j = big_.size() - 2; j >= 1; --j) {
                big_[j] += big_[j - 1];
                work.charge(big_[j]);
            }
        }
    }

    // acc += C(k, j)·value, or acc -= C(k, j)·value.
    void add_multiple(mpz_class& acc, std::size_t j, const mpz_class& value, bool subtract, JetWork& work) const {
        // Table rows use GMP's multiply-by-unsigned-long forms, which need no temporary and are
        // not charged. Computed rows need a full charged product.
        if (k_ < kSmallRows) {
            const unsigned long c = kBinomials[k_][j];
            if (subtract)
                mpz_submul_ui(acc.get_mpz_t(), value.get_mpz_t(), c);
            else
                mpz_addmul_ui(acc.get_mpz_t(), value.get_mpz_t(), c);
            return;
        }
        mpz_class term;
        work.multiply(term, big_[j], value);
        if (subtract)
            acc -= term;
        else
            acc += term;
    }

private:
    // The row chosen by the last select; add_multiple reads only this row, so j must be at most
    // k_.
    std::size_t k_ = 0;
    std::vector<mpz_class> big_;
};

// The positions of the non-zero entries among the first `length`.
std::vector<std::size_t> nonzero_positions(const std::vector<mpz_class>& entries, std::size_t first,
                                           std::size_t length) {
    // Positions come out ascending; the recurrences rely on this to stop early with break once j
    // passes k.
    std::vector<std::size_t> positions;
    for (std::size_t j = first; j < length; ++j)
        if (sgn(entries[j]) != 0) positions.push_back(j);
    return positions;
}

// acc ± C(k, j)·a·b, for the row of k selected.
void add_binomial_term(mpz_class& acc, const PascalRow& row, std::size_t j, const mpz_class& a, const mpz_class& b,
                       bool subtract, JetWork& work, mpz_class& scratch) {
    // scratch is overwritten; callers share one to avoid reallocating.
    work.multiply(scratch, a, b);
    row.add_multiple(acc, j, scratch, subtract, work);
}

// The jet whose k-th entry is beta[k] / (extra·base^k).
RationalJet over_powers(std::vector<mpz_class> beta, const mpz_class& base, const mpz_class& extra,
                        JetWork& work) {
    // With both factors 1 the entries are already over 1.
    if (base == 1 && extra == 1) return RationalJet::from_parts(std::move(beta), 1);
    mpz_class power = 1;
    // Walks from the highest entry down, so entry k is multiplied by base^(n−1−k) and the shared
    // denominator is extra·base^(n−1). Example n = 3, base 2: β2·1, β1·2, β0·4 over 4·extra. The k
    // > 0 guard skips one unused multiply.
    for (std::size_t k = beta.size(); k-- > 0;) {
        if (power != 1) work.multiply(beta[k], beta[k], power);
        if (k > 0) work.multiply(power, power, base);
        work.check();
    }
    mpz_class denominator;
    work.multiply(denominator, extra, power);
    return RationalJet::from_parts(std::move(beta), std::move(denominator));
}

// b^0, b^1, …, b^(count−1).
std::vector<mpz_class> powers_of(const mpz_class& b, std::size_t count, JetWork& work) {
    // Powers of 1 are filled without charged products. count 0 gives an empty vector.
    std::vector<mpz_class> powers(count);
    if (count > 0) powers[0] = 1;
    for (std::size_t j = 1; j < count; ++j) {
        if (b == 1)
            powers[j] = 1;
        else
            work.multiply(powers[j], powers[j - 1], b);
    }
    return powers;
}

// length must not exceed f's. from_parts reduces again, since dropped entries may have blocked a
// common factor.
RationalJet truncated(const RationalJet& f, std::size_t length) {
    const auto& n = f.numerators();
    return RationalJet::from_parts(std::vector<mpz_class>(n.begin(), n.begin() + static_cast<std::ptrdiff_t>(length)),
                                   f.denominator());
}

// The denominator is positive, so the value's sign is numerator 0's.
bool vanishes_at_point(const RationalJet& f) { return f.value_sign() == 0; }

// The coefficients Q_j = N_(j+1)·D^j through which the derivative f' of
// f = N/D enters the recurrences of exp, sin and cos: with them the k-th
// derivative of the result, times D^k, is an integer.
std::vector<mpz_class> derivative_weights(const RationalJet& f, JetWork& work) {
    // N_(j+1) = f^(j+1)·D, so Q_j = f^(j+1)·D^(j+1); a product Q_j·z_(k−1−j) with z scaled by
    // D^(k−1−j) carries D^k. The result has one entry fewer than f, and power stops at D^(n−2).
    const std::size_t n = f.length();
    std::vector<mpz_class> q(n > 0 ? n - 1 : 0);
    mpz_class power = 1;
    const bool whole = f.denominator() == 1;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        if (whole) {
            q[j] = f.numerators()[j + 1];
            continue;
        }
        work.multiply(q[j], f.numerators()[j + 1], power);
        if (j + 2 < n) work.multiply(power, power, f.denominator());
    }
    return q;
}

// y' = f'·z for k = 1 … n−1 in the scaled integers of derivative_weights:
// y_k = Σ_j C(k−1, j)·Q_j·z_(k−1−j), negated when `subtract`.
void step_by_derivative(std::vector<mpz_class>& y, const std::vector<mpz_class>& z, std::size_t k,
                        const std::vector<mpz_class>& weights, const std::vector<std::size_t>& nonzero,
                        bool subtract, const PascalRow& row, JetWork& work, mpz_class& scratch) {
    // The caller must have selected row k−1. y and z may be the same vector (exp): only z entries
    // below k are read, and y[k] is written after the sum.
    mpz_class acc;
    for (std::size_t j : nonzero) {
        if (j > k - 1) break;
        if (sgn(z[k - 1 - j]) == 0) continue;
        add_binomial_term(acc, row, j, weights[j], z[k - 1 - j], subtract, work, scratch);
    }
    y[k] = std::move(acc);
}

// (sin f, cos f) or (sinh f, cosh f): s' = f'·c, c' = ∓f'·s.
std::optional<std::pair<RationalJet, RationalJet>> circular_pair(const RationalJet& f, bool hyperbolic,
                                                                 JetWork& work) {
    // f(a) = 0 makes sin and sinh 0 and cos and cosh 1 at the point, both exact. In each step, s_k
    // uses c below k, then c_k uses s below k, so the fresh s[k] is not read. Cos is subtracted
    // only in the circular case.
    if (!vanishes_at_point(f)) return std::nullopt;
    const std::size_t n = f.length();
    const std::vector<mpz_class> weights = derivative_weights(f, work);
    const std::vector<std::size_t> nonzero = nonzero_positions(weights, 0, weights.size());
    std::vector<mpz_class> s(n), c(n);
    c[0] = 1;
    PascalRow row;
    mpz_class scratch;
    for (std::size_t k = 1; k < n; ++k) {
        row.select(k - 1, work);
        step_by_derivative(s, c, k, weights, nonzero, false, row, work, scratch);
        step_by_derivative(c, s, k, weights, nonzero, !hyperbolic, row, work, scratch);
        work.check();
    }
    const mpz_class one = 1;
    RationalJet sine = over_powers(std::move(s), f.denominator(), one, work);
    RationalJet cosine = over_powers(std::move(c), f.denominator(), one, work);
    return std::pair{std::move(sine), std::move(cosine)};
}

// tan f or tanh f (s = +1 or −1): y' = f'·(1 + s·y²), with y² kept as it
// grows.  One pass instead of sin, cos, a reciprocal and a product.
std::optional<RationalJet> tangent(const RationalJet& f, int s, JetWork& work) {
    // f(a) = 0 gives y_0 = 0 and rate_0 = 1 + s·0 = 1.
    if (!vanishes_at_point(f)) return std::nullopt;
    const std::size_t n = f.length();
    const std::vector<mpz_class> weights = derivative_weights(f, work);
    const std::vector<std::size_t> nonzero = nonzero_positions(weights, 0, weights.size());
    // y_k and (1 + s·y²)_k, both times D^k.
    std::vector<mpz_class> y(n), rate(n);
    rate[0] = 1;
    PascalRow row;
    mpz_class scratch;
    for (std::size_t k = 1; k < n; ++k) {
        row.select(k - 1, work);
        step_by_derivative(y, rate, k, weights, nonzero, false, row, work, scratch);
        // (y²)_k = Σ_i C(k, i)·y_i·y_(k−i): each product twice but the middle one.
        row.select(k, work);
        // The sum starts at i = 1 because y_0 = 0. Pairs i and k−i share C(k, i) = C(k, k−i).
        // rate_k is first read at step k+1, after it is stored.
        mpz_class square;
        for (std::size_t i = 1; 2 * i <= k; ++i) {
            if (sgn(y[i]) == 0 || sgn(y[k - i]) == 0) continue;
            add_binomial_term(square, row, i, y[i], y[k - i], false, work, scratch);
            if (2 * i != k) add_binomial_term(square, row, i, y[i], y[k - i], false, work, scratch);
        }
        if (s < 0) mpz_neg(square.get_mpz_t(), square.get_mpz_t());
        rate[k] = std::move(square);
        work.check();
    }
    return over_powers(std::move(y), f.denominator(), 1, work);
}

// The exact q-th root of n >= 0, when n is a perfect q-th power.
std::optional<mpz_class> exact_root(const mpz_class& n, const mpz_class& q) {
    // For n ≤ 1 the root is n itself. Callers pass positive numerators and denominators.
    if (n <= 1) return n;
    // If q exceeds the bit length of n > 1, the q-th root is strictly between 1 and 2, so it
    // cannot be exact.
    if (!q.fits_ulong_p() || q.get_ui() > mpz_sizeinbase(n.get_mpz_t(), 2)) return std::nullopt;
    mpz_class root;
    // mpz_root returns zero when the root is not exact.
    if (mpz_root(root.get_mpz_t(), n.get_mpz_t(), q.get_ui()) == 0) return std::nullopt;
    return root;
}

// Splits n as mantissa·2^exponent with the mantissa in [0.5, 1). Example: 8 = 0.5·2^4 gives 4 +
// (−1) = 3.
double log2_of(const mpz_class& n) {
    if (sgn(n) == 0) return 0;
    long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, n.get_mpz_t());
    return static_cast<double>(exponent) + std::log2(std::abs(mantissa));
}

// f(a)^r exactly: an integer power, or a power of an exact root of a
// positive value; nothing otherwise, or when the powers of the root up to
// the derivatives' (|p| + length) pass `max_bits`.
std::optional<mpq_class> exact_power(const mpq_class& value, const mpq_class& r, double max_bits, std::size_t length) {
    // Both parts of the reduced value must be perfect q-th powers. Example 9/4 with r = 3/2: root
    // 3/2, then p = 3 gives 27/8. |p| is limited below 2^32.
    const mpz_class& p = r.get_num();
    if (!p.fits_slong_p() || abs(p) >= (mpz_class(1) << 32)) return std::nullopt;
    mpq_class root = value;
    if (r.get_den() != 1) {
        if (sgn(value) <= 0) return std::nullopt;
        std::optional<mpz_class> numerator = exact_root(value.get_num(), r.get_den());
        if (!numerator) return std::nullopt;
        std::optional<mpz_class> denominator = exact_root(value.get_den(), r.get_den());
        if (!denominator) return std::nullopt;
        root = mpq_class(*numerator, *denominator);
    }
    const long k = p.get_si();
    const double magnitude = static_cast<double>(k < 0 ? -k : k);
    // reach bounds the largest power of the root that the derivatives bring in.
    const double reach = magnitude + static_cast<double>(length);
    if (log2_of(root.get_num()) * reach > max_bits || log2_of(root.get_den()) * reach > max_bits)
        return std::nullopt;
    ensure_room_for_result(bits_of(root) * magnitude);
    mpq_class result;
    const unsigned long e = static_cast<unsigned long>(k < 0 ? -k : k);
    mpz_pow_ui(result.get_num_mpz_t(), root.get_num_mpz_t(), e);
    mpz_pow_ui(result.get_den_mpz_t(), root.get_den_mpz_t(), e);
    // Inverted only for negative p; the caller has ensured f(a) ≠ 0, so result is not zero.
    if (k < 0) result = 1 / result;
    return result;
}

// f^p for a positive integer p by repeated squaring.
RationalJet integer_power(const RationalJet& f, unsigned long p, JetWork& work) {
    // p must be at least 1. Example p = 5: f·f^4, with f^4 = (f²)², so the depth is about 2·log2
    // p.
    if (p == 1) return f;
    if (p % 2 == 1) return product(f, integer_power(f, p - 1, work), work);
    if (p == 2) return product(f, f, work);
    const RationalJet half = integer_power(f, p / 2, work);
    return product(half, half, work);
}

// f^r with f(a) ≠ 0 and y(a) = f(a)^r = u/v given.  From f·y' = r·f'·y,
// in integers η_m = y_m·v·(q·N0)^m (r = p/q, f = N/D):
//   η_(k+1) = Σ_(j=0..k) C(k,j)·A_j·η_(k−j) − Σ_(j=1..k) C(k,j)·B_j·η_(k+1−j),
//   A_j = p·(q·N0)^j·N_(j+1),  B_j = q·(q·N0)^(j−1)·N_j.
RationalJet miller_power(const RationalJet& f, const mpq_class& r, const mpq_class& start, JetWork& work) {
    // Needs N0 ≠ 0 and start = f(a)^r exact. eta_0 = u, the numerator of start, and over_powers
    // divides eta_m by v·(q·N0)^m. A negative base is handled by from_parts' sign flip.
    const std::size_t n = f.length();
    const std::vector<mpz_class>& N = f.numerators();
    const mpz_class& p = r.get_num();
    const mpz_class& q = r.get_den();
    mpz_class base;
    work.multiply(base, q, N[0]);
    const std::vector<mpz_class> powers = powers_of(base, n, work);
    std::vector<mpz_class> a(n > 0 ? n - 1 : 0), b(n);
    mpz_class scratch;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        work.multiply(scratch, powers[j], N[j + 1]);
        work.multiply(a[j], scratch, p);
    }
    for (std::size_t j = 1; j < n; ++j) {
        work.multiply(scratch, powers[j - 1], N[j]);
        work.multiply(b[j], scratch, q);
    }
    const std::vector<std::size_t> a_nonzero = nonzero_positions(a, 0, a.size());
    // B_0 is never used, so b[0] stays zero and positions start at 1.
    const std::vector<std::size_t> b_nonzero = nonzero_positions(b, 1, b.size());
    std::vector<mpz_class> eta(n);
    eta[0] = start.get_num();
    PascalRow row;
    // The subtracted sum reads eta[k+1−j] with j ≥ 1, so only entries already computed are used.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        row.select(k, work);
        mpz_class acc;
        for (std::size_t j : a_nonzero) {
            if (j > k) break;
            if (sgn(eta[k - j]) != 0) add_binomial_term(acc, row, j, a[j], eta[k - j], false, work, scratch);
        }
        for (std::size_t j : b_nonzero) {
            if (j > k) break;
            if (sgn(eta[k + 1 - j]) != 0) add_binomial_term(acc, row, j, b[j], eta[k + 1 - j], true, work, scratch);
        }
        eta[k + 1] = std::move(acc);
        work.check();
    }
    return over_powers(std::move(eta), base, start.get_den(), work);
}

// 1 + s·f² (s = ±1), truncated to `length`.
RationalJet one_plus_square(const RationalJet& f, int s, std::size_t length, JetWork& work) {
    // Truncating first keeps the product at the shorter length. The constant 1 is over denominator
    // 1.
    RationalJet h = truncated(f, length);
    RationalJet square = product(h, h, work);
    return sum(RationalJet::constant(1, length), s > 0 ? square : negated(square), work);
}

// ∫ f'·g with value 0 at the point, where g is built from f truncated to
// one entry less (the derivative of arctan, artanh, arcsin, arsinh).
template <typename Inner>
std::optional<RationalJet> integral_of_derivative_times(const RationalJet& f, JetWork& work, Inner inner) {
    // f(a) = 0 fixes the integral's value at 0. The derivative and g both have length n−1, and the
    // antiderivative brings the result back to n. For length 1 the derivative would be empty, so 0
    // is returned directly.
    if (!vanishes_at_point(f)) return std::nullopt;
    if (f.length() == 1) return RationalJet::constant(0, 1);
    std::optional<RationalJet> g = inner(f.length() - 1);
    if (!g) return std::nullopt;
    return antiderivative(product(derivative(f), *g, work), 0, work);
}

}  // namespace

// Same denominators: numerators add directly, charged by f's sizes. Otherwise both are raised to
// the lcm; example denominators 2 and 3 give common 6 with scales 3 and 2.
RationalJet sum(const RationalJet& f, const RationalJet& g, JetWork& work) {
    const std::size_t n = std::min(f.length(), g.length());
    std::vector<mpz_class> numerators(n);
    if (f.denominator() == g.denominator()) {
        for (std::size_t k = 0; k < n; ++k) {
            work.charge(f.numerators()[k]);
            numerators[k] = f.numerators()[k] + g.numerators()[k];
        }
        work.check();
        return RationalJet::from_parts(std::move(numerators), f.denominator());
    }
    mpz_class common;
    mpz_lcm(common.get_mpz_t(), f.denominator().get_mpz_t(), g.denominator().get_mpz_t());
    const mpz_class f_scale = common / f.denominator();
    const mpz_class g_scale = common / g.denominator();
    mpz_class scratch;
    for (std::size_t k = 0; k < n; ++k) {
        work.multiply(numerators[k], f.numerators()[k], f_scale);
        work.multiply(scratch, g.numerators()[k], g_scale);
        numerators[k] += scratch;
    }
    work.check();
    return RationalJet::from_parts(std::move(numerators), std::move(common));
}

// Not metered; from_parts keeps the denominator positive.
RationalJet negated(const RationalJet& f) {
    std::vector<mpz_class> numerators = f.numerators();
    for (mpz_class& n : numerators) n = -n;
    return RationalJet::from_parts(std::move(numerators), f.denominator());
}

// For c = 0 all numerators are zero, and reduce brings the denominator to 1.
RationalJet scaled(const RationalJet& f, const mpq_class& c, JetWork& work) {
    std::vector<mpz_class> numerators(f.length());
    for (std::size_t k = 0; k < f.length(); ++k) work.multiply(numerators[k], f.numerators()[k], c.get_num());
    mpz_class denominator;
    work.multiply(denominator, f.denominator(), c.get_den());
    work.check();
    return RationalJet::from_parts(std::move(numerators), std::move(denominator));
}

// Leibniz: (fg)^(k) = Σ_j C(k, j)·f^(j)·g^(k−j), over the non-zero
// entries of the sparser factor.
RationalJet product(const RationalJet& f_in, const RationalJet& g_in, JetWork& work) {
    // Leibniz's rule is symmetric, so iterating over the sparser factor gives the same sum with
    // fewer terms. The result is over D_f·D_g.
    const std::size_t n = std::min(f_in.length(), g_in.length());
    std::vector<std::size_t> f_nonzero = nonzero_positions(f_in.numerators(), 0, n);
    std::vector<std::size_t> g_nonzero = nonzero_positions(g_in.numerators(), 0, n);
    const bool swap = g_nonzero.size() < f_nonzero.size();
    const RationalJet& f = swap ? g_in : f_in;
    const RationalJet& g = swap ? f_in : g_in;
    const std::vector<std::size_t>& nonzero = swap ? g_nonzero : f_nonzero;
    std::vector<mpz_class> numerators(n);
    PascalRow row;
    mpz_class scratch;
    for (std::size_t k = 0; k < n; ++k) {
        row.select(k, work);
        for (std::size_t j : nonzero) {
            if (j > k) break;
            const mpz_class& other = g.numerators()[k - j];
            if (sgn(other) != 0) add_binomial_term(numerators[k], row, j, f.numerators()[j], other, false, work, scratch);
        }
        work.check();
    }
    mpz_class denominator;
    work.multiply(denominator, f.denominator(), g.denominator());
    return RationalJet::from_parts(std::move(numerators), std::move(denominator));
}

// With f = N/D and β_k = (1/N)^(k)·N0^(k+1):
//   β_0 = 1,  β_k = −Σ_(j=1..k) C(k, j)·N_j·N0^(j−1)·β_(k−j),
// and 1/f = D·(1/N).
std::optional<RationalJet> reciprocal(const RationalJet& f, JetWork& work) {
    // N is the jet of D·f, so 1/f = D/N. Example N = (2, 1), D = 1: β_1 = −1, entry 1 = −1/(2·2) =
    // −1/4, the derivative of 1/(2+t) at 0.
    if (vanishes_at_point(f)) return std::nullopt;
    const std::size_t n = f.length();
    const std::vector<mpz_class>& N = f.numerators();
    const std::vector<mpz_class> powers = powers_of(N[0], n, work);
    std::vector<mpz_class> weights(n);
    for (std::size_t j = 1; j < n; ++j)
        if (sgn(N[j]) != 0) work.multiply(weights[j], N[j], powers[j - 1]);
    const std::vector<std::size_t> nonzero = nonzero_positions(weights, 1, n);
    std::vector<mpz_class> beta(n);
    beta[0] = 1;
    PascalRow row;
    mpz_class scratch;
    for (std::size_t k = 1; k < n; ++k) {
        row.select(k, work);
        for (std::size_t j : nonzero) {
            if (j > k) break;
            if (sgn(beta[k - j]) != 0) add_binomial_term(beta[k], row, j, weights[j], beta[k - j], true, work, scratch);
        }
        work.check();
    }
    // Multiplying by D here, then dividing by N0·N0^k, gives D·β_k/N0^(k+1).
    if (f.denominator() != 1)
        for (mpz_class& b : beta) work.multiply(b, b, f.denominator());
    return over_powers(std::move(beta), N[0], N[0], work);
}

// r = 0 is turned away. At a zero, only positive integer powers are exact. When p ≥ length every
// entry is zero, since f = O(t) makes f^p = O(t^p), and get_ui is then given p < length.
std::optional<RationalJet> power(const RationalJet& f, const mpq_class& r, double max_value_bits, JetWork& work) {
    if (sgn(r) == 0) return std::nullopt;
    if (vanishes_at_point(f)) {
        // f = O(t): f^p for a positive integer p vanishes to order p.
        if (r.get_den() != 1 || sgn(r) < 0) return std::nullopt;
        if (r.get_num() >= f.length()) return RationalJet::constant(0, f.length());
        return integer_power(f, r.get_num().get_ui(), work);
    }
    // r = −1 goes straight to reciprocal, with no exact start value to check.
    if (r == -1) return reciprocal(f, work);
    std::optional<mpq_class> start = exact_power(f.value(), r, max_value_bits, f.length());
    if (!start) return std::nullopt;
    return miller_power(f, r, *start, work);
}

// Drops entry 0, so every entry moves down one place.
RationalJet derivative(const RationalJet& f) {
    const auto& n = f.numerators();
    return RationalJet::from_parts(std::vector<mpz_class>(n.begin() + 1, n.end()), f.denominator());
}

// Entry 0 is c over the lcm of both denominators. Example f = (1)/2 with c = 1/3: common 6, scale
// 3, numerators (2, 3)/6, read back as 1/3, 1/2.
RationalJet antiderivative(const RationalJet& f, const mpq_class& c, JetWork& work) {
    mpz_class common;
    mpz_lcm(common.get_mpz_t(), f.denominator().get_mpz_t(), c.get_den().get_mpz_t());
    const mpz_class scale = common / f.denominator();
    std::vector<mpz_class> numerators(f.length() + 1);
    numerators[0] = c.get_num() * (common / c.get_den());
    for (std::size_t k = 0; k < f.length(); ++k) work.multiply(numerators[k + 1], f.numerators()[k], scale);
    work.check();
    return RationalJet::from_parts(std::move(numerators), std::move(common));
}

// y' = f'·y with y(a) = 1.
std::optional<RationalJet> exp(const RationalJet& f, JetWork& work) {
    // f(a) = 0 gives y(a) = 1. y is passed as both y and z, so each entry is built from those
    // before it.
    if (!vanishes_at_point(f)) return std::nullopt;
    const std::size_t n = f.length();
    const std::vector<mpz_class> weights = derivative_weights(f, work);
    const std::vector<std::size_t> nonzero = nonzero_positions(weights, 0, weights.size());
    std::vector<mpz_class> y(n);
    y[0] = 1;
    PascalRow row;
    mpz_class scratch;
    for (std::size_t k = 1; k < n; ++k) {
        row.select(k - 1, work);
        step_by_derivative(y, y, k, weights, nonzero, false, row, work, scratch);
        work.check();
    }
    return over_powers(std::move(y), f.denominator(), 1, work);
}

// The circular case subtracts in c' = −f'·s.
std::optional<std::pair<RationalJet, RationalJet>> sin_cos(const RationalJet& f, JetWork& work) {
    return circular_pair(f, false, work);
}

// The hyperbolic case adds in c' = f'·s.
std::optional<std::pair<RationalJet, RationalJet>> sinh_cosh(const RationalJet& f, JetWork& work) {
    return circular_pair(f, true, work);
}

std::optional<RationalJet> tan(const RationalJet& f, JetWork& work) { return tangent(f, 1, work); }

std::optional<RationalJet> tanh(const RationalJet& f, JetWork& work) { return tangent(f, -1, work); }

// ln f = ∫ f'/f, with f(a) = 1.
std::optional<RationalJet> ln(const RationalJet& f, JetWork& work) {
    // f(a) = 1 shows as N0 = D. The truncated jet then has value 1, so reciprocal does not return
    // nothing, and its result is used without a check.
    if (f.numerators().front() != f.denominator()) return std::nullopt;
    if (f.length() == 1) return RationalJet::constant(0, 1);
    std::optional<RationalJet> inverse = reciprocal(truncated(f, f.length() - 1), work);
    return antiderivative(product(derivative(f), *inverse, work), 0, work);
}

// arctan f = ∫ f'/(1 + f²).
std::optional<RationalJet> arctan(const RationalJet& f, JetWork& work) {
    // 1 + f² is 1 at the point, so reciprocal succeeds.
    return integral_of_derivative_times(
        f, work, [&](std::size_t length) { return reciprocal(one_plus_square(f, 1, length, work), work); });
}

// artanh f = ∫ f'/(1 − f²).
std::optional<RationalJet> artanh(const RationalJet& f, JetWork& work) {
    // 1 − f² is 1 at the point, so reciprocal succeeds.
    return integral_of_derivative_times(
        f, work, [&](std::size_t length) { return reciprocal(one_plus_square(f, -1, length, work), work); });
}

// arcsin f = ∫ f'·(1 − f²)^(−1/2).
std::optional<RationalJet> arcsin(const RationalJet& f, JetWork& work) {
    // 1 − f² is 1 at the point, so the −1/2 power starts from the exact root 1.
    return integral_of_derivative_times(f, work, [&](std::size_t length) {
        return power(one_plus_square(f, -1, length, work), mpq_class(-1, 2), 64, work);
    });
}

// arsinh f = ∫ f'·(1 + f²)^(−1/2).
std::optional<RationalJet> arsinh(const RationalJet& f, JetWork& work) {
    // 1 + f² is 1 at the point, so the −1/2 power starts from the exact root 1.
    return integral_of_derivative_times(f, work, [&](std::size_t length) {
        return power(one_plus_square(f, 1, length, work), mpq_class(-1, 2), 64, work);
    });
}

}  // namespace jet
}  // namespace zentrope
