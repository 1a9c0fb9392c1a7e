#pragma once
// The Hurwitz zeta function zeta(s, a) = sum over k >= 0 of (a + k)^-s, the
// numerical kernel of polygamma (zeta(n + 1, x)) and of the Riemann zeta
// function (a = 1).

namespace zentrope::functions {

// R with zeta(s, a) = a^-s · R, for a > 0 and s >= 0, s != 1 (beyond the
// sum's convergence, for s < 1, the analytic continuation).  Scaling out
// a^-s keeps R in range when a^-s itself would overflow or underflow.
//
// Direct summation until the terms are negligible or, from a + k = 10 on,
// the error of the Euler-Maclaurin tail is (at the latest about a + k =
// s + 9), then that tail; both stop after a bounded number of terms for
// every s and a.
long double hurwitz_zeta_scaled(long double s, long double a);

// c^s·(zeta(s, a) - zeta(s, b)) for s > 1, a, b > 0 with a - b = d exactly
// and 0 < c <= min(a, b): the sum of the differences of the terms,
// (a + k)^-s - (b + k)^-s, each taken without the loss of subtracting two
// close powers, so the result keeps its relative accuracy however close a
// and b are (exactly 0 for d = 0), where subtracting the two zeta values
// would lose the digits they share.
long double hurwitz_zeta_difference_scaled(long double s, long double a, long double b, long double d, long double c);

}  // namespace zentrope::functions
