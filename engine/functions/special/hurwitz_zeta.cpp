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

// sum over k >= 0 of (b + k)^-s, divided by b^-s, for b >= max(10, s):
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

}  // namespace

long double hurwitz_zeta_scaled(long double s, long double a) {
    const long double tail_start = std::max(10.0L, s);
    long double sum = 0;
    long double k = 0;
    long double term = 1;  // (a / (a + k))^s
    // Direct terms while a + k is below the tail's start.
    while (a + k < tail_start) {
        sum += term;
        k += 1;
        term = ratio_power(a, k, s);
        // For s > 1 the rest is at most term · (1 + (a + k)/(s - 1)).
        if (s > 1 && term * (1 + (a + k) / (s - 1)) < kNegligible * sum) return sum;
    }
    return sum + term * euler_maclaurin_tail(s, a + k);
}

}  // namespace zentrope::functions
