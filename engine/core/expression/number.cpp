/*
 * Builds the one canonical form of each exact number, and implements Number's value tests and
 * equality. integer_number picks Integer when the value fits a signed long, else BigInteger.
 * exact_number hands the result of big::canonical to reduced_number. reduced_number gives an
 * integer form for denominator 1, else a Rational marked reduced. Overloads taking a const value
 * copy it through checked_copy, and rvalue overloads move it. The tests switch on kind(); Floats
 * use kNumericTolerance for zero, one and minus one, but not in is_negative or is_exactly.
 */
#include "core/expression/number.hpp"

#include <cmath>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"

namespace zentrope {

// The assertion makes "fits a signed long" the same as "fits int64_t", so as_int64 can rely on
// mpz_fits_slong_p.
static_assert(sizeof(long) == sizeof(std::int64_t), "GMP's signed long must hold a 64-bit integer");

std::optional<std::int64_t> as_int64(const mpz_class& value) {
    if (!mpz_fits_slong_p(value.get_mpz_t())) return std::nullopt;
    return static_cast<std::int64_t>(mpz_get_si(value.get_mpz_t()));
}

// For example, -2^63 fits and becomes an Integer, while 2^63 becomes a BigInteger.
Number integer_number(mpz_class&& value) {
    if (auto small = as_int64(value)) return Number::integer(*small);
    return Number::big_integer(std::move(value));
}

Number integer_number(const mpz_class& value) {
    if (auto small = as_int64(value)) return Number::integer(*small);
    return Number::big_integer(checked_copy(value));
}

std::string decimal_text(const mpz_class& value) { return big::decimal_text(value); }

Number exact_number(mpq_class&& value) { return reduced_number(big::canonical(std::move(value))); }

Number exact_number(const mpq_class& value) { return exact_number(checked_copy(value)); }

// Marks the Rational reduced without checking. The caller must pass lowest terms with a positive
// denominator; for example, 6/3 must arrive as 2/1, which becomes the Integer 2.
Number reduced_number(mpq_class&& value) {
    if (value.get_den() == 1) return integer_number(std::move(value.get_num()));
    return Number::from_big_rational(BigRational{std::move(value.get_num()), std::move(value.get_den()), true});
}

Number reduced_number(const mpq_class& value) {
    if (value.get_den() == 1) return integer_number(value.get_num());
    return Number::from_big_rational(BigRational{checked_copy(value.get_num()), checked_copy(value.get_den()), true});
}

bool Number::is_zero() const {
    switch (kind()) {
        case Kind::Integer: return as_integer() == 0;
        // Strict tolerance: 1e-11 counts as zero, 1e-10 does not.
        case Kind::Float: return std::fabs(as_float()) < kNumericTolerance;
        case Kind::BigInteger: return sgn(as_big_integer()) == 0;
        case Kind::Rational: return sgn(as_rational().numer) == 0;
    }
    return false;
}

bool Number::is_one() const {
    switch (kind()) {
        case Kind::Integer: return as_integer() == 1;
        case Kind::Float: return std::fabs(as_float() - 1.0) < kNumericTolerance;
        case Kind::BigInteger: return as_big_integer() == 1;
        // Compares parts rather than testing a flag, so an unreduced 3/3 is also one.
        case Kind::Rational: return as_rational().numer == as_rational().denom;
    }
    return false;
}

bool Number::is_negative_one() const {
    switch (kind()) {
        case Kind::Integer: return as_integer() == -1;
        case Kind::Float: return std::fabs(as_float() + 1.0) < kNumericTolerance;
        case Kind::BigInteger: return as_big_integer() == -1;
        case Kind::Rational: {
            const BigRational& r = as_rational();
            // The non-zero denominator check keeps a 0/0 pair from passing numer == -denom.
            return sgn(r.denom) != 0 && r.numer == -r.denom;
        }
    }
    return false;
}

bool Number::is_negative() const {
    switch (kind()) {
        case Kind::Integer: return as_integer() < 0;
        case Kind::Float: return as_float() < 0.0;
        case Kind::BigInteger: return sgn(as_big_integer()) < 0;
        case Kind::Rational: {
            const BigRational& r = as_rational();
            // The product of signs also handles a negative denominator: -1/-2 is not negative.
            return sgn(r.numer) * sgn(r.denom) < 0;
        }
    }
    return false;
}

bool Number::is_exactly(std::int64_t value) const {
    switch (kind()) {
        case Kind::Integer: return as_integer() == value;
        // Beyond 2^53, converting value to double can round. For example, 2^53+1 becomes 2^53, so
        // without the magnitude bound a Float 2^53 would match it.
        case Kind::Float: return as_float() == static_cast<double>(value) && std::fabs(as_float()) < 0x1p53;
        case Kind::BigInteger: return as_big_integer() == static_cast<long>(value);
        case Kind::Rational: {
            const BigRational& r = as_rational();
            // Cross-checks numer == denom·value, so 4/2 is exactly 2. The denominator test rules
            // out 0/0 matching any value.
            return sgn(r.denom) != 0 && r.numer == r.denom * static_cast<long>(value);
        }
    }
    return false;
}

bool operator==(const Number& a, const Number& b) {
    // Different kinds are never equal: the Integer 1 and the Float 1.0 differ. Exact values rely
    // on their single canonical form for this.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Number::Kind::Integer: return a.as_integer() == b.as_integer();
        case Number::Kind::Float: return a.as_float() == b.as_float();
        case Number::Kind::BigInteger: return a.as_big_integer() == b.as_big_integer();
        case Number::Kind::Rational: {
            const BigRational& x = a.as_rational();
            const BigRational& y = b.as_rational();
            // Identical parts answer at once. Otherwise the test cross-multiplies: 1/2 against 2/4
            // gives 1·4 == 2·2, so they are equal.
            if (x.numer == y.numer && x.denom == y.denom) return true;
            return big::product(x.numer, y.denom) == big::product(y.numer, x.denom);
        }
    }
    return false;
}

}  // namespace zentrope
