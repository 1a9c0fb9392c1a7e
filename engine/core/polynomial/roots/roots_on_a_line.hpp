#pragma once
// Whether a polynomial has a root on a horizontal or vertical line of the
// complex plane, decided exactly.
//
// The roots of p on the line Re z = m are the points m + i·t with t a real
// common root of the real and the imaginary part of p(m + i·t), two
// polynomials in t with rational coefficients: the real roots of their
// greatest common divisor, which Sturm's theorem counts in an interval.  The
// line Im z = m is taken through p(t + i·m) the same way.  The certified
// roots ask this where a part of a root lies so close to a point halfway
// between two doubles that only an exact answer tells how it rounds.

#include <gmpxx.h>

#include <vector>

namespace zentrope {

// The part of z that the line holds fixed.
enum class FixedPart { Real, Imaginary };

// Whether Σ p[k]·z^k (integers, ascending, degree at least 1, square-free)
// has a root z whose `fixed` part is m and whose other part lies in
// [low, high].  Polls the stop request; refuses numbers out of reach.
bool has_root_on_line(const std::vector<mpz_class>& p, FixedPart fixed, const mpq_class& m, const mpq_class& low,
                      const mpq_class& high);

}  // namespace zentrope
