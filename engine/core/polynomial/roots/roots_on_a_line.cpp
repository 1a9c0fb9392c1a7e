#include "core/polynomial/roots/roots_on_a_line.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"

namespace zentrope {
namespace {

struct GaussianRational {
    mpq_class re, im;
};

// The real and the imaginary part of p(w + d·t), as polynomials in t.
std::pair<RationalPolynomial, RationalPolynomial> along_line(const std::vector<mpz_class>& p,
                                                             const GaussianRational& w, const GaussianRational& d) {
    const std::size_t n = p.size() - 1;
    // Each coefficient has at most the bits of p's, n times those of w and
    // d, and n for the binomial coefficients.
    double bits = 0;
    for (const mpz_class& a : p) bits = std::max(bits, bits_of(a));
    const double step_bits = bits_of(w.re) + bits_of(w.im) + bits_of(d.re) + bits_of(d.im) + 1;
    ensure_room_for_bits(kGmpWorkspaceFactor * 2 * static_cast<double>(n + 1) *
                         (bits + static_cast<double>(n) * step_bits));
    // Horner's rule: value ← value·(w + d·t) + p[k].
    std::vector<mpq_class> re{mpq_class(p[n])}, im{mpq_class(0)};
    for (std::size_t k = n; k-- > 0;) {
        std::vector<mpq_class> next_re(re.size() + 1), next_im(re.size() + 1);
        for (std::size_t j = 0; j < re.size(); ++j) {
            poll_stop_request(1);
            next_re[j] += re[j] * w.re - im[j] * w.im;
            next_im[j] += re[j] * w.im + im[j] * w.re;
            next_re[j + 1] += re[j] * d.re - im[j] * d.im;
            next_im[j + 1] += re[j] * d.im + im[j] * d.re;
        }
        next_re[0] += p[k];
        re = std::move(next_re);
        im = std::move(next_im);
    }
    return {RationalPolynomial(std::move(re)), RationalPolynomial(std::move(im))};
}

// The number of sign changes along Sturm's sequence at x, zeros skipped.
std::size_t sign_changes(const std::vector<RationalPolynomial>& sequence, const mpq_class& x) {
    std::size_t changes = 0;
    int last = 0;
    for (const RationalPolynomial& s : sequence) {
        const int sign = sgn(s.evaluate(x));
        if (sign == 0) continue;
        if (last != 0 && sign != last) ++changes;
        last = sign;
    }
    return changes;
}

// Whether g has a real root in [low, high]: by Sturm's theorem, the sign
// changes at low less those at high count the distinct roots in (low, high].
bool has_real_root_in(const RationalPolynomial& g, const mpq_class& low, const mpq_class& high) {
    if (g.degree() < 1) return false;
    if (sgn(g.evaluate(low)) == 0 || sgn(g.evaluate(high)) == 0) return true;
    std::vector<RationalPolynomial> sequence{g, g.derivative()};
    for (;;) {
        RationalPolynomial r = divide(sequence[sequence.size() - 2], sequence.back()).remainder;
        if (r.is_zero()) break;
        // −r, scaled by a positive number only: the signs are what counts.
        const mpq_class scale = -1 / abs(r.leading());
        sequence.push_back(r.scaled(scale));
    }
    return sign_changes(sequence, low) > sign_changes(sequence, high);
}

}  // namespace

bool has_root_on_line(const std::vector<mpz_class>& p, FixedPart fixed, const mpq_class& m, const mpq_class& low,
                      const mpq_class& high) {
    // Re z = m: z = m + i·t; Im z = m: z = i·m + t.
    const GaussianRational w = fixed == FixedPart::Real ? GaussianRational{m, 0} : GaussianRational{0, m};
    const GaussianRational d = fixed == FixedPart::Real ? GaussianRational{0, 1} : GaussianRational{1, 0};
    const auto [re, im] = along_line(p, w, d);
    return has_real_root_in(gcd(re, im), low, high);
}

}  // namespace zentrope
