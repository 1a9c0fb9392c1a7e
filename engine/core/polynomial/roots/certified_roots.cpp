#include "core/polynomial/roots/certified_roots.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/refusal.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/roots/rational_roots.hpp"
#include "core/polynomial/roots/roots_on_a_line.hpp"

namespace zentrope {
namespace {

using Coefficients = std::vector<mpz_class>;
using Approximation = std::complex<double>;

std::size_t degree(const Coefficients& p) { return p.size() - 1; }

double bits_of_largest(const Coefficients& p) {
    double bits = 0;
    for (const mpz_class& a : p) bits = std::max(bits, static_cast<double>(mpz_sizeinbase(a.get_mpz_t(), 2)));
    return bits;
}

// ---- Complex numbers of GMP floats, all of one precision ----

struct BigComplex {
    mpf_class re, im;
};

mp_bitcnt_t precision_of(const BigComplex& z) { return z.re.get_prec(); }

BigComplex big_complex(Approximation z, mp_bitcnt_t precision) {
    return {mpf_class(z.real(), precision), mpf_class(z.imag(), precision)};
}

BigComplex operator+(const BigComplex& a, const BigComplex& b) {
    const mp_bitcnt_t p = precision_of(a);
    return {mpf_class(a.re + b.re, p), mpf_class(a.im + b.im, p)};
}

BigComplex operator-(const BigComplex& a, const BigComplex& b) {
    const mp_bitcnt_t p = precision_of(a);
    return {mpf_class(a.re - b.re, p), mpf_class(a.im - b.im, p)};
}

BigComplex operator*(const BigComplex& a, const BigComplex& b) {
    const mp_bitcnt_t p = precision_of(a);
    return {mpf_class(a.re * b.re - a.im * b.im, p), mpf_class(a.re * b.im + a.im * b.re, p)};
}

// |z|².
mpf_class norm(const BigComplex& z) { return mpf_class(z.re * z.re + z.im * z.im, precision_of(z)); }

// log2 |x|, −∞ for 0.
double log2_of(const mpf_class& x) {
    if (sgn(x) == 0) return -HUGE_VAL;
    long exponent = 0;
    const double mantissa = mpf_get_d_2exp(&exponent, x.get_mpf_t());
    return static_cast<double>(exponent) + std::log2(std::abs(mantissa));
}

BigComplex conjugate(const BigComplex& z) { return {z.re, mpf_class(-z.im, precision_of(z))}; }

// −conj(z): z mirrored in the imaginary axis.
BigComplex mirrored(const BigComplex& z) { return {mpf_class(-z.re, precision_of(z)), z.im}; }

// The index of the point nearest to `target`, the first of equals.
std::size_t nearest(const std::vector<BigComplex>& points, const BigComplex& target) {
    std::size_t best = 0;
    mpf_class best_distance = norm(points[0] - target);
    for (std::size_t j = 1; j < points.size(); ++j) {
        poll_stop_request(1);
        mpf_class distance = norm(points[j] - target);
        if (distance < best_distance) {
            best = j;
            best_distance = std::move(distance);
        }
    }
    return best;
}

// ---- Newton polygons ----

// r·e^(iθ) with log2 r given, also beyond the range of doubles.
BigComplex on_circle(double log2_radius, double angle, mp_bitcnt_t precision) {
    const double whole = std::floor(log2_radius);
    BigComplex z = big_complex(std::polar(std::exp2(log2_radius - whole), angle), precision);
    for (mpf_class* part : {&z.re, &z.im}) {
        if (whole >= 0)
            mpf_mul_2exp(part->get_mpf_t(), part->get_mpf_t(), static_cast<mp_bitcnt_t>(whole));
        else
            mpf_div_2exp(part->get_mpf_t(), part->get_mpf_t(), static_cast<mp_bitcnt_t>(-whole));
    }
    return z;
}

// The Newton polygon of a polynomial from the log2 magnitudes of its
// coefficients (ascending, −∞ for 0): the upper convex hull of the points
// (k, log2|a_k|).  An edge from k to l stands for l − k roots of modulus
// about |a_k/a_l|^(1/(l−k)), within a factor that depends on the degree
// only; the coefficients 0 below the first non-zero one for roots at 0.
struct PolygonEdge {
    double log2_radius;  // −∞ for the roots at 0
    std::size_t count;
};

std::vector<PolygonEdge> newton_polygon(const std::vector<double>& log2_magnitudes) {
    std::vector<std::pair<std::size_t, double>> hull;  // (k, log2|a_k|)
    for (std::size_t k = 0; k < log2_magnitudes.size(); ++k) {
        if (!std::isfinite(log2_magnitudes[k])) continue;
        const std::pair<std::size_t, double> point{k, log2_magnitudes[k]};
        while (hull.size() >= 2) {
            const auto& [x1, y1] = hull[hull.size() - 2];
            const auto& [x2, y2] = hull.back();
            // The middle point goes where it lies on or below the chord.
            if ((y2 - y1) * static_cast<double>(k - x1) > (point.second - y1) * static_cast<double>(x2 - x1)) break;
            hull.pop_back();
        }
        hull.push_back(point);
    }
    std::vector<PolygonEdge> edges;
    if (hull.empty()) return edges;
    if (hull.front().first > 0) edges.push_back({-HUGE_VAL, hull.front().first});
    for (std::size_t e = 0; e + 1 < hull.size(); ++e) {
        const std::size_t count = hull[e + 1].first - hull[e].first;
        edges.push_back({(hull[e].second - hull[e + 1].second) / static_cast<double>(count), count});
    }
    return edges;
}

// Points around `centre` for the roots of a polynomial in (z − centre) whose
// coefficients have these log2 magnitudes: on the circles of its Newton
// polygon, turned off the axes and from each other's mirror images.  Roots
// of very different sizes each get their own size, however far it is from
// the range of doubles; roots at the centre itself (also where the
// coefficients below cancelled in rounding) a circle inside all others, no
// farther than the precision can tell from the centre.
std::vector<BigComplex> points_on_polygon(const std::vector<double>& log2_magnitudes, const BigComplex& centre) {
    const std::vector<PolygonEdge> edges = newton_polygon(log2_magnitudes);
    const mp_bitcnt_t precision = precision_of(centre);
    double inner = 0.0;
    for (const PolygonEdge& edge : edges)
        if (std::isfinite(edge.log2_radius)) inner = std::min(inner, edge.log2_radius - 8);
    const double rounding = log2_of(norm(centre)) / 2 - static_cast<double>(precision);
    if (std::isfinite(rounding)) inner = std::min(inner, rounding);
    std::vector<BigComplex> points;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const double count = static_cast<double>(edges[e].count);
        const double log2_radius = std::isfinite(edges[e].log2_radius) ? edges[e].log2_radius : inner;
        for (double k = 0; k < count; ++k) {
            const double angle = 2 * std::numbers::pi * k / count + 0.4 + 0.9 * static_cast<double>(e);
            points.push_back(centre + on_circle(log2_radius, angle, precision));
        }
    }
    return points;
}

// ---- The iteration ----

// Aberth and Ehrlich's simultaneous iteration: each root moves by the Newton
// step of p divided by the pull of the others, z_i −= N/(1 − N·Σ_{j≠i}
// 1/(z_i − z_j)) with N = p(z_i)/p′(z_i); cubically convergent near simple
// roots, and the pull keeps two approximations from settling on one root.
// Its arithmetic works in place on numbers made once per precision: a
// sweep makes no allocation.
class AberthIteration {
public:
    AberthIteration(const Coefficients& p, std::vector<BigComplex> starts) : p_(p), points_(std::move(starts)) {}

    void set_precision(mp_bitcnt_t precision) {
        precision_ = precision;
        coefficients_.clear();
        magnitudes_.clear();
        for (const mpz_class& a : p_) {
            coefficients_.emplace_back(a, precision);
            magnitudes_.emplace_back(abs(a), precision);
        }
        for (BigComplex& z : points_) z = {mpf_class(z.re, precision), mpf_class(z.im, precision)};
        for (mpf_class* t : {&value_.re, &value_.im, &derivative_.re, &derivative_.im, &pull_.re, &pull_.im,
                             &step_.re, &step_.im, &product_.re, &product_.im, &scale_, &modulus_, &a_, &b_, &c_})
            t->set_prec(precision);
    }

    const std::vector<BigComplex>& points() const { return points_; }
    void move(std::size_t i, BigComplex z) { points_[i] = std::move(z); }

    // Sweeps, each root updated in turn with the others' newest values,
    // until every root is settled or stalled at this precision, or the
    // sweeps run out.  A root is stalled when it has moved by less than
    // 2^-24 of its size but by no less than a quarter of its last move in
    // each of several sweeps: the linear approach to a cluster that the
    // caller restarts (restarted() below), where further sweeps gain a bit
    // or two each.
    void refine() {
        const std::size_t n = points_.size();
        const std::size_t cost = 1 + n * (precision_ / 64);
        std::vector<bool> settled(n, false);
        std::vector<double> last_move(n, HUGE_VAL);
        std::vector<int> slow_sweeps(n, 0);
        const std::size_t sweeps = 60 + 2 * n;
        for (std::size_t sweep = 0; sweep < sweeps; ++sweep) {
            bool all_settled = true;
            for (std::size_t i = 0; i < n; ++i) {
                if (settled[i]) continue;
                poll_stop_request(cost);
                settled[i] = update(i);
                const bool slow = log2_move_ < log2_size_ - 24 && log2_move_ > last_move[i] - 2;
                slow_sweeps[i] = slow ? slow_sweeps[i] + 1 : 0;
                last_move[i] = log2_move_;
                settled[i] = settled[i] || slow_sweeps[i] >= 6;
                all_settled = all_settled && settled[i];
            }
            if (all_settled) return;
        }
    }

private:
    // out = x·y (out distinct from both).
    static void multiply(BigComplex& out, const BigComplex& x, const BigComplex& y, mpf_class& scratch) {
        mpf_mul(out.re.get_mpf_t(), x.re.get_mpf_t(), y.re.get_mpf_t());
        mpf_mul(scratch.get_mpf_t(), x.im.get_mpf_t(), y.im.get_mpf_t());
        mpf_sub(out.re.get_mpf_t(), out.re.get_mpf_t(), scratch.get_mpf_t());
        mpf_mul(out.im.get_mpf_t(), x.re.get_mpf_t(), y.im.get_mpf_t());
        mpf_mul(scratch.get_mpf_t(), x.im.get_mpf_t(), y.re.get_mpf_t());
        mpf_add(out.im.get_mpf_t(), out.im.get_mpf_t(), scratch.get_mpf_t());
    }

    // out = |x|².
    static void norm_of(mpf_class& out, const BigComplex& x, mpf_class& scratch) {
        mpf_mul(out.get_mpf_t(), x.re.get_mpf_t(), x.re.get_mpf_t());
        mpf_mul(scratch.get_mpf_t(), x.im.get_mpf_t(), x.im.get_mpf_t());
        mpf_add(out.get_mpf_t(), out.get_mpf_t(), scratch.get_mpf_t());
    }

    // out = x/y for y ≠ 0 (out distinct from both).
    void divide(BigComplex& out, const BigComplex& x, const BigComplex& y) {
        norm_of(c_, y, a_);
        mpf_mul(out.re.get_mpf_t(), x.re.get_mpf_t(), y.re.get_mpf_t());
        mpf_mul(a_.get_mpf_t(), x.im.get_mpf_t(), y.im.get_mpf_t());
        mpf_add(out.re.get_mpf_t(), out.re.get_mpf_t(), a_.get_mpf_t());
        mpf_div(out.re.get_mpf_t(), out.re.get_mpf_t(), c_.get_mpf_t());
        mpf_mul(out.im.get_mpf_t(), x.im.get_mpf_t(), y.re.get_mpf_t());
        mpf_mul(a_.get_mpf_t(), x.re.get_mpf_t(), y.im.get_mpf_t());
        mpf_sub(out.im.get_mpf_t(), out.im.get_mpf_t(), a_.get_mpf_t());
        mpf_div(out.im.get_mpf_t(), out.im.get_mpf_t(), c_.get_mpf_t());
    }

    // value_ = p(z), derivative_ = p′(z), and scale_ = Σ|a_k|·|z|^k, the
    // size the rounding of the value is relative to.
    void evaluate(const BigComplex& z) {
        const std::size_t n = degree(p_);
        value_.re = coefficients_[n];
        value_.im = 0;
        derivative_.re = 0;
        derivative_.im = 0;
        scale_ = magnitudes_[n];
        norm_of(modulus_, z, a_);
        mpf_sqrt(modulus_.get_mpf_t(), modulus_.get_mpf_t());
        for (std::size_t k = n; k-- > 0;) {
            multiply(product_, derivative_, z, a_);
            mpf_add(derivative_.re.get_mpf_t(), product_.re.get_mpf_t(), value_.re.get_mpf_t());
            mpf_add(derivative_.im.get_mpf_t(), product_.im.get_mpf_t(), value_.im.get_mpf_t());
            multiply(product_, value_, z, a_);
            mpf_add(value_.re.get_mpf_t(), product_.re.get_mpf_t(), coefficients_[k].get_mpf_t());
            mpf_swap(value_.im.get_mpf_t(), product_.im.get_mpf_t());
            mpf_mul(scale_.get_mpf_t(), scale_.get_mpf_t(), modulus_.get_mpf_t());
            mpf_add(scale_.get_mpf_t(), scale_.get_mpf_t(), magnitudes_[k].get_mpf_t());
        }
    }

    // Moves z away from a point where the step is not defined.
    void nudge(BigComplex& z) {
        norm_of(a_, z, b_);
        mpf_sqrt(a_.get_mpf_t(), a_.get_mpf_t());
        mpf_add_ui(a_.get_mpf_t(), a_.get_mpf_t(), 1);
        mpf_div_2exp(a_.get_mpf_t(), a_.get_mpf_t(), precision_ / 2);
        mpf_add(z.re.get_mpf_t(), z.re.get_mpf_t(), a_.get_mpf_t());
        mpf_div_2exp(a_.get_mpf_t(), a_.get_mpf_t(), 1);
        mpf_add(z.im.get_mpf_t(), z.im.get_mpf_t(), a_.get_mpf_t());
    }

    // One step for root i; true when it is settled: its step is below the
    // precision, or p(z_i) is lost in the rounding of its own evaluation (the
    // point is a root of p with coefficients changed in their last places,
    // as close as this precision can tell).
    bool update(std::size_t i) {
        BigComplex& z = points_[i];
        const std::size_t n = points_.size();
        log2_move_ = log2_size_ = HUGE_VAL;
        evaluate(z);
        // |p(z)|² against (16(n + 1)·2^−precision·scale)².
        mpf_mul_ui(b_.get_mpf_t(), scale_.get_mpf_t(), 16 * (n + 1));
        mpf_div_2exp(b_.get_mpf_t(), b_.get_mpf_t(), precision_);
        mpf_mul(b_.get_mpf_t(), b_.get_mpf_t(), b_.get_mpf_t());
        norm_of(c_, value_, a_);
        if (mpf_cmp(c_.get_mpf_t(), b_.get_mpf_t()) <= 0) return true;
        norm_of(c_, derivative_, a_);
        if (mpf_sgn(c_.get_mpf_t()) == 0) {
            nudge(z);
            return false;
        }
        divide(step_, value_, derivative_);  // the Newton step N
        // pull = Σ_{j≠i} conj(d)/|d|², d = z − z_j.
        pull_.re = 0;
        pull_.im = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            mpf_sub(product_.re.get_mpf_t(), z.re.get_mpf_t(), points_[j].re.get_mpf_t());
            mpf_sub(product_.im.get_mpf_t(), z.im.get_mpf_t(), points_[j].im.get_mpf_t());
            norm_of(c_, product_, a_);
            if (mpf_sgn(c_.get_mpf_t()) == 0) {
                nudge(z);
                return false;
            }
            mpf_ui_div(c_.get_mpf_t(), 1, c_.get_mpf_t());
            mpf_mul(a_.get_mpf_t(), product_.re.get_mpf_t(), c_.get_mpf_t());
            mpf_add(pull_.re.get_mpf_t(), pull_.re.get_mpf_t(), a_.get_mpf_t());
            mpf_mul(a_.get_mpf_t(), product_.im.get_mpf_t(), c_.get_mpf_t());
            mpf_sub(pull_.im.get_mpf_t(), pull_.im.get_mpf_t(), a_.get_mpf_t());
        }
        // step = N/(1 − N·pull), or N where that denominator vanishes.
        multiply(product_, step_, pull_, a_);
        mpf_ui_sub(product_.re.get_mpf_t(), 1, product_.re.get_mpf_t());
        mpf_neg(product_.im.get_mpf_t(), product_.im.get_mpf_t());
        norm_of(c_, product_, a_);
        if (mpf_sgn(c_.get_mpf_t()) != 0) {
            divide(value_, step_, product_);
            mpf_swap(value_.re.get_mpf_t(), step_.re.get_mpf_t());
            mpf_swap(value_.im.get_mpf_t(), step_.im.get_mpf_t());
        }
        mpf_sub(z.re.get_mpf_t(), z.re.get_mpf_t(), step_.re.get_mpf_t());
        mpf_sub(z.im.get_mpf_t(), z.im.get_mpf_t(), step_.im.get_mpf_t());
        // |step|² against (2^(8 − precision)·|z|)².
        norm_of(b_, step_, a_);
        norm_of(c_, z, a_);
        log2_move_ = log2_of(b_) / 2;
        log2_size_ = log2_of(c_) / 2;
        mpf_div_2exp(c_.get_mpf_t(), c_.get_mpf_t(), 2 * (precision_ - 8));
        return mpf_cmp(b_.get_mpf_t(), c_.get_mpf_t()) <= 0;
    }

    const Coefficients& p_;
    mp_bitcnt_t precision_ = 0;
    std::vector<mpf_class> coefficients_, magnitudes_;
    std::vector<BigComplex> points_;
    // log2 of the last step's length and of the point it moved, or +∞ where
    // the last update made no step.
    double log2_move_ = HUGE_VAL, log2_size_ = HUGE_VAL;
    // Working numbers of the current precision.
    BigComplex value_, derivative_, pull_, step_, product_;
    mpf_class scale_, modulus_, a_, b_, c_;
};

// ---- Exact numbers for the proof ----

// mantissa·2^exponent, exactly.
struct Dyadic {
    mpz_class mantissa;
    std::int64_t exponent = 0;
};

Dyadic shifted_to(const Dyadic& x, std::int64_t exponent) {
    Dyadic out{x.mantissa, exponent};
    mpz_mul_2exp(out.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(x.exponent - exponent));
    return out;
}

Dyadic operator+(const Dyadic& a, const Dyadic& b) {
    if (sgn(a.mantissa) == 0) return b;
    if (sgn(b.mantissa) == 0) return a;
    const std::int64_t e = std::min(a.exponent, b.exponent);
    return {shifted_to(a, e).mantissa + shifted_to(b, e).mantissa, e};
}

Dyadic operator-(const Dyadic& a) { return {-a.mantissa, a.exponent}; }
Dyadic operator-(const Dyadic& a, const Dyadic& b) { return a + -b; }
Dyadic operator*(const Dyadic& a, const Dyadic& b) { return {a.mantissa * b.mantissa, a.exponent + b.exponent}; }

int compare(const Dyadic& a, const Dyadic& b) {
    const Dyadic d = a - b;
    return sgn(d.mantissa);
}

// Bounds of non-negative values keep this many leading bits.
constexpr std::int64_t kBoundBits = 128;

// x ≥ 0 cut to kBoundBits bits, rounded up or down.
Dyadic rounded(const Dyadic& x, bool up) {
    const std::int64_t excess = bit_length(x.mantissa) - kBoundBits;
    if (excess <= 0) return x;
    Dyadic out{0, x.exponent + excess};
    if (up)
        mpz_cdiv_q_2exp(out.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(excess));
    else
        mpz_fdiv_q_2exp(out.mantissa.get_mpz_t(), x.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(excess));
    return out;
}

// An upper bound of a/b for a ≥ 0, b > 0.
Dyadic quotient_up(const Dyadic& a, const Dyadic& b) {
    // Scaled so that the quotient has about 2·kBoundBits bits.
    const std::int64_t shift = 2 * kBoundBits - bit_length(a.mantissa) + bit_length(b.mantissa);
    Dyadic out{a.mantissa, a.exponent - b.exponent - shift};
    if (shift > 0) mpz_mul_2exp(out.mantissa.get_mpz_t(), out.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    if (shift < 0) mpz_cdiv_q_2exp(out.mantissa.get_mpz_t(), out.mantissa.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    mpz_cdiv_q(out.mantissa.get_mpz_t(), out.mantissa.get_mpz_t(), b.mantissa.get_mpz_t());
    return rounded(out, true);
}

// An upper bound of √x for x ≥ 0.
Dyadic square_root_up(const Dyadic& x) {
    // An even exponent and at least 2·kBoundBits bits under the root.
    std::int64_t shift = std::max<std::int64_t>(0, 2 * kBoundBits - bit_length(x.mantissa));
    if ((x.exponent - shift) % 2 != 0) ++shift;
    Dyadic scaled = shifted_to(x, x.exponent - shift);
    mpz_class root;
    mpz_sqrt(root.get_mpz_t(), scaled.mantissa.get_mpz_t());
    if (root * root != scaled.mantissa) ++root;
    return rounded({root, scaled.exponent / 2}, true);
}

// The double nearest to x.
double to_double(const Dyadic& x) {
    if (sgn(x.mantissa) == 0) return 0.0;
    const std::int64_t top = x.exponent + bit_length(x.mantissa);
    if (top > 1100) return sgn(x.mantissa) * std::numeric_limits<double>::infinity();
    if (top < -1100) return sgn(x.mantissa) * 0.0;
    mpz_class numerator = x.mantissa, denominator = 1;
    if (x.exponent >= 0)
        mpz_mul_2exp(numerator.get_mpz_t(), numerator.get_mpz_t(), static_cast<mp_bitcnt_t>(x.exponent));
    else
        mpz_mul_2exp(denominator.get_mpz_t(), denominator.get_mpz_t(), static_cast<mp_bitcnt_t>(-x.exponent));
    return nearest_double_of_quotient(numerator, denominator);
}

// x exactly; ±∞ as ±2^1024, where rounding to nearest leaves the doubles.
Dyadic exactly(double x) {
    if (std::isinf(x)) return {x > 0 ? 1 : -1, 1024};
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    return {mpz_class(std::ldexp(fraction, 53)), exponent - 53};
}

// Equal, and zeros of the same sign.
bool same_double(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The binary exponent of the last place of a double (beyond the finite ones
// for ±∞).
std::int64_t last_place_exponent(double v) {
    if (v == 0.0) return -1074;
    if (std::isinf(v)) return 1024;
    return std::max<std::int64_t>(std::ilogb(v) - 52, -1074);
}

// The one point between the neighbouring doubles low < high where rounding
// to nearest turns from one to the other: halfway between them, and 0
// between −0 and +0.  Nothing when they are not neighbours.
std::optional<Dyadic> rounding_boundary(double low, double high) {
    const double next = low == 0.0 && std::signbit(low) ? 0.0 : std::nextafter(low, HUGE_VAL);
    if (!same_double(next, high)) return std::nullopt;
    Dyadic sum = exactly(low) + exactly(high);
    sum.exponent -= 1;
    return sum;
}

// The double nearest to a part of a root that lies within r of x, when that
// is proven: both ends of [x − r, x + r] round to the same double, or the
// one point between them where the rounding turns, halfway between two
// doubles, is the part itself, and that point rounds to even.  Nothing
// decides the side but the part's value: where the interval holds such a
// point, the caller refines the root until it lies on one side.
// `is_part(point)` tells, exactly, whether the part is that point (false
// also where that is not yet proven); it is asked only once the interval is
// within 2^-64 of a last place, as it costs exact algebra.
template <typename IsPart>
std::optional<double> rounded_part(const Dyadic& x, const Dyadic& r, IsPart is_part) {
    const double low = to_double(x - r), high = to_double(x + r);
    if (same_double(low, high)) return low;
    const std::optional<Dyadic> boundary = rounding_boundary(low, high);
    if (!boundary) return std::nullopt;
    const std::int64_t last_place = std::min(last_place_exponent(low), last_place_exponent(high));
    if (compare(r, {1, last_place - 64}) > 0 || !is_part(*boundary)) return std::nullopt;
    return to_double(*boundary);
}

Dyadic dyadic(const mpf_class& x) {
    mpq_class q;
    mpq_set_f(q.get_mpq_t(), x.get_mpf_t());  // exact; its denominator a power of two
    return {q.get_num(), -(bit_length(q.get_den()) - 1)};
}

// (re + i·im), exactly.
struct ExactPoint {
    Dyadic re, im;
};

// The Gaussian integer (re + i·im) and the exponent of 2 it is scaled by.
struct ScaledGaussian {
    mpz_class re, im;
    std::int64_t exponent = 0;
};

// p(z) exactly: Horner's rule on Z = z·2^s with the coefficient of x^k
// scaled by 2^(s·(n−k)), so that every step stays in Gaussian integers.
ScaledGaussian exact_value(const Coefficients& p, const ExactPoint& z) {
    const std::int64_t e = std::min(z.re.exponent, z.im.exponent);
    const std::int64_t s = std::max<std::int64_t>(0, -e);
    const mpz_class zr = shifted_to(z.re, -s).mantissa, zi = shifted_to(z.im, -s).mantissa;
    const std::size_t n = degree(p);
    ScaledGaussian acc{p[n], 0, -s * static_cast<std::int64_t>(n)};
    mpz_class re, im, term;
    for (std::size_t k = n; k-- > 0;) {
        poll_stop_request_for_bits(static_cast<double>(bit_length(acc.re) + bit_length(acc.im)));
        re = acc.re * zr - acc.im * zi;
        im = acc.re * zi + acc.im * zr;
        mpz_mul_2exp(term.get_mpz_t(), p[k].get_mpz_t(), static_cast<mp_bitcnt_t>(s * static_cast<std::int64_t>(n - k)));
        acc.re = re + term;
        acc.im = std::move(im);
    }
    return acc;
}

std::vector<ExactPoint> exact_points(const std::vector<BigComplex>& z) {
    std::vector<ExactPoint> out;
    for (const BigComplex& x : z) out.push_back({dyadic(x.re), dyadic(x.im)});
    return out;
}

// |a − b|², exactly.
Dyadic squared_distance(const ExactPoint& a, const ExactPoint& b) {
    const Dyadic dr = a.re - b.re, di = a.im - b.im;
    return dr * dr + di * di;
}

// ---- Which roots are real or purely imaginary ----

enum class Axis { None, Real, Imaginary };

// The centres of the disks: the approximations, except that one whose
// conjugate is nearer to itself than to any other approximation stands for
// a real root and is put on the real axis, and the two of a conjugate pair
// are made exact conjugates.  Where the roots come in pairs ±z too
// (`paired_by_sign`), one that is nearest to its own mirror image −conj(z)
// stands for a purely imaginary root and is put on the imaginary axis.
// Nothing when the approximations do not pair up.
std::optional<std::pair<std::vector<ExactPoint>, std::vector<Axis>>> centres(const std::vector<BigComplex>& z,
                                                                              bool paired_by_sign) {
    const std::size_t n = z.size();
    std::vector<ExactPoint> c(n);
    std::vector<Axis> axis(n, Axis::None);
    std::vector<bool> placed(n, false);
    std::vector<std::size_t> conjugate_of(n);
    for (std::size_t i = 0; i < n; ++i) conjugate_of[i] = nearest(z, conjugate(z[i]));
    for (std::size_t i = 0; i < n; ++i) {
        if (conjugate_of[i] != i) continue;
        c[i] = {dyadic(z[i].re), {0, 0}};
        axis[i] = Axis::Real;
        placed[i] = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (placed[i] || sgn(z[i].im) <= 0) continue;
        const std::size_t j = conjugate_of[i];
        if (placed[j] || conjugate_of[j] != i || sgn(z[j].im) >= 0) return std::nullopt;
        c[i] = {dyadic(z[i].re), dyadic(z[i].im)};
        if (paired_by_sign && nearest(z, mirrored(z[i])) == i) {
            c[i].re = {0, 0};
            axis[i] = axis[j] = Axis::Imaginary;
        }
        c[j] = {c[i].re, -c[i].im};
        placed[i] = placed[j] = true;
    }
    if (std::find(placed.begin(), placed.end(), false) != placed.end()) return std::nullopt;
    return std::make_pair(std::move(c), std::move(axis));
}

// ---- The proof ----

// Upper bounds of the radii n·|w_i| of the inclusion disks (nothing where
// two centres coincide), and the squared distances of the centres, pair by
// pair (i < j at i·n + j).
struct Disks {
    std::vector<Dyadic> radius;
    std::vector<Dyadic> squared_distance;
};

std::optional<Disks> inclusion_disks(const Coefficients& p, const std::vector<ExactPoint>& c) {
    const std::size_t n = c.size();
    Disks disks{std::vector<Dyadic>(n), std::vector<Dyadic>(n * n)};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            poll_stop_request(1);
            disks.squared_distance[i * n + j] = squared_distance(c[i], c[j]);
            if (sgn(disks.squared_distance[i * n + j].mantissa) == 0) return std::nullopt;
        }
    const Dyadic leading_squared{p.back() * p.back(), 0};
    const Dyadic degree_squared{mpz_class(static_cast<unsigned long>(n * n)), 0};
    for (std::size_t i = 0; i < n; ++i) {
        const ScaledGaussian v = exact_value(p, c[i]);
        const Dyadic value_squared{v.re * v.re + v.im * v.im, 2 * v.exponent};
        // |Π_{j≠i}(c_i − c_j)|², from below.
        Dyadic product{1, 0};
        for (std::size_t j = 0; j < n; ++j)
            if (j != i) product = rounded(product * disks.squared_distance[std::min(i, j) * n + std::max(i, j)], false);
        disks.radius[i] = square_root_up(rounded(degree_squared * quotient_up(value_squared, leading_squared * product), true));
    }
    return disks;
}

// Whether disks i and j meet.
bool meet(const Disks& disks, std::size_t i, std::size_t j) {
    const std::size_t n = disks.radius.size();
    const Dyadic reach = disks.radius[i] + disks.radius[j];
    return compare(disks.squared_distance[std::min(i, j) * n + std::max(i, j)], reach * reach) <= 0;
}

bool disjoint(const Disks& disks) {
    const std::size_t n = disks.radius.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            poll_stop_request(1);
            if (meet(disks, i, j)) return false;
        }
    return true;
}

// Whether the disk of `factor` times the radius of disk i meets no other
// disk: then it holds no root but root i.
bool alone_within(const Disks& disks, std::size_t i, unsigned long factor) {
    const std::size_t n = disks.radius.size();
    const Dyadic wide = Dyadic{mpz_class(factor), 0} * disks.radius[i];
    for (std::size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        poll_stop_request(1);
        const Dyadic reach = wide + disks.radius[j];
        if (compare(disks.squared_distance[std::min(i, j) * n + std::max(i, j)], reach * reach) <= 0) return false;
    }
    return true;
}

mpq_class rational(const Dyadic& x) {
    mpq_class q(x.mantissa);
    if (x.exponent >= 0)
        mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(x.exponent));
    else
        mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-x.exponent));
    return q;
}

// Whether the `fixed` part of root i is exactly m, proven: p has a root with
// that part whose other part lies within r_i of the centre's (so within
// √2·r_i of the centre, m being within r_i of it), and the disk of radius
// 2·r_i holds no other root.  False also where that is not yet proven.
bool part_is(const Coefficients& p, const Disks& disks, const ExactPoint& centre, std::size_t i, FixedPart fixed,
             const Dyadic& m) {
    if (!alone_within(disks, i, 2)) return false;
    const Dyadic& other = fixed == FixedPart::Real ? centre.im : centre.re;
    const Dyadic& r = disks.radius[i];
    return has_root_on_line(p, fixed, rational(m), rational(other - r), rational(other + r));
}

// The roots, when the disjoint disks around the centres prove each to its
// double.
std::optional<std::vector<Approximation>> proven_roots(const Coefficients& p, const std::vector<ExactPoint>& c,
                                                       const std::vector<Axis>& axis, const Disks& disks) {
    std::vector<Approximation> roots;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Dyadic& r = disks.radius[i];
        auto part_of = [&](FixedPart fixed) {
            return [&, fixed](const Dyadic& m) { return part_is(p, disks, c[i], i, fixed, m); };
        };
        const std::optional<double> re =
            axis[i] == Axis::Imaginary ? 0.0 : rounded_part(c[i].re, r, part_of(FixedPart::Real));
        if (!re) return std::nullopt;
        const std::optional<double> im =
            axis[i] == Axis::Real ? 0.0 : rounded_part(c[i].im, r, part_of(FixedPart::Imaginary));
        if (!im) return std::nullopt;
        roots.emplace_back(*re, *im);
    }
    return roots;
}

// ---- Clusters ----

double log2_distance(const BigComplex& a, const BigComplex& b) { return log2_of(norm(a - b)) / 2; }

// The Taylor coefficients q_0 … q_k of p at z, p(z + y) = Σ q_j·y^j, by
// k + 1 passes of synthetic division.
std::vector<BigComplex> taylor_coefficients(const Coefficients& p, const BigComplex& z, std::size_t k) {
    const mp_bitcnt_t precision = precision_of(z);
    std::vector<BigComplex> q;
    for (const mpz_class& a : p) q.push_back({mpf_class(a, precision), mpf_class(0, precision)});
    for (std::size_t j = 0; j <= k; ++j)
        for (std::size_t i = degree(p); i-- > j;) {
            poll_stop_request(1);
            q[i] = q[i] + q[i + 1] * z;
        }
    q.resize(k + 1);
    return q;
}

// a/b for b ≠ 0.
BigComplex quotient(const BigComplex& a, const BigComplex& b) {
    const mpf_class size = norm(b);
    const BigComplex t = a * conjugate(b);
    return {mpf_class(t.re / size, precision_of(a)), mpf_class(t.im / size, precision_of(a))};
}

// The centre of a cluster of k roots near z: the root of p^(k−1) there
// (where the k roots' derivatives of order k − 1 meet), by Newton's method
// on it, each step −q_{k−1}/(k·q_k) in the Taylor coefficients at the
// point, until the steps stop shrinking (rounding is all that is left).
// Nothing where it goes farther than 2^log2_reach from z.
std::optional<BigComplex> cluster_centre(const Coefficients& p, const BigComplex& z, std::size_t k,
                                         double log2_reach) {
    const mp_bitcnt_t precision = precision_of(z);
    BigComplex centre = z;
    double last = HUGE_VAL;
    for (int step = 0; step < 2 * static_cast<int>(std::bit_width(precision)) + 16; ++step) {
        const std::vector<BigComplex> q = taylor_coefficients(p, centre, k);
        if (sgn(norm(q[k])) == 0) return std::nullopt;
        BigComplex scaled = q[k];
        mpf_mul_ui(scaled.re.get_mpf_t(), scaled.re.get_mpf_t(), k);
        mpf_mul_ui(scaled.im.get_mpf_t(), scaled.im.get_mpf_t(), k);
        const BigComplex move = quotient(q[k - 1], scaled);
        const double size = log2_of(norm(move)) / 2;
        if (!(size < last - 1)) break;
        centre = centre - move;
        if (log2_distance(centre, z) > log2_reach) return std::nullopt;
        last = size;
    }
    return centre;
}

// The clusters to restart: the groups of two or more points linked, directly
// or through others, by pairs whose disks meet and which lie within 2^-16
// of their size of one another.  Such a cluster a precision resolves only
// at about its size times its relative spread; the closeness keeps far
// points whose disks are still large out of it, the meeting disks keep
// apart the clusters inside a wider one.
std::vector<std::vector<std::size_t>> clusters(const std::vector<BigComplex>& points, const Disks& disks) {
    const std::size_t n = points.size();
    std::vector<double> size(n);
    for (std::size_t i = 0; i < n; ++i) size[i] = log2_of(norm(points[i])) / 2;
    std::vector<std::size_t> group(n);
    for (std::size_t i = 0; i < n; ++i) group[i] = i;
    auto find = [&](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            poll_stop_request(1);
            if (meet(disks, i, j) && log2_distance(points[i], points[j]) <= std::max(size[i], size[j]) - 16)
                group[find(i)] = find(j);
        }
    std::vector<std::vector<std::size_t>> members(n);
    for (std::size_t i = 0; i < n; ++i) members[find(i)].push_back(i);
    std::vector<std::vector<std::size_t>> out;
    for (std::vector<std::size_t>& m : members)
        if (m.size() >= 2) out.push_back(std::move(m));
    return out;
}

// New points for a cluster of roots, when it lies apart from the other
// roots (its spread less than a quarter of its distance to them, or of its
// distance to 0 where there are none).  The iteration goes
// to a cluster that this precision cannot resolve as to a multiple root,
// losing a bit or two a sweep, and to a cluster of real roots as conjugate
// pairs, which never part; so the points go on the circles that the Newton
// polygon of p's Taylor coefficients up to the cluster's size gives at the
// cluster's centre (the far roots seen only in the coefficient of that
// size), none the mirror image of another: at a precision that resolves the
// cluster, on its own scale.
std::optional<std::vector<BigComplex>> restarted(const Coefficients& p, const std::vector<BigComplex>& points,
                                                 const std::vector<std::size_t>& cluster) {
    const mp_bitcnt_t precision = precision_of(points[0]);
    BigComplex mean{mpf_class(0, precision), mpf_class(0, precision)};
    for (std::size_t i : cluster) mean = mean + points[i];
    mpf_div_ui(mean.re.get_mpf_t(), mean.re.get_mpf_t(), cluster.size());
    mpf_div_ui(mean.im.get_mpf_t(), mean.im.get_mpf_t(), cluster.size());
    double spread = log2_of(norm(mean)) / 2 - static_cast<double>(precision);
    for (std::size_t i : cluster) spread = std::max(spread, log2_distance(points[i], mean));
    double apart = log2_of(norm(mean)) / 2;
    if (cluster.size() < points.size()) {
        apart = HUGE_VAL;
        for (std::size_t j = 0; j < points.size(); ++j)
            if (std::find(cluster.begin(), cluster.end(), j) == cluster.end())
                apart = std::min(apart, log2_distance(points[j], mean));
    }
    if (!(spread + 2 < apart)) return std::nullopt;
    const std::optional<BigComplex> centre = cluster_centre(p, mean, cluster.size(), apart - 2);
    if (!centre) return std::nullopt;
    std::vector<double> magnitudes;
    for (const BigComplex& q : taylor_coefficients(p, *centre, cluster.size()))
        magnitudes.push_back(log2_of(norm(q)) / 2);
    return points_on_polygon(magnitudes, *centre);
}

// ---- Where the iteration starts ----

std::vector<double> log2_magnitudes(const Coefficients& p) {
    std::vector<double> out;
    for (const mpz_class& a : p) out.push_back(sgn(a) == 0 ? -HUGE_VAL : log2_magnitude(a));
    return out;
}

// The log2 moduli that the Newton polygon gives the roots, ascending, one
// per root.
std::vector<double> polygon_moduli(const Coefficients& p) {
    std::vector<double> out;
    for (const PolygonEdge& edge : newton_polygon(log2_magnitudes(p)))
        out.insert(out.end(), edge.count, edge.log2_radius);
    return out;
}

// Starting points for all roots: see points_on_polygon.
std::vector<BigComplex> polygon_starts(const Coefficients& p) {
    return points_on_polygon(log2_magnitudes(p), big_complex(Approximation{}, 64));
}

// One finite approximation per root, their moduli those of the Newton
// polygon within a factor of 2^16·n, more than any polynomial of this
// degree strays from it: a companion matrix of coefficients beyond the
// range of doubles gives zeros or infinities, and one whose roots lie in
// clusters of very different sizes gives each cluster at the wrong size,
// which the iteration would approach a bit or two a sweep.
bool usable(const Coefficients& p, const std::vector<Approximation>& approximations) {
    if (approximations.size() != degree(p) || sgn(p[0]) == 0) return false;
    std::vector<double> moduli;
    for (Approximation z : approximations) {
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return false;
        moduli.push_back(std::log2(std::abs(z)));
    }
    std::sort(moduli.begin(), moduli.end());
    const std::vector<double> expected = polygon_moduli(p);
    const double slack = 16 + std::log2(static_cast<double>(degree(p)));
    for (std::size_t k = 0; k < moduli.size(); ++k)
        if (!(std::abs(moduli[k] - expected[k]) <= slack)) return false;
    return true;
}

// The caller's approximations where they are usable, each moved by a small
// part of its size in its own direction (a set symmetric about the real
// axis stays so under the iteration, and a conjugate pair could never split
// into two real roots); else the Newton polygon's.
std::vector<BigComplex> starts(const Coefficients& p, const std::vector<Approximation>& approximations) {
    if (!usable(p, approximations)) return polygon_starts(p);
    std::vector<BigComplex> out;
    for (std::size_t k = 0; k < approximations.size(); ++k) {
        const Approximation turn = std::polar(std::ldexp(1.0, -20), 1.1 + 0.7 * static_cast<double>(k));
        out.push_back(big_complex(approximations[k] + std::abs(approximations[k]) * turn, 64));
    }
    return out;
}

// ---- The refinement ----

// Refuses, naming the work, a working precision whose numbers do not fit in
// what the process can still allocate, or whose products would take longer
// than any use.  `extra_bits` are those of the roots' sizes above 1 and
// below it, which the exact values at the centres carry too.
void ensure_reach(const Coefficients& p, mp_bitcnt_t precision, double extra_bits) {
    const double n = static_cast<double>(degree(p)), bits = static_cast<double>(precision);
    // The exact values at the centres grow to n times their bits.
    const double value_bits = n * (bits + extra_bits + 64) + bits_of_largest(p);
    const double total_bits = kGmpWorkspaceFactor * (4 * value_bits + n * n * 2 * bits);
    const std::string work = "proving the roots of a polynomial of degree " + std::to_string(degree(p)) +
                             " to the last place of their doubles";
    const std::string numbers = "numbers of " + count_text(bits) + " bits";
    ensure_memory_for(work, numbers + " with their working space", total_bits / 8);
    // The exact values at the n centres, and some sixteen sweeps of the
    // iteration, of about 12·n products each per root.
    const double seconds = 4 * n * n * estimated_seconds(BigWork::Product, value_bits, bits + extra_bits + 64) +
                           16 * 12 * n * n * estimated_seconds(BigWork::Product, bits, bits);
    if (seconds > beyond_use_seconds())
        throw Refused(work + " needs " + numbers + ": their products would take longer than any use");
    ensure_room_for_bits(total_bits);
}

// The roots, when the iteration's points prove them; otherwise the points
// of each cluster are restarted where that helps, and `restarted` tells
// whether any were.
struct Attempt {
    std::optional<std::vector<Approximation>> roots;
    bool restarted = false;
};

Attempt attempt_proof(const Coefficients& p, AberthIteration& iteration, bool paired_by_sign) {
    const auto placed = centres(iteration.points(), paired_by_sign);
    // Where the points do not pair up, their own disks show the clusters.
    const std::optional<Disks> disks = inclusion_disks(p, placed ? placed->first : exact_points(iteration.points()));
    if (!disks) return {};
    if (disjoint(*disks)) {
        if (!placed) return {};
        return {proven_roots(p, placed->first, placed->second, *disks)};
    }
    Attempt out;
    for (const std::vector<std::size_t>& cluster : clusters(iteration.points(), *disks))
        if (auto points = restarted(p, iteration.points(), cluster)) {
            for (std::size_t k = 0; k < cluster.size(); ++k) iteration.move(cluster[k], std::move((*points)[k]));
            out.restarted = true;
        }
    return out;
}

// The precision doubles until every root is proven: the roots are simple,
// so their disks part at last, and a part that is not the point halfway
// between two doubles (or is proven to be it) lies on one side of it at
// last.  Restarted clusters get a second round at the same precision,
// which may be the first that resolves them.
std::vector<Approximation> refined_roots(const Coefficients& p, const std::vector<Approximation>& approximations,
                                         bool paired_by_sign) {
    const std::size_t n = degree(p);
    if (n == 1) return {{nearest_double_of_quotient(-p[0], p[1]), 0.0}};
    double extra_bits = 16;
    for (double size : polygon_moduli(p))
        if (std::isfinite(size)) extra_bits = std::max(extra_bits, std::abs(size) + 16);
    AberthIteration iteration(p, starts(p, approximations));
    for (mp_bitcnt_t precision = 128;; precision *= 2) {
        ensure_reach(p, precision, extra_bits);
        iteration.set_precision(precision);
        for (int round = 0; round < 2; ++round) {
            iteration.refine();
            Attempt attempt = attempt_proof(p, iteration, paired_by_sign);
            if (attempt.roots) return std::move(*attempt.roots);
            if (!attempt.restarted) break;
        }
    }
}

// ---- The factor whose roots come in pairs ±z ----

Coefficients integer_coefficients(const RationalPolynomial& p) { return primitive_integer_polynomial(p.coefficients()); }

// gcd(p(x), p(−x)): the factor of p whose roots are those ζ with −ζ a root
// too, among them every root on the imaginary axis.
Coefficients sign_paired_factor(const Coefficients& p) {
    std::vector<mpq_class> plain, reflected;
    for (std::size_t k = 0; k < p.size(); ++k) {
        plain.emplace_back(p[k]);
        reflected.emplace_back(k % 2 == 0 ? mpq_class(p[k]) : mpq_class(-p[k]));
    }
    return integer_coefficients(gcd(RationalPolynomial(std::move(plain)), RationalPolynomial(std::move(reflected))));
}

// |f(z)/f′(z)| at a double: about the distance from z to the nearest root of f.
double newton_distance(const Coefficients& f, Approximation z) {
    const mp_bitcnt_t precision = 128;
    const BigComplex x = big_complex(z, precision);
    BigComplex value{mpf_class(f.back(), precision), mpf_class(0, precision)};
    BigComplex derivative{mpf_class(0, precision), mpf_class(0, precision)};
    for (std::size_t k = degree(f); k-- > 0;) {
        derivative = derivative * x + value;
        value = value * x;
        value.re += mpf_class(f[k], precision);
    }
    if (sgn(norm(derivative)) == 0) return 0.0;
    return std::sqrt(mpf_class(norm(value) / norm(derivative)).get_d());
}

}  // namespace

std::vector<Approximation> certified_roots(const std::vector<mpz_class>& coefficients,
                                           const std::vector<Approximation>& approximations) {
    const Coefficients& p = coefficients;
    const Coefficients paired = sign_paired_factor(p);
    if (degree(paired) == 0) return refined_roots(p, approximations, false);
    if (degree(paired) == degree(p)) return refined_roots(p, approximations, true);
    // The approximations nearest to roots of the paired factor start it,
    // the others the rest; a poor split only costs iterations.
    const Coefficients rest = integer_coefficients(
        divide(RationalPolynomial(std::vector<mpq_class>(p.begin(), p.end())),
               RationalPolynomial(std::vector<mpq_class>(paired.begin(), paired.end())))
            .quotient);
    std::vector<Approximation> paired_starts, rest_starts;
    if (usable(p, approximations)) {
        std::vector<std::pair<double, Approximation>> by_distance;
        for (Approximation z : approximations) by_distance.emplace_back(newton_distance(paired, z), z);
        std::stable_sort(by_distance.begin(), by_distance.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < by_distance.size(); ++k)
            (k < degree(paired) ? paired_starts : rest_starts).push_back(by_distance[k].second);
    }
    std::vector<Approximation> roots = refined_roots(paired, paired_starts, true);
    for (Approximation z : refined_roots(rest, rest_starts, false)) roots.push_back(z);
    return roots;
}

}  // namespace zentrope
