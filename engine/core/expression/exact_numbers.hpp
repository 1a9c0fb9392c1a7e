#pragma once
// Exact integers and rationals as the folding steps of the simplifier use
// them: an integer accumulator that never overflows, the conversions back to
// the number kinds an expression holds, and correctly rounded conversion to
// double.

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"
#include "core/expression/number.hpp"

namespace zentrope {

// An exact integer that stays a machine integer until it outgrows 64 bits.
class ExactInteger {
public:
    explicit ExactInteger(std::int64_t value) : small_(value) {}

    void add(std::int64_t value);
    void add(const mpz_class& value);
    void multiply(std::int64_t value);
    void multiply(const mpz_class& value);

    bool is_zero() const { return big_ ? sgn(big_value_) == 0 : small_ == 0; }
    bool is_one() const { return big_ ? big_value_ == 1 : small_ == 1; }
    mpz_class value() const;
    double to_double() const;
    // Integer when the value fits 64 signed bits, else BigInteger.
    Number to_number() const;

private:
    void promote();

    bool big_ = false;
    std::int64_t small_;
    mpz_class big_value_;
};


// The fraction numerator/denominator as given (not reduced), its parts taken
// over rather than copied: a big part may be a result that memory taken
// since it was made could not hold twice.
mpq_class fraction_of(mpz_class&& numerator, mpz_class&& denominator);

// The double nearest to the exact value (ties to even); ±inf beyond range.
double nearest_double(const mpz_class& value);
double nearest_double(const mpq_class& value);
// The double nearest to numer/denom (denom not 0), ties to even, a
// subnormal one too: ±inf beyond the range, ±0 below half the least
// subnormal.  The fraction need not be in lowest terms, nor its
// denominator positive.
double nearest_double_of_quotient(const mpz_class& numer, const mpz_class& denom);
// The double nearest to a number: a Float itself, an exact number rounded
// once from its exact value.  NaN for a Rational with a zero denominator,
// which is no number.
double nearest_double(const Number& n);
// Whether a number has a double to compute with: a Float, 0, or an exact
// number whose nearest double (`nearest`) is a normal one.
bool has_double_to_compute_with(const Number& n, double nearest);

// The canonical value of a Rational; absent for a zero denominator, which no
// arithmetic may touch.
std::optional<mpq_class> rational_value(const Number& n);

// The value of an exact number (Integer, BigInteger, or Rational with a
// non-zero denominator); absent for a Float.
std::optional<mpq_class> exact_value(const Number& n);
// The same for an expression: absent for anything but an exact number.
std::optional<mpq_class> exact_value(const Expression& e);

// Whether a number is in its one form already: every Integer and Float, a
// BigInteger beyond 64 bits, a reduced Rational with a denominator above 1
// (and a Rational with denominator 0, which nothing can improve).
bool is_canonical_big_or_rational(const Number& n);
inline bool is_canonical_number(const Number& n) {
    return n.is_integer() || n.is_float() || is_canonical_big_or_rational(n);
}

// The Integer 1: one node that every term without a coefficient and every
// factor without an exponent shares, instead of one allocation each.
const Expression& shared_one();

// Integer or BigInteger: the numbers that fold as exact integers.
inline bool is_exact_integer(const Number& n) { return n.is_integer() || n.is_big_integer(); }
// The value of an Integer or BigInteger.
mpz_class integer_value(const Number& n);

// The number of bits of |value|: 0 for 0.
inline std::int64_t bit_length(const mpz_class& value) {
    return sgn(value) == 0 ? 0 : static_cast<std::int64_t>(mpz_sizeinbase(value.get_mpz_t(), 2));
}

// log2 of |value| (value non-zero); used to bound the size of exact powers.
double log2_magnitude(const mpz_class& value);

// Whether `e` simplifies to a number whose value is exactly 0.  The solvers
// and the integrator decide with this test, never with the 1e-10 tolerance
// of Expression::is_zero: a coefficient of 1e-12 is a coefficient, and a
// residual of 1e-12 is not a root.
bool is_exactly_zero(const Expression& e);

}  // namespace zentrope
