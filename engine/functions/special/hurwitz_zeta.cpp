#include "functions/special/hurwitz_zeta.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zentrope::functions {
namespace {

// B_2j / (2j)!, j = 1, 2, ...: the Euler-Maclaurin coefficients.
constexpr long double kBernoulliOverFactorial[] = {
    0.08333333333333333333333333L,     -0.001388888888888888888888889L,  0.00003306878306878306878306878L,
    -8.267195767195767195767196e-7L,   2.087675698786809897921009e-8L,   -5.284190138687493184847682e-10L,
    1.338253653068467883282698e-11L,   -3.389680296322582866830195e-13L, 8.586062056277844564135905e-15L,
    -2.174868698558061873041516e-16L,  5.509002828360229515202653e-18L,  -1.395446468581252334070769e-19L,
    3.53470703962946747169323e-21L,    -8.953517427037546850402611e-23L,
};

constexpr long double kNegligible = 1e-21L;

// The first term the Euler-Maclaurin tail below leaves out, B_30/30! ·
// s(s+1)...(s+28) / b^29, in units of b^-s: about 2·(s)_29 / (2·pi)^30·b^29.
// Its terms grow like ((s + 2j) / (2·pi·b))^2j, so the tail's own error is
// 1e-21 of it only from about b = s + 9 on (and b = 10 for small s); at b = s
// it is near 1e-14 for s around 10.
long double tail_truncation(long double s, long double b) {
    constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;
    long double bound = 2 / kTwoPi;
    for (int i = 0; i < 29; ++i) bound *= (s + i) / (kTwoPi * b);
    return bound;
}

// Whether the tail may start at b, the terms summed so far adding to `sum`
// and the next one being `term` (all in units of a^-s): from b = 10 on, where
// the tail's error is negligible beside the whole.  A sum whose first terms
// dominate (zeta(s, 1)) starts it early; one that is mostly tail
// (zeta(s, 10.5)) goes on to about s + 9.
bool tail_may_start(long double s, long double b, long double sum, long double term) {
    if (b < 10) return false;
    const long double tail = term * b / (s - 1);  // its leading part
    return term * tail_truncation(s, b) < kNegligible * std::fabs(sum + tail);
}

// sum over k >= 0 of (b + k)^-s, divided by b^-s, for b at the tail start:
// b/(s-1) + 1/2 + sum_j B_2j/(2j)! · s(s+1)...(s+2j-2) / b^(2j-1).
long double euler_maclaurin_tail(long double s, long double b) {
    long double sum = b / (s - 1) + 0.5L;
    long double rising = s / b;  // s(s+1)...(s+2j-2) / b^(2j-1)
    for (int j = 1; j <= static_cast<int>(std::size(kBernoulliOverFactorial)); ++j) {
        long double term = kBernoulliOverFactorial[j - 1] * rising;
        sum += term;
        if (std::fabs(term) < kNegligible * std::fabs(sum)) break;
        rising *= (s + 2 * j - 1) * (s + 2 * j) / (b * b);
    }
    return sum;
}

// (a / (a + k))^s, through log1p: the exponent s·log1p(k/a) is accurate to
// its own few units, where a rounded quotient a/(a + k) raised to a large s
// would lose s units.
long double ratio_power(long double a, long double k, long double s) {
    return k == 0 ? 1.0L : std::exp(-s * std::log1p(k / a));
}

// c^s·(a^-p - b^-p) from ca = c^s·a^-p and cb = c^s·b^-p, where d = a - b
// exactly.  Where the two powers are close their difference is
// -ca·expm1(p·log1p(d/b)), which keeps every place that subtracting them
// would lose; elsewhere the subtraction loses at most a bit or two.
long double difference_of_powers(long double ca, long double cb, long double p, long double d, long double b) {
    const long double exponent = p * std::log1p(d / b);  // p·ln(a/b)
    if (std::fabs(exponent) > 0.5L) return ca - cb;
    return -ca * std::expm1(exponent);
}

// c^s·sum over k >= 0 of [(a + k)^-s - (b + k)^-s] for a and b at the tail
// start, a - b = d: the Euler-Maclaurin sum of the difference, each of its
// terms a difference of two powers taken as above.
long double euler_maclaurin_difference(long double s, long double a, long double b, long double d, long double c) {
    const long double ca = ratio_power(c, a - c, s), cb = ratio_power(c, b - c, s);  // c^s·a^-s, c^s·b^-s
    long double sum = difference_of_powers(ca * a, cb * b, s - 1, d, b) / (s - 1) +
                      difference_of_powers(ca, cb, s, d, b) / 2;
    long double rising = s;  // s(s+1)...(s+2j-2)
    long double a_power = 1 / a, b_power = 1 / b;  // a^-(2j-1), b^-(2j-1)
    for (int j = 1; j <= static_cast<int>(std::size(kBernoulliOverFactorial)); ++j) {
        const long double p = s + 2 * j - 1;
        long double term =
            kBernoulliOverFactorial[j - 1] * rising * difference_of_powers(ca * a_power, cb * b_power, p, d, b);
        sum += term;
        if (std::fabs(term) <= kNegligible * std::fabs(sum)) break;
        rising *= p * (p + 1);
        a_power /= a * a;
        b_power /= b * b;
    }
    return sum;
}

}  // namespace

long double hurwitz_zeta_scaled(long double s, long double a) {
    long double sum = 0;
    long double k = 0;
    long double term = 1;  // (a / (a + k))^s
    // Direct terms until the tail may take over.
    while (!tail_may_start(s, a + k, sum, term)) {
        sum += term;
        k += 1;
        term = ratio_power(a, k, s);
        // For s > 1 the rest is at most term · (1 + (a + k)/(s - 1)).
        if (s > 1 && term * (1 + (a + k) / (s - 1)) < kNegligible * sum) return sum;
    }
    return sum + term * euler_maclaurin_tail(s, a + k);
}

long double hurwitz_zeta_difference_scaled(long double s, long double a, long double b, long double d, long double c) {
    if (d == 0) return 0;
    long double sum = 0;
    for (long double k = 0;; k += 1) {
        const long double ak = a + k, bk = b + k, nearer = std::min(ak, bk);
        const long double ca = ratio_power(c, ak - c, s), cb = ratio_power(c, bk - c, s);
        // Both powers below the long double range: so is the rest.
        if (ca == 0 && cb == 0) return sum;
        // Every term has the sign of b - a: no cancellation among them.
        const long double term = difference_of_powers(ca, cb, s, d, bk);
        // The terms fall like those of zeta(s + 1, nearer) times d·s: its tail
        // may take over where that one's would.
        const long double magnitude = std::fabs(term);
        if (nearer >= 10 && magnitude * tail_truncation(s + 1, nearer) <
                                kNegligible * (std::fabs(sum) + magnitude * nearer / s))
            return sum + euler_maclaurin_difference(s, ak, bk, d, c);
        sum += term;
        // The rest is at most |term|·(1 + (nearer + 1)/s).
        if (magnitude * (1 + (nearer + 1) / s) < kNegligible * std::fabs(sum)) return sum;
    }
}

}  // namespace zentrope::functions
