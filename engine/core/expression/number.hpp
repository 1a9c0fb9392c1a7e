#pragma once
// The four kinds of number an expression can hold.  Integer and Float are
// machine values; BigInteger and Rational are exact and unbounded (GMP).

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zentrope {

// An exact fraction.  Kept reduced with a positive denominator by the code
// that builds it, but equality compares by value, so an unreduced pair is
// still a valid value.
struct BigRational {
    mpz_class numer;
    mpz_class denom;
    // Known to be in lowest terms with a positive denominator (made so by
    // reduced_number): no gcd of its parts, of the size of a product of
    // them times their bits, is computed again to learn it.
    bool reduced = false;
};

class Number {
public:
    enum class Kind : std::uint8_t { Integer, Float, BigInteger, Rational };

    static Number integer(std::int64_t value) { return Number(Storage(std::in_place_index<0>, value)); }
    static Number float_value(double value) { return Number(Storage(std::in_place_index<1>, value)); }
    static Number big_integer(mpz_class value) { return Number(Storage(std::in_place_index<2>, std::move(value))); }
    // Holds the fraction exactly as given (no reduction).
    static Number from_big_rational(BigRational value) {
        return Number(Storage(std::in_place_index<3>, std::move(value)));
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool is_integer() const { return kind() == Kind::Integer; }
    bool is_float() const { return kind() == Kind::Float; }
    bool is_big_integer() const { return kind() == Kind::BigInteger; }
    bool is_rational() const { return kind() == Kind::Rational; }

    std::int64_t as_integer() const { return std::get<0>(storage_); }
    double as_float() const { return std::get<1>(storage_); }
    const mpz_class& as_big_integer() const { return std::get<2>(storage_); }
    const BigRational& as_rational() const { return std::get<3>(storage_); }

    // Float values within 1e-10 (strict) of the target count as equal to it.
    bool is_zero() const;
    bool is_one() const;
    bool is_negative_one() const;
    // No tolerance: -0.0 and NaN are not negative.
    bool is_negative() const;
    // The value is exactly `value` (a Float 1.0 is exactly 1, 0.99999999999
    // is not).  Rewriting and printing use this test, never the tolerance.
    bool is_exactly(std::int64_t value) const;

    friend bool operator==(const Number& a, const Number& b);

private:
    using Storage = std::variant<std::int64_t, double, mpz_class, BigRational>;
    explicit Number(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

// Numeric tolerance for the zero and one tests of floats.
inline constexpr double kNumericTolerance = 1e-10;

// Every exact number has one form, so that equal values are equal
// expressions with equal hashes: a whole value is the Integer, or the
// BigInteger beyond 64 signed bits; any other is a reduced Rational with a
// positive denominator.  A value the caller gives up (an rvalue) is moved
// into the number; one it keeps is copied, the memory of the copy asked for
// first (checked_copy): a big result is never copied unasked.
Number integer_number(mpz_class&& value);
Number integer_number(const mpz_class& value);
Number exact_number(mpq_class&& value);
Number exact_number(const mpq_class& value);
// The same for a value already in lowest terms with a positive denominator,
// as GMP's rational arithmetic leaves it.
Number reduced_number(mpq_class&& value);
Number reduced_number(const mpq_class& value);
std::optional<std::int64_t> as_int64(const mpz_class& value);
// The decimal digits of an integer, with a leading '-' when negative; every
// renderer writes big numbers through it (it makes sure of the memory first).
std::string decimal_text(const mpz_class& value);

}  // namespace zentrope
