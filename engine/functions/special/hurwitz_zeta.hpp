#pragma once
// The Hurwitz zeta function zeta(s, a) = sum over k >= 0 of (a + k)^-s, the
// numerical kernel of polygamma (zeta(n + 1, x)) and of the Riemann zeta
// function (a = 1).

namespace zentrope::functions {

// R with zeta(s, a) = a^-s · R, for a > 0 and s >= 0, s != 1 (beyond the
// sum's convergence, for s < 1, the analytic continuation).  Scaling out
// a^-s keeps R in range when a^-s itself would overflow or underflow.
//
// Direct summation until the terms are negligible or a + k reaches
// max(10, s), then the Euler-Maclaurin tail there; both stop after a bounded
// number of terms for every s and a.
long double hurwitz_zeta_scaled(long double s, long double a);

}  // namespace zentrope::functions
