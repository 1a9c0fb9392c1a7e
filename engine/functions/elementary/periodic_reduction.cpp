#include "functions/elementary/periodic_reduction.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/long_double_pair.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "functions/elementary/pi_bits.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {
namespace {

// The rest r of the reduction keeps this many bits beyond its error.
constexpr std::int64_t kRestBits = 126;
// A rest below 2^this is taken as ±2^this: every value it gives is then
// the same (sin r, tan r below the doubles, cos r 1, cot r beyond them).
constexpr std::int64_t kTinyRestExponent = -1100;

// The bits of |q| before its point: |q| < 2^magnitude_bits(q).
std::int64_t magnitude_bits(const mpq_class& q) {
    return std::max<std::int64_t>(0, bit_length(q.get_num()) - bit_length(q.get_den()) + 1);
}

// floor(|q|·2^w) to within two units, from the leading bits of the parts
// of q alone, so that a fraction of millions of bits near 1 costs no more
// than 1: |q| < 2^magnitude.
mpz_class scaled_magnitude(const mpq_class& q, std::int64_t magnitude, std::int64_t w) {
    const std::int64_t numerator_bits = bit_length(q.get_num());
    const std::int64_t denominator_bits = bit_length(q.get_den());
    if (numerator_bits - denominator_bits + 1 + w <= 0) return 0;  // |q| < 2^-w
    // Cutting each part to `kept` bits moves |q|·2^w by less than 2^-62.
    const std::int64_t kept = magnitude + w + 64;
    const std::int64_t numerator_cut = std::max<std::int64_t>(0, numerator_bits - kept);
    const std::int64_t denominator_cut = std::max<std::int64_t>(0, denominator_bits - kept);
    mpz_class numerator = abs(q.get_num());
    mpz_class denominator = q.get_den();
    mpz_tdiv_q_2exp(numerator.get_mpz_t(), numerator.get_mpz_t(), static_cast<mp_bitcnt_t>(numerator_cut));
    mpz_tdiv_q_2exp(denominator.get_mpz_t(), denominator.get_mpz_t(), static_cast<mp_bitcnt_t>(denominator_cut));
    // Never negative: the denominator is cut only where it is longer than
    // `kept`, and by the test above it is at most w bits longer than the
    // numerator.
    const std::int64_t shift = w + numerator_cut - denominator_cut;
    numerator <<= static_cast<mp_bitcnt_t>(shift);
    return big::quotient(numerator, denominator);
}

// m·2^exponent for |m| < 2^128, exactly, as a pair.
LongDoublePair pair_of_bits(const mpz_class& m, std::int64_t exponent) {
    mpz_class magnitude = abs(m);
    mpz_class low;
    mpz_fdiv_r_2exp(low.get_mpz_t(), magnitude.get_mpz_t(), 64);
    mpz_tdiv_q_2exp(magnitude.get_mpz_t(), magnitude.get_mpz_t(), 64);
    const auto scaled = [](const mpz_class& bits, std::int64_t e) {
        return std::ldexp(static_cast<long double>(mpz_get_ui(bits.get_mpz_t())), static_cast<int>(e));
    };
    const LongDoublePair pair = two_sum(scaled(magnitude, exponent + 64), scaled(low, exponent));
    return sgn(m) < 0 ? -pair : pair;
}

// rest·2^-w from its leading 128 bits.
LongDoublePair scaled_pair(const mpz_class& rest, std::int64_t w) {
    const std::int64_t cut = std::max<std::int64_t>(0, bit_length(rest) - 128);
    mpz_class top;
    mpz_tdiv_q_2exp(top.get_mpz_t(), rest.get_mpz_t(), static_cast<mp_bitcnt_t>(cut));
    return pair_of_bits(top, cut - w);
}

// |q| = k·π/2 + r, r in about [-π/4, π/4].
struct Reduced {
    LongDoublePair rest;  // r to about 2^-124 of itself, or ±2^kTinyRestExponent below that
    unsigned quadrant;    // k mod 4
};

// Reduces |q| with w bits after the point, w growing until the rest keeps
// kRestBits bits beyond its error or is known to lie below
// 2^kTinyRestExponent: at most about magnitude + 1400 bits, as the rest's
// error stays below 2^(magnitude + 2) units of 2^-w.
Reduced reduced(const mpq_class& q) {
    const std::int64_t magnitude = magnitude_bits(q);
    const std::int64_t error_bits = magnitude + 2;
    std::int64_t w = magnitude + kRestBits + 64;
    for (;;) {
        // |x - |q|·2^w| < 2 and |half_pi - π/2·2^w| < 2.
        const mpz_class x = scaled_magnitude(q, magnitude, w);
        const mpz_class half_pi = pi_scaled(static_cast<std::uint64_t>(w - 1));
        // k = round(x / half_pi) <= 2^magnitude: the rest is off by less than
        // 2 + 2k units.
        const mpz_class k = big::quotient(mpz_class(2 * x + half_pi), mpz_class(2 * half_pi));
        const mpz_class rest = x - big::product(k, half_pi);
        const auto quadrant = static_cast<unsigned>(mpz_fdiv_ui(k.get_mpz_t(), 4));
        const std::int64_t rest_bits = bit_length(rest);
        if (rest_bits >= error_bits + kRestBits) return {scaled_pair(rest, w), quadrant};
        if (std::max(rest_bits, error_bits) + 1 <= w + kTinyRestExponent) {
            const long double tiny = std::ldexp(1.0L, static_cast<int>(kTinyRestExponent));
            return {{sgn(rest) < 0 ? -tiny : tiny, 0}, quadrant};
        }
        // The bits the rest lacks, and some more: a rest that is all error
        // asks for kRestBits more.
        w += error_bits + kRestBits + 32 - std::max(rest_bits, error_bits);
    }
}

// 1/n! for n up to 33, as pairs.
const std::array<LongDoublePair, 34>& inverse_factorials() {
    static const std::array<LongDoublePair, 34> kInverses = [] {
        std::array<LongDoublePair, 34> inverses;
        inverses[0] = {1, 0};
        for (int n = 1; n < 34; ++n) inverses[n] = inverses[n - 1] / LongDoublePair{static_cast<long double>(n), 0};
        return inverses;
    }();
    return kInverses;
}

// Σ_j (-1)^j u^j/(first + 2j)! for j from 0 to 16, u = r² at most 0.62
// (|r| a little beyond π/4): sin r / r for first = 1, cos r for first = 0,
// to about 2^-118 of itself.  The terms from j = 9 on are below 2^-56 of
// the sum (the last below 2^-128): they are summed in long double, the
// others in pairs.
LongDoublePair alternating_series(LongDoublePair u, int first) {
    const std::array<LongDoublePair, 34>& inverse = inverse_factorials();
    long double tail = 0;
    for (int n = first + 32; n >= first + 18; n -= 2) tail = inverse[n].hi - u.hi * tail;
    LongDoublePair sum{tail, 0};
    for (int n = first + 16; n >= first; n -= 2) sum = inverse[n] - u * sum;
    return sum;
}

SineAndCosine sine_cosine(LongDoublePair r) {
    const LongDoublePair u = r * r;
    return {r * alternating_series(u, 1), alternating_series(u, 0)};
}

// f(k·π/2 + r) from sin r and cos r.
LongDoublePair value_at(Periodic f, const SineAndCosine& at_rest, unsigned quadrant) {
    const LongDoublePair s = at_rest.sine, c = at_rest.cosine;
    LongDoublePair sine, cosine;
    switch (quadrant) {
        case 0: sine = s, cosine = c; break;
        case 1: sine = c, cosine = -s; break;
        case 2: sine = -s, cosine = -c; break;
        default: sine = -c, cosine = s; break;
    }
    const LongDoublePair one{1, 0};
    switch (f) {
        case Periodic::Sin: return sine;
        case Periodic::Cos: return cosine;
        case Periodic::Tan: return sine / cosine;
        case Periodic::Sec: return one / cosine;
        case Periodic::Csc: return one / sine;
        case Periodic::Cot: return cosine / sine;
    }
    return sine;
}

bool is_odd(Periodic f) { return f != Periodic::Cos && f != Periodic::Sec; }

// Where the C library's value of a periodic function can be trusted: away
// from the zeros and poles, whose neighbourhood its reduction blurs.
bool clear_of_zeros_and_poles(double value) {
    const double magnitude = std::fabs(value);
    return magnitude >= 0x1p-20 && magnitude <= 0x1p20;
}

double library_value(Periodic f, double v) {
    switch (f) {
        case Periodic::Sin: return real_sin(v);
        case Periodic::Cos: return real_cos(v);
        case Periodic::Tan: return real_tan(v);
        case Periodic::Sec: return real_sec(v);
        case Periodic::Csc: return real_csc(v);
        case Periodic::Cot: return real_cot(v);
    }
    return real_sin(v);
}

std::optional<Periodic> periodic_of(FunctionId id) {
    switch (id) {
        case FunctionId::Sin: return Periodic::Sin;
        case FunctionId::Cos: return Periodic::Cos;
        case FunctionId::Tan: return Periodic::Tan;
        case FunctionId::Sec: return Periodic::Sec;
        case FunctionId::Csc: return Periodic::Csc;
        case FunctionId::Cot: return Periodic::Cot;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<double> periodic_value(Periodic f, const mpq_class& q) {
    if (sgn(q) == 0 || static_cast<std::uint64_t>(magnitude_bits(q)) >= kMaxReducedMagnitudeBits)
        return std::nullopt;
    const Reduced r = reduced(q);
    LongDoublePair value = value_at(f, sine_cosine(r.rest), r.quadrant);
    if (sgn(q) < 0 && is_odd(f)) value = -value;
    return nearest_double(value);
}

bool is_periodic(FunctionId id) { return periodic_of(id).has_value(); }

std::optional<SineAndCosine> sine_and_cosine(const mpq_class& q) {
    if (sgn(q) == 0) return SineAndCosine{{0, 0}, {1, 0}};
    if (static_cast<std::uint64_t>(magnitude_bits(q)) >= kMaxReducedMagnitudeBits) return std::nullopt;
    const Reduced r = reduced(q);
    const SineAndCosine at_rest = sine_cosine(r.rest);
    SineAndCosine value{value_at(Periodic::Sin, at_rest, r.quadrant), value_at(Periodic::Cos, at_rest, r.quadrant)};
    if (sgn(q) < 0) value.sine = -value.sine;
    return value;
}

std::optional<Expression> periodic_value_at_exact_number(const Expression& call, const ExprList& args) {
    const std::optional<Periodic> f = periodic_of(call.function_id());
    if (!f || args.size() != 1 || !args[0].is_number()) return std::nullopt;
    const std::optional<mpq_class> q = exact_value(args[0].as_number());
    if (!q || sgn(*q) == 0) return std::nullopt;
    const double nearest = nearest_double(*q);
    if (std::isfinite(nearest) && mpq_class(nearest) == *q && clear_of_zeros_and_poles(library_value(*f, nearest)))
        return std::nullopt;
    const std::optional<double> value = periodic_value(*f, *q);
    if (value && std::isnormal(*value)) return Expression::float_value(*value);
    return Expression::function(call.function_name(), args);
}

double periodic_value_at_double(Periodic f, double v, double library) {
    if (clear_of_zeros_and_poles(library) || v == 0.0 || !std::isfinite(v)) return library;
    return periodic_value(f, mpq_class(v)).value_or(library);
}

}  // namespace zentrope::functions
