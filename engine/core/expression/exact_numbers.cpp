#include "core/expression/exact_numbers.hpp"

#include "core/expression/expression.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace zentrope {

bool is_exactly_zero(const Expression& e) {
    Expression value = e.simplify();
    return value.is_number() && value.as_number().is_exactly(0);
}

namespace {

// The low 64 bits of |v| (GMP keeps the sign apart from the magnitude).
std::uint64_t low_64_bits(const mpz_class& v) { return static_cast<std::uint64_t>(mpz_getlimbn(v.get_mpz_t(), 0)); }

// The magnitude of a non-zero value of at least 64 bits, rounded to double:
// keep the top 64 bits, fold every lower bit into a sticky bit, let the
// hardware round.  Read from the value itself, without a copy of its
// magnitude (the lowest set bit of -v is that of v).
double round_wide_magnitude(const mpz_class& value, bool inexact_below) {
    const std::size_t bits = mpz_sizeinbase(value.get_mpz_t(), 2);
    if (bits > 1100) return std::numeric_limits<double>::infinity();
    const std::size_t shift = bits > 64 ? bits - 64 : 0;
    mpz_class top;
    mpz_tdiv_q_2exp(top.get_mpz_t(), value.get_mpz_t(), shift);
    bool sticky = inexact_below || (shift > 0 && mpz_scan1(value.get_mpz_t(), 0) < shift);
    std::uint64_t word = low_64_bits(top) | (sticky ? 1u : 0u);
    return std::ldexp(static_cast<double>(word), static_cast<int>(shift));
}

}  // namespace

void ExactInteger::promote() {
    if (big_) return;
    big_value_ = static_cast<long>(small_);
    big_ = true;
}

void ExactInteger::add(std::int64_t value) {
    std::int64_t sum;
    if (!big_ && !__builtin_add_overflow(small_, value, &sum)) {
        small_ = sum;
        return;
    }
    promote();
    ensure_room_for_bits(kGmpWorkspaceFactor * bits_of(big_value_));
    big_value_ += static_cast<long>(value);
}

void ExactInteger::add(const mpz_class& value) {
    promote();
    ensure_room_for(big_value_, value, BigWork::Sum);
    big_value_ += value;
}

void ExactInteger::multiply(std::int64_t value) {
    std::int64_t product;
    if (!big_ && !__builtin_mul_overflow(small_, value, &product)) {
        small_ = product;
        return;
    }
    promote();
    ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(big_value_) + 64));
    big_value_ *= static_cast<long>(value);
}

void ExactInteger::multiply(const mpz_class& value) {
    promote();
    big_value_ = big::product(big_value_, value);
}

mpz_class ExactInteger::value() const {
    return big_ ? checked_copy(big_value_) : mpz_class(static_cast<long>(small_));
}

double ExactInteger::to_double() const { return big_ ? nearest_double(big_value_) : static_cast<double>(small_); }

Number ExactInteger::to_number() const { return big_ ? integer_number(big_value_) : Number::integer(small_); }

mpz_class integer_value(const Number& n) {
    if (n.is_integer()) return mpz_class(static_cast<long>(n.as_integer()));
    ensure_room_for_bits(kGmpWorkspaceFactor * bits_of(n.as_big_integer()));
    return n.as_big_integer();
}

mpq_class fraction_of(mpz_class&& numerator, mpz_class&& denominator) {
    mpq_class fraction;
    fraction.get_num() = std::move(numerator);
    fraction.get_den() = std::move(denominator);
    return fraction;
}

double nearest_double(const mpz_class& value) {
    if (auto small = as_int64(value)) return static_cast<double>(*small);
    double magnitude = round_wide_magnitude(value, false);
    return sgn(value) < 0 ? -magnitude : magnitude;
}

double nearest_double(const mpq_class& value) { return nearest_double_of_quotient(value.get_num(), value.get_den()); }

double nearest_double_of_quotient(const mpz_class& numer, const mpz_class& denom) {
    const int sign = sgn(numer) * sgn(denom);
    if (sign == 0) return 0.0;
    // Both exact in a double: one correctly rounded division (IEEE rounds a
    // quotient below the normal doubles once, to the subnormal it lies by).
    constexpr long kExactLimit = 1L << 53;
    if (mpz_cmpabs_ui(numer.get_mpz_t(), kExactLimit) <= 0 && mpz_cmpabs_ui(denom.get_mpz_t(), kExactLimit) <= 0)
        return numer.get_d() / denom.get_d();
    // 2^(e0 - 1) <= |numer/denom| < 2^(e0 + 1).
    const long e0 = static_cast<long>(mpz_sizeinbase(numer.get_mpz_t(), 2)) -
                    static_cast<long>(mpz_sizeinbase(denom.get_mpz_t(), 2));
    const double infinity = std::numeric_limits<double>::infinity();
    if (e0 - 1 > 1023) return sign * infinity;
    if (e0 + 1 < -1075) return sign * 0.0;  // below half the least subnormal
    // The last place, for an exponent of e0 - 1: 54 bits at most, or the
    // subnormals' last place.  q = floor(n/d / 2^unit), r the remainder: a
    // quotient of big numbers, in place, whose memory is asked for first.
    long unit = std::max(e0 - 1 - 52, -1074L);
    ensure_room_for(numer, denom, BigWork::Quotient);
    mpz_class scaled_n, scaled_d;
    mpz_abs(scaled_n.get_mpz_t(), numer.get_mpz_t());
    mpz_abs(scaled_d.get_mpz_t(), denom.get_mpz_t());
    if (unit < 0)
        mpz_mul_2exp(scaled_n.get_mpz_t(), scaled_n.get_mpz_t(), static_cast<mp_bitcnt_t>(-unit));
    else
        mpz_mul_2exp(scaled_d.get_mpz_t(), scaled_d.get_mpz_t(), static_cast<mp_bitcnt_t>(unit));
    mpz_class q, r;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), scaled_n.get_mpz_t(), scaled_d.get_mpz_t());
    std::uint64_t digits = mpz_get_ui(q.get_mpz_t());  // below 2^54
    bool round_up = false;
    if (digits >= (std::uint64_t{1} << 53)) {
        // The exponent was e0: one bit more goes below the last place.
        const bool half = digits & 1;
        digits >>= 1;
        ++unit;
        round_up = half && (sgn(r) != 0 || (digits & 1));
    } else {
        mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), 1);  // twice the remainder, against the divisor
        const int c = cmp(r, scaled_d);
        round_up = c > 0 || (c == 0 && (digits & 1));
    }
    if (round_up) ++digits;  // 2^53 at most: still exact
    // digits·2^unit is a double (or beyond the largest: inf).
    return sign * std::ldexp(static_cast<double>(digits), static_cast<int>(unit));
}

double nearest_double(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return nearest_double(n.as_big_integer());
        case Number::Kind::Rational: {
            const BigRational& q = n.as_rational();
            if (sgn(q.denom) == 0) return std::numeric_limits<double>::quiet_NaN();
            // The parts as they are: rounding needs no lowest terms, and
            // reducing parts of millions of bits would cost a gcd at every
            // sample.
            return nearest_double_of_quotient(q.numer, q.denom);
        }
    }
    return 0.0;
}

bool has_double_to_compute_with(const Number& n, double nearest) {
    return n.is_float() || n.is_exactly(0) || std::isnormal(nearest);
}

std::optional<mpq_class> rational_value(const Number& n) {
    const BigRational& r = n.as_rational();
    if (sgn(r.denom) == 0) return std::nullopt;
    ensure_room_for(r.numer, r.denom, BigWork::Sum);
    if (r.reduced) return mpq_class(r.numer, r.denom);
    return big::canonical(mpq_class(r.numer, r.denom));
}

std::optional<mpq_class> exact_value(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return mpq_class(mpz_class(static_cast<long>(n.as_integer())));
        case Number::Kind::BigInteger:
            ensure_room_for_bits(kGmpWorkspaceFactor * bits_of(n.as_big_integer()));
            return mpq_class(n.as_big_integer());
        case Number::Kind::Rational: return rational_value(n);
        case Number::Kind::Float: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<mpq_class> exact_value(const Expression& e) {
    if (!e.is_number()) return std::nullopt;
    return exact_value(e.as_number());
}

const Expression& shared_one() {
    static const Expression* const one = new Expression(Expression::integer(1));  // never destroyed: used at exit
    return *one;
}

bool is_canonical_big_or_rational(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer:
        case Number::Kind::Float: return true;
        case Number::Kind::BigInteger: return !as_int64(n.as_big_integer());
        case Number::Kind::Rational: {
            const BigRational& r = n.as_rational();
            if (sgn(r.denom) == 0) return true;
            return r.denom > 1 && (r.reduced || big::gcd(r.numer, r.denom) == 1);
        }
    }
    return true;
}

double log2_magnitude(const mpz_class& value) {
    long exponent = 0;
    double mantissa = std::fabs(mpz_get_d_2exp(&exponent, value.get_mpz_t()));
    return static_cast<double>(exponent) + std::log2(mantissa);
}

}  // namespace zentrope
