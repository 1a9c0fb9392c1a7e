#pragma once
// Builders and the comparison shared by the simplifier tests.  Results are
// compared by structural text: it tells Integer 2 from Rational 2/1 and
// from Float 2.0, shows nesting, and prints a NaN as itself.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/expression/structural_text.hpp"
#include "test_support.hpp"

namespace zentrope::testing {

inline Expression undefined_call() { return Expression::undefined(); }
inline Expression nan_float() { return flt(std::numeric_limits<double>::quiet_NaN()); }
inline Expression pi() { return Expression::constant(MathConstant::Pi); }
// 2^k as a BigInteger (k >= 64) or the Integer it fits.
inline Expression two_to(unsigned k) {
    mpz_class v = 1;
    v <<= k;
    return k < 63 ? num(v.get_si()) : Expression::number(Number::big_integer(v));
}
// 10^k, exactly.
inline mpz_class ten_to_the(unsigned long k) {
    mpz_class v;
    mpz_ui_pow_ui(v.get_mpz_t(), 10, k);
    return v;
}
// An exact value in its one form: an Integer, a BigInteger or a Rational.
inline Expression exact(mpq_class value) {
    value.canonicalize();
    return Expression::number(exact_number(std::move(value)));
}
inline Expression big_ratio(const char* numer, const char* denom) {
    return Expression::number(Number::from_big_rational(BigRational{mpz_class(numer), mpz_class(denom)}));
}

// A table row: what goes in, what must come out.
struct SimplifyCase {
    const char* label;
    Expression input;
    Expression expected;
};

inline std::string case_label(const ::testing::TestParamInfo<SimplifyCase>& info) { return info.param.label; }

}  // namespace zentrope::testing

// Compares by structural text, so a failure prints both trees.
#define EXPECT_SAME_TREE(actual, expected) \
    EXPECT_EQ(::zentrope::structural_text(actual), ::zentrope::structural_text(expected))
