#include "core/expression/numbers_power.hpp"

#include <cmath>
#include <cstdint>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"

namespace zentrope {
namespace {

// A whole exponent up to this is the repeated square of the base.
constexpr long double kMaxSquaredExponent = 0x1p16L;

// The exact comparison at a midpoint takes integers of up to this many bits
// (128 KiB; a millisecond or so).
constexpr double kMaxComparedBits = 1 << 20;

// A number as a pair: exact for an Integer or a Float, to about 2^-110 of
// itself for the others; nothing for ±inf, NaN and a value beyond the long
// double range.
std::optional<LongDoublePair> pair_of_number(const Number& n) {
    if (n.is_integer()) return LongDoublePair{static_cast<long double>(n.as_integer()), 0};
    if (n.is_float()) {
        if (!std::isfinite(n.as_float())) return std::nullopt;
        return LongDoublePair{n.as_float(), 0};
    }
    std::optional<mpq_class> q = exact_value(n);
    if (!q) return std::nullopt;
    return pair_of(*q);
}

// A non-zero finite number as a wide pair: exact for an Integer or a Float
// (a long double holds both), to about 2^-125 of itself for the others.
std::optional<WidePair> wide_pair_of_number(const Number& n) {
    if (n.is_integer()) return wide_pair_of(static_cast<long double>(n.as_integer()));
    if (n.is_float()) return wide_pair_of(static_cast<long double>(n.as_float()));
    std::optional<mpq_class> q = exact_value(n);
    if (!q) return std::nullopt;
    return wide_pair_of(*q);
}

// ln|n| of a non-zero number, to about 2^-110 of itself: from the long
// double that holds an Integer or a Float exactly, and from the exact value
// of the others.
std::optional<LongDoublePair> log_of_number(const Number& n) {
    if (n.is_integer() || n.is_float()) {
        std::optional<WideReal> v =
            WideReal::of(n.is_integer() ? static_cast<long double>(n.as_integer()) : n.as_float());
        if (!v || v->is_zero()) return std::nullopt;
        return log_of(*v);
    }
    std::optional<mpq_class> q = exact_value(n);
    if (!q || sgn(*q) == 0) return std::nullopt;
    return log_of(*q);
}

// The exponent of a power that is the repeated square of its base: a whole
// one up to 2^16.
std::optional<std::int64_t> squared_exponent(LongDoublePair x) {
    if (x.lo != 0 || std::floor(x.hi) != x.hi || std::fabs(x.hi) > kMaxSquaredExponent) return std::nullopt;
    return static_cast<std::int64_t>(x.hi);
}

// base^k by repeated squaring: each of the at most 2·16 products in pairs
// adds about 2^-124 of the value, each squaring doubles the error of what
// it squares, and the base's own rounding comes k times.
std::optional<PowerValue> squared_power(const Number& base, std::int64_t k) {
    std::optional<WidePair> b = wide_pair_of_number(base);
    if (!b) return std::nullopt;
    std::optional<WidePair> value = power(*b, k);
    if (!value) return std::nullopt;
    const long double size = static_cast<long double>(k < 0 ? -k : k);
    return PowerValue{*value, (size + 32) * 0x1p-120L};
}

// The exact value of a finite number, a Float at its binary value.
std::optional<mpq_class> exact_of(const Number& n) {
    if (!n.is_float()) return exact_value(n);
    if (!std::isfinite(n.as_float())) return std::nullopt;
    return mpq_class(n.as_float());
}

double bits(const mpz_class& v) { return static_cast<double>(mpz_sizeinbase(v.get_mpz_t(), 2)); }

// The sign of |base|^exponent - m for m > 0, decided in integers: for the
// exponent a/c, |base|^a·m_den^c against m_num^c·|base_den|^a.  Nothing
// where those take more than kMaxComparedBits.
std::optional<int> compare_power_with(const Number& base, const Number& exponent, const mpq_class& m) {
    std::optional<mpq_class> q = exact_of(base);
    std::optional<mpq_class> x = exact_of(exponent);
    if (!q || !x || sgn(*q) == 0) return std::nullopt;
    *q = abs(*q);
    mpz_class a = x->get_num();
    const mpz_class& c = x->get_den();
    if (sgn(a) < 0) {
        *q = 1 / *q;
        a = -a;
    }
    if (!a.fits_ulong_p() || !c.fits_ulong_p()) return std::nullopt;
    const unsigned long a_power = a.get_ui(), c_power = c.get_ui();
    const double size = static_cast<double>(a_power) * (bits(q->get_num()) + bits(q->get_den())) +
                        static_cast<double>(c_power) * (bits(m.get_num()) + bits(m.get_den()));
    if (size > kMaxComparedBits) return std::nullopt;
    ensure_room_for_result(size);
    mpz_class power_part, midpoint_part, left, right;
    mpz_pow_ui(power_part.get_mpz_t(), q->get_num_mpz_t(), a_power);
    mpz_pow_ui(midpoint_part.get_mpz_t(), m.get_den_mpz_t(), c_power);
    left = power_part * midpoint_part;
    mpz_pow_ui(power_part.get_mpz_t(), q->get_den_mpz_t(), a_power);
    mpz_pow_ui(midpoint_part.get_mpz_t(), m.get_num_mpz_t(), c_power);
    right = midpoint_part * power_part;
    return cmp(left, right);
}

// Whether a double in [1/2, 1] has an even last place.
bool is_even(double d) { return std::fmod(std::ldexp(d, 53), 2.0) == 0; }

// Of two neighbouring doubles `near` and `far` in [1/2, 1], times 2^exponent,
// the one nearer to |base|^exponent, which lies next to their midpoint;
// nothing where the comparison is out of reach.
std::optional<double> nearer_by_exact_comparison(double near, double far, std::int64_t exponent, const Number& base,
                                                 const Number& power_exponent) {
    mpq_class midpoint = (mpq_class(near) + mpq_class(far)) / 2;
    if (exponent >= 0)
        mpq_mul_2exp(midpoint.get_mpq_t(), midpoint.get_mpq_t(), static_cast<mp_bitcnt_t>(exponent));
    else
        mpq_div_2exp(midpoint.get_mpq_t(), midpoint.get_mpq_t(), static_cast<mp_bitcnt_t>(-exponent));
    std::optional<int> side = compare_power_with(base, power_exponent, midpoint);
    if (!side) return std::nullopt;
    const double above = std::fmax(near, far), below = std::fmin(near, far);
    if (*side > 0) return above;
    if (*side < 0) return below;
    return is_even(near) ? near : far;  // a tie
}

}  // namespace

std::optional<PowerValue> numbers_power_value(const Number& base, const Number& exponent) {
    std::optional<LongDoublePair> x = pair_of_number(exponent);
    if (!x) return std::nullopt;
    if (std::optional<std::int64_t> k = squared_exponent(*x)) return squared_power(base, *k);
    std::optional<LongDoublePair> log = log_of_number(base);
    if (!log) return std::nullopt;
    std::optional<WidePair> value = power_pair_by_log(*log, base.is_negative(), *x);
    if (!value) return std::nullopt;
    // The logarithm and the exponent within about 2^-108 of themselves, so
    // their product y within |y|·2^-106, and e^y within 2^-112 + |y|·2^-110
    // (exp_pair): 2^-96 leaves a margin of 2^6 over both.
    const long double y = std::fabs(x->hi * log->hi);
    return PowerValue{*value, (y + 1) * 0x1p-96L};
}

std::optional<WideReal> numbers_power(const Number& base, const Number& exponent) {
    std::optional<LongDoublePair> x = pair_of_number(exponent);
    if (!x) return std::nullopt;
    if (std::optional<std::int64_t> k = squared_exponent(*x)) {
        std::optional<PowerValue> power = squared_power(base, *k);
        if (!power) return std::nullopt;
        return rounded(power->value);
    }
    std::optional<LongDoublePair> log = log_of_number(base);
    if (!log) return std::nullopt;
    return power_by_log(*log, base.is_negative(), *x);
}

std::optional<double> nearest_normal_double(const PowerValue& power, const Number& base, const Number& exponent) {
    // The value is m·2^e with |m| in [1/2, 1); the doubles of m in [1/2, 1]
    // times 2^e are normal for e from -1021 to 1024 (1.0·2^1024 excepted).
    const std::int64_t e = power.value.exponent;
    if (e < -1021 || e > 1024) return std::nullopt;
    const bool negative = power.value.mantissa.hi < 0;
    const LongDoublePair m = negative ? -power.value.mantissa : power.value.mantissa;
    double nearest = static_cast<double>(m.hi);
    // m less that double: m.hi - nearest is exact.
    const long double offset = (m.hi - nearest) + m.lo;
    const double neighbour = std::nextafter(nearest, offset > 0 ? 2.0 : 0.0);
    const long double half_gap = std::fabs(static_cast<long double>(neighbour) - nearest) / 2;
    // |m| is below 1: the error bound in the scale of m is at most power.error.
    const long double distance = std::fabs(offset);
    if (distance > half_gap + power.error) {
        nearest = neighbour;
    } else if (distance >= half_gap - power.error) {
        if (std::optional<double> decided = nearer_by_exact_comparison(nearest, neighbour, e, base, exponent))
            nearest = *decided;
        else if (distance > half_gap)
            nearest = neighbour;  // the pair's own rounding: within one unit
    }
    if (e == -1021 && nearest < 0.5) return std::nullopt;  // below 2^-1022
    const double value = std::ldexp(nearest, static_cast<int>(e));
    if (!std::isnormal(value)) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace zentrope
