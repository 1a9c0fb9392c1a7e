// evaluate_function: the dispatch rules and the exact values of every name,
// with the unevaluated calls that answer arguments a routine cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/expression/structural_text.hpp"
#include "core/expression/symbol_queries.hpp"
#include "function_values_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// A float NaN, the answer expected where the routine yields NaN itself, as for floor, gamma(inf),
// beta and zeta.
Expression nan() { return nan_float(); }
// The Euler–Mascheroni constant, which appears in every exact digamma value.
Expression euler() { return constant(MathConstant::EulerGamma); }
// sqrt(pi), the factor in the exact gamma values at half-integers.
Expression sqrt_pi() { return Expression::sqrt(pi_c()); }
// Builds b^k through simplify_power, so that expected values take the same simplified form the
// evaluator's answers are compared in, not a raw power node.
Expression pow_c(Expression b, long k) { return simplify_power(b, num(k)); }
// pi^n / d
Expression pi_power_over(long n, long d) { return simplify_multiplication({pow_c(pi_c(), n), pow_c(num(d), -1)}); }
// Sum and product go through the simplifier, so that terms are merged and ordered as in a
// simplified answer; for example, sum({3/2, -γ}) matches digamma(3).
Expression sum(std::initializer_list<Expression> terms) { return simplify_addition(ExprList(terms)); }
Expression product(std::initializer_list<Expression> factors) { return simplify_multiplication(ExprList(factors)); }
// c·x^k
Expression term(long c, long k) { return product({num(c), pow_c(x(), k)}); }
// A rational coefficient times x^k; rterm(3, 2, 2) is 3/2·x^2, the leading term of legendre_p(2,
// x).
Expression rterm(long p, long q, long k) { return product({ratio(p, q), pow_c(x(), k)}); }

// Fixture over FunctionCase: a name, the argument list and the expectation, where std::nullopt
// marks cases that should produce no value.
class FunctionValues : public ::testing::TestWithParam<FunctionCase> {};
// All checking is done by expect_function_value.
TEST_P(FunctionValues, GivesTheValueOrKeepsTheCall) { expect_function_value(GetParam()); }

// Names must match exactly (case, trailing space), and a call with the wrong arity gives no value.
// One-argument asin, acos, atan and log come back renamed to arcsin, arccos, arctan and log10, and
// sin drops a second argument. Two-argument log evaluates only with a float base, as
// ln(first)/ln(second): log(2, 8.0) = ln 2/ln 8. An exact base or a base of 1 keeps the call. A
// Bessel order needing more than 32 bits keeps the call, and expand and factor return their
// argument.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, FunctionValues,
    ::testing::Values(
        FunctionCase{"no_arguments", "sin", {}, std::nullopt},
        FunctionCase{"undefined_without_arguments", "undefined", {}, std::nullopt},
        FunctionCase{"capitalised_name", "Sin", {num(0)}, std::nullopt},
        FunctionCase{"upper_case_name", "SIN", {num(0)}, std::nullopt},
        FunctionCase{"trailing_space", "sin ", {num(0)}, std::nullopt},
        FunctionCase{"unknown_name", "sin_macro_generated", {num(0)}, std::nullopt},
        FunctionCase{"beta_one_argument", "beta", {num(2)}, std::nullopt},
        FunctionCase{"gcd_one_argument", "gcd", {num(4)}, std::nullopt},
        FunctionCase{"mod_one_argument", "mod", {num(7)}, std::nullopt},
        FunctionCase{"lcm_one_argument", "lcm", {num(4)}, std::nullopt},
        FunctionCase{"degree_one_argument", "degree", {x()}, std::nullopt},
        FunctionCase{"roots_one_argument", "roots", {x()}, std::nullopt},
        FunctionCase{"polygamma_one_argument", "polygamma", {num(1)}, std::nullopt},
        FunctionCase{"bessel_one_argument", "bessel_j", {num(1)}, std::nullopt},
        FunctionCase{"legendre_one_argument", "legendre_p", {num(2)}, std::nullopt},
        FunctionCase{"second_argument_dropped", "sin", {x(), y()}, call("sin", {x()})},
        FunctionCase{"asin_renamed", "asin", {x()}, call("arcsin", {x()})},
        FunctionCase{"acos_renamed", "acos", {x()}, call("arccos", {x()})},
        FunctionCase{"atan_renamed", "atan", {x()}, call("arctan", {x()})},
        FunctionCase{"log_renamed", "log", {x()}, call("log10", {x()})},
        FunctionCase{"log_with_exact_base_stays", "log", {num(8), num(2)}, call("log", {num(8), num(2)})},
        FunctionCase{"log_with_float_base", "log", {num(2), flt(8.0)}, flt(std::log(2.0) / std::log(8.0))},
        FunctionCase{"log_with_base_one_stays", "log", {flt(8.0), num(1)}, call("log", {flt(8.0), num(1)})},
        FunctionCase{"bessel_float_order", "bessel_j", {flt(1.0), flt(2.0)}, std::nullopt},
        FunctionCase{"polygamma_rational_order", "polygamma", {ratio(1, 2), flt(1.0)}, std::nullopt},
        FunctionCase{"polygamma_big_order", "polygamma", {big("100000000000000000000"), flt(1.0)}, std::nullopt},
        FunctionCase{"degree_in_a_number", "degree", {x(), num(3)}, std::nullopt},
        FunctionCase{"roots_in_a_product", "roots", {x(), raw_mul({num(2), y()})}, std::nullopt},
        FunctionCase{"expand_copies", "expand", {raw_pow(raw_add({x(), num(1)}), num(2))},
                     raw_pow(raw_add({x(), num(1)}), num(2))},
        FunctionCase{"factor_copies", "factor", {raw_add({pow_c(x(), 2), num(-1)})}, raw_add({pow_c(x(), 2), num(-1)})},
        FunctionCase{"undefined_with_an_argument", "undefined", {x()}, constant(MathConstant::Undefined)},
        FunctionCase{"undefined_with_two_arguments", "undefined", {num(1), num(2)}, constant(MathConstant::Undefined)},
        FunctionCase{"besselj_alias", "besselj", {num(1), x()}, call("bessel_j", {num(1), x()})},
        FunctionCase{"bessely_alias", "bessely", {num(1), x()}, call("bessel_y", {num(1), x()})},
        FunctionCase{"bessel_order_beyond_32_bits", "bessel_j", {num(1LL << 40), flt(1.0)},
                     call("bessel_j", {num(1LL << 40), flt(1.0)})}),
    function_case_label);

// Any exact or float zero, and a sum that simplifies to zero, gives exact 0 or 1, but 1e-11 is
// still evaluated as a float. Only pi and the products pi·1/2, 1/4, 1/6 and 1/3, in either factor
// order, are special angles: 3/2, -1/2 and a third factor keep the call, as does the pole
// tan(pi/2). Integers and rationals give floats, but a big integer stays. The inverses are exact
// at 0 and ±1; outside [-1, 1], or for NaN, the call stays under its renamed name.
INSTANTIATE_TEST_SUITE_P(
    Trigonometric, FunctionValues,
    ::testing::Values(
        FunctionCase{"sin_zero", "sin", {num(0)}, num(0)},
        FunctionCase{"cos_zero", "cos", {num(0)}, num(1)},
        FunctionCase{"tan_zero", "tan", {num(0)}, num(0)},
        FunctionCase{"sin_float_zero", "sin", {flt(0.0)}, num(0)},
        FunctionCase{"cos_negative_float_zero", "cos", {flt(-0.0)}, num(1)},
        FunctionCase{"sin_zero_sum", "sin", {raw_add({x(), neg(x())})}, num(0)},
        // A tiny float is a value, not a zero.
        FunctionCase{"sin_tiny_float", "sin", {flt(1e-11)}, flt(std::sin(1e-11))},
        FunctionCase{"cos_tiny_float", "cos", {flt(1e-11)}, flt(1.0)},
        FunctionCase{"sin_pi", "sin", {pi_c()}, num(0)},
        FunctionCase{"cos_pi", "cos", {pi_c()}, num(-1)},
        FunctionCase{"tan_pi", "tan", {pi_c()}, num(0)},
        FunctionCase{"sin_half_pi", "sin", {pi_times(1, 2)}, num(1)},
        FunctionCase{"sin_half_pi_reversed", "sin", {raw_mul({pi_c(), ratio(1, 2)})}, num(1)},
        FunctionCase{"cos_half_pi", "cos", {pi_times(1, 2)}, num(0)},
        FunctionCase{"tan_half_pi_is_a_pole", "tan", {pi_times(1, 2)}, call("tan", {pi_times(1, 2)})},
        FunctionCase{"sin_quarter_pi", "sin", {pi_times(1, 4)}, raw_mul({ratio(1, 2), root(2, 1, 2)})},
        FunctionCase{"cos_quarter_pi", "cos", {pi_times(1, 4)}, raw_mul({ratio(1, 2), root(2, 1, 2)})},
        FunctionCase{"tan_quarter_pi", "tan", {pi_times(1, 4)}, num(1)},
        FunctionCase{"sin_sixth_pi", "sin", {pi_times(1, 6)}, ratio(1, 2)},
        FunctionCase{"cos_sixth_pi", "cos", {pi_times(1, 6)}, raw_mul({ratio(1, 2), root(3, 1, 2)})},
        FunctionCase{"tan_sixth_pi", "tan", {pi_times(1, 6)}, root(3, -1, 2)},
        FunctionCase{"sin_third_pi", "sin", {pi_times(1, 3)}, raw_mul({ratio(1, 2), root(3, 1, 2)})},
        FunctionCase{"cos_third_pi", "cos", {pi_times(1, 3)}, ratio(1, 2)},
        FunctionCase{"tan_third_pi", "tan", {pi_times(1, 3)}, root(3, 1, 2)},
        FunctionCase{"three_halves_pi_is_no_special_angle", "sin", {pi_times(3, 2)}, call("sin", {pi_times(3, 2)})},
        FunctionCase{"negative_angle_is_no_special_angle", "sin", {pi_times(-1, 2)}, call("sin", {pi_times(-1, 2)})},
        FunctionCase{"three_factors_are_no_special_angle", "cos", {raw_mul({ratio(1, 2), pi_c(), x()})},
                     call("cos", {raw_mul({ratio(1, 2), pi_c(), x()})})},
        FunctionCase{"sin_integer", "sin", {num(2)}, flt(std::sin(2.0))},
        FunctionCase{"cos_rational", "cos", {ratio(1, 2)}, flt(std::cos(0.5))},
        FunctionCase{"tan_float", "tan", {flt(1.5707963267948966)}, flt(std::tan(1.5707963267948966))},
        FunctionCase{"sin_big_integer", "sin", {big("100000000000000000000")},
                     call("sin", {big("100000000000000000000")})},
        FunctionCase{"sin_symbol", "sin", {x()}, call("sin", {x()})},
        FunctionCase{"asin_minus_one", "asin", {num(-1)}, pi_times(-1, 2)},
        FunctionCase{"asin_zero", "arcsin", {num(0)}, num(0)},
        FunctionCase{"asin_one", "asin", {num(1)}, pi_times(1, 2)},
        FunctionCase{"asin_two", "asin", {num(2)}, call("arcsin", {num(2)})},
        FunctionCase{"asin_float_out_of_domain", "asin", {flt(1.5)}, call("arcsin", {flt(1.5)})},
        FunctionCase{"asin_float", "asin", {flt(0.5)}, flt(std::asin(0.5))},
        FunctionCase{"asin_nan", "asin", {nan()}, call("arcsin", {nan()})},
        FunctionCase{"acos_minus_one", "acos", {num(-1)}, pi_c()},
        FunctionCase{"acos_zero", "arccos", {num(0)}, pi_times(1, 2)},
        FunctionCase{"acos_one", "acos", {num(1)}, num(0)},
        FunctionCase{"acos_float_one", "acos", {flt(1.0)}, flt(0.0)},
        FunctionCase{"acos_rational", "acos", {ratio(1, 2)}, call("arccos", {ratio(1, 2)})},
        FunctionCase{"atan_zero", "atan", {num(0)}, num(0)},
        FunctionCase{"atan_one", "atan", {num(1)}, pi_times(1, 4)},
        FunctionCase{"atan_minus_one", "arctan", {num(-1)}, pi_times(-1, 4)},
        FunctionCase{"atan_two", "atan", {num(2)}, flt(std::atan(2.0))},
        FunctionCase{"atan_float", "atan", {flt(-3.5)}, flt(std::atan(-3.5))},
        FunctionCase{"atan_rational", "atan", {ratio(1, 2)}, call("arctan", {ratio(1, 2)})}),
    function_case_label);

// exp(1) is expected as a float, but exp of the constant E and of 1/2 keep the call, as does
// exp(1000.0), which overflows. ln is exact only at 1 and E, keeps the call for zero, negatives,
// NaN and big integers, and gives a float for other integers. log10 is exact at 1 and 10 only, so
// log10(100) is the float 2.0.
INSTANTIATE_TEST_SUITE_P(
    ExponentialAndLogarithm, FunctionValues,
    ::testing::Values(
        FunctionCase{"exp_zero", "exp", {num(0)}, num(1)},
        FunctionCase{"exp_one", "exp", {num(1)}, flt(2.718281828459045)},
        FunctionCase{"exp_float", "exp", {flt(-1.5)}, flt(std::exp(-1.5))},
        FunctionCase{"exp_of_e", "exp", {constant(MathConstant::E)}, call("exp", {constant(MathConstant::E)})},
        FunctionCase{"exp_rational", "exp", {ratio(1, 2)}, call("exp", {ratio(1, 2)})},
        FunctionCase{"exp_overflows", "exp", {flt(1000.0)}, call("exp", {flt(1000.0)})},
        FunctionCase{"sinh_zero", "sinh", {num(0)}, num(0)},
        FunctionCase{"cosh_zero", "cosh", {num(0)}, num(1)},
        FunctionCase{"tanh_zero", "tanh", {num(0)}, num(0)},
        FunctionCase{"sinh_integer", "sinh", {num(1)}, flt(std::sinh(1.0))},
        FunctionCase{"cosh_float", "cosh", {flt(2.0)}, flt(std::cosh(2.0))},
        FunctionCase{"tanh_symbol", "tanh", {x()}, call("tanh", {x()})},
        FunctionCase{"ln_one", "ln", {num(1)}, num(0)},
        FunctionCase{"ln_e", "ln", {constant(MathConstant::E)}, num(1)},
        FunctionCase{"ln_zero", "ln", {num(0)}, call("ln", {num(0)})},
        FunctionCase{"ln_minus_one", "ln", {num(-1)}, call("ln", {num(-1)})},
        FunctionCase{"ln_ten", "ln", {num(10)}, flt(std::log(10.0))},
        FunctionCase{"ln_negative_float", "ln", {flt(-1.0)}, call("ln", {flt(-1.0)})},
        FunctionCase{"ln_nan", "ln", {nan()}, call("ln", {nan()})},
        FunctionCase{"ln_big_integer", "ln", {big("100000000000000000000")},
                     call("ln", {big("100000000000000000000")})},
        FunctionCase{"log_one", "log", {num(1)}, num(0)},
        FunctionCase{"log_ten", "log", {num(10)}, num(1)},
        FunctionCase{"log_hundred_is_a_float", "log10", {num(100)}, flt(2.0)},
        FunctionCase{"log_float", "log", {flt(0.001)}, flt(std::log10(0.001))},
        FunctionCase{"log_of_e", "log10", {constant(MathConstant::E)}, call("log10", {constant(MathConstant::E)})}),
    function_case_label);

// abs(INT64_MIN) becomes a big integer, since 2^63 does not fit in int64, while a big integer
// whose magnitude fits comes back as INT64_MAX. sign gives 0 for -0.0 and NaN. sqrt is exact for
// perfect squares, for which 2^62 gives 2^31, and otherwise a float. A negative radicand gives the
// root of its magnitude times i: -9 gives 3·i. A rational radicand keeps the call.
INSTANTIATE_TEST_SUITE_P(
    SignAndMagnitude, FunctionValues,
    ::testing::Values(
        FunctionCase{"abs_integer", "abs", {num(-3)}, num(3)},
        FunctionCase{"abs_least_integer", "abs", {num(INT64_MIN)}, big("9223372036854775808")},
        FunctionCase{"abs_float", "abs", {flt(-2.5)}, flt(2.5)},
        FunctionCase{"abs_rational", "abs", {ratio(-1, 2)}, ratio(1, 2)},
        FunctionCase{"abs_big_integer_that_fits", "abs", {big("-9223372036854775807")}, num(INT64_MAX)},
        FunctionCase{"abs_big_integer", "abs", {big("-100000000000000000000")}, big("100000000000000000000")},
        FunctionCase{"abs_symbol", "abs", {x()}, call("abs", {x()})},
        FunctionCase{"sign_negative_zero", "sign", {flt(-0.0)}, num(0)},
        FunctionCase{"sign_nan", "sign", {nan()}, num(0)},
        FunctionCase{"sign_rational", "sign", {ratio(-3, 4)}, num(-1)},
        FunctionCase{"sign_big_integer", "sign", {big("-100000000000000000000")}, num(-1)},
        FunctionCase{"sign_least_integer", "sign", {num(INT64_MIN)}, num(-1)},
        FunctionCase{"sign_symbol", "sign", {x()}, call("sign", {x()})},
        FunctionCase{"sqrt_square", "sqrt", {num(16)}, num(4)},
        FunctionCase{"sqrt_two", "sqrt", {num(2)}, flt(1.4142135623730951)},
        FunctionCase{"sqrt_minus_one", "sqrt", {num(-1)}, i_c()},
        FunctionCase{"sqrt_minus_nine", "sqrt", {num(-9)}, raw_mul({num(3), i_c()})},
        FunctionCase{"sqrt_minus_two", "sqrt", {num(-2)}, raw_mul({flt(1.4142135623730951), i_c()})},
        // A double cannot tell 2^62 + 1 from the square 2^62.
        FunctionCase{"sqrt_near_square", "sqrt", {num((1LL << 62) + 1)}, flt(2147483648.0)},
        FunctionCase{"sqrt_large_square", "sqrt", {num(1LL << 62)}, num(1LL << 31)},
        FunctionCase{"sqrt_least_integer", "sqrt", {num(INT64_MIN)}, raw_mul({flt(std::sqrt(9223372036854775808.0)), i_c()})},
        FunctionCase{"sqrt_negative_float", "sqrt", {flt(-4.0)}, raw_mul({flt(2.0), i_c()})},
        FunctionCase{"sqrt_nan", "sqrt", {nan()}, call("sqrt", {nan()})},
        FunctionCase{"sqrt_rational", "sqrt", {ratio(1, 4)}, call("sqrt", {ratio(1, 4)})}),
    function_case_label);

// Halves round away from zero (-2.5 → -3, 0.5 → 1, 2.5 → 3), floats outside int64 become exact big
// integers, and NaN and infinity come back unchanged. Rational rounding stays exact: (2·10^29 +
// 1)/2 is 10^29 + 1/2, which rounds to 10^29 + 1 with no double involved. Integers are returned as
// they are; a symbol keeps the call.
INSTANTIATE_TEST_SUITE_P(
    Rounding, FunctionValues,
    ::testing::Values(
        FunctionCase{"floor_negative_half", "floor", {flt(-2.5)}, num(-3)},
        FunctionCase{"ceil_negative_half", "ceil", {flt(-2.5)}, num(-2)},
        FunctionCase{"round_negative_half", "round", {flt(-2.5)}, num(-3)},
        FunctionCase{"round_half", "round", {flt(0.5)}, num(1)},
        FunctionCase{"round_two_and_a_half", "round", {flt(2.5)}, num(3)},
        FunctionCase{"floor_nan_is_nan", "floor", {nan()}, nan()},
        FunctionCase{"ceil_infinity_stays", "ceil", {inf_f()}, inf_f()},
        FunctionCase{"floor_beyond_64_bits_is_exact", "floor", {flt(1e300)},
                     Expression::number(Number::big_integer(mpz_class(1e300)))},
        FunctionCase{"round_two_to_63", "round", {flt(9223372036854775808.0)}, big("9223372036854775808")},
        FunctionCase{"floor_least_integer", "floor", {flt(-9223372036854775808.0)}, num(INT64_MIN)},
        FunctionCase{"ceil_below_64_bits", "ceil", {flt(-1e19)}, big("-10000000000000000000")},
        FunctionCase{"floor_rational", "floor", {ratio(7, 2)}, num(3)},
        FunctionCase{"ceil_rational", "ceil", {ratio(7, 2)}, num(4)},
        FunctionCase{"round_negative_rational_half", "round", {ratio(-7, 2)}, num(-4)},
        FunctionCase{"round_rational_is_exact", "round",
                     {big_ratio("200000000000000000000000000001", "2")}, big("100000000000000000000000000001")},
        FunctionCase{"floor_integer_unchanged", "floor", {num(5)}, num(5)},
        FunctionCase{"round_big_integer_unchanged", "round", {big("100000000000000000000")},
                     big("100000000000000000000")},
        FunctionCase{"ceil_symbol", "ceil", {x()}, call("ceil", {x()})}),
    function_case_label);

// gamma(n) is (n-1)! for positive integers, e.g. gamma(5) = 24, and needs a big integer from
// gamma(22) on. Poles at 0 and below, and integers too large to reach, keep the call. Floats at
// half-integers give rational·sqrt(pi), but 0.5000000000001 gives a float. beta(2, 3) =
// gamma(2)·gamma(3)/gamma(5) = 1·2/24 = 1/12, and symbols get that quotient with gamma calls left
// in. zeta is pi^n/d at positive evens and rational at non-positive integers (0 at negative
// evens); zeta(1.0) keeps the call, rewritten with exact 1.
INSTANTIATE_TEST_SUITE_P(
    GammaFamily, FunctionValues,
    ::testing::Values(
        FunctionCase{"gamma_five", "gamma", {num(5)}, num(24)},
        FunctionCase{"gamma_one", "gamma", {num(1)}, num(1)},
        FunctionCase{"gamma_21", "gamma", {num(21)}, num(2432902008176640000)},
        FunctionCase{"gamma_22", "gamma", {num(22)}, big("51090942171709440000")},
        FunctionCase{"gamma_zero_pole", "gamma", {num(0)}, call("gamma", {num(0)})},
        FunctionCase{"gamma_negative_pole", "gamma", {num(-3)}, call("gamma", {num(-3)})},
        FunctionCase{"gamma_out_of_reach", "gamma", {num(10000000000)}, call("gamma", {num(10000000000)})},
        FunctionCase{"gamma_half", "gamma", {flt(0.5)}, sqrt_pi()},
        FunctionCase{"gamma_three_halves", "gamma", {flt(1.5)}, raw_mul({ratio(1, 2), sqrt_pi()})},
        FunctionCase{"gamma_five_halves", "gamma", {flt(2.5)}, raw_mul({ratio(3, 4), sqrt_pi()})},
        FunctionCase{"gamma_near_half_is_a_float", "gamma", {flt(0.5000000000001)}, flt(std::tgamma(0.5000000000001))},
        FunctionCase{"gamma_float_pole", "gamma", {flt(-2.0)}, inf_f()},
        FunctionCase{"gamma_float_infinity", "gamma", {inf_f()}, nan()},
        FunctionCase{"gamma_rational", "gamma", {ratio(1, 2)}, call("gamma", {ratio(1, 2)})},
        FunctionCase{"digamma_one", "digamma", {num(1)}, raw_mul({num(-1), euler()})},
        FunctionCase{"digamma_three", "digamma", {num(3)}, sum({ratio(3, 2), product({num(-1), euler()})})},
        FunctionCase{"digamma_zero", "digamma", {num(0)}, call("digamma", {num(0)})},
        FunctionCase{"digamma_float_pole", "digamma", {flt(0.0)}, nan()},
        FunctionCase{"digamma_out_of_reach", "digamma", {num(1LL << 40)}, call("digamma", {num(1LL << 40)})},
        FunctionCase{"trigamma_one", "polygamma", {num(1), num(1)}, pi_power_over(2, 6)},
        FunctionCase{"trigamma_two", "polygamma", {num(1), num(2)}, call("polygamma", {num(1), num(2)})},
        FunctionCase{"polygamma_zero_is_digamma", "polygamma", {num(0), num(3)},
                     sum({ratio(3, 2), product({num(-1), euler()})})},
        FunctionCase{"polygamma_two_at_one", "polygamma", {num(2), num(1)}, call("polygamma", {num(2), num(1)})},
        FunctionCase{"polygamma_negative_order", "polygamma", {num(-1), flt(1.0)}, nan()},
        FunctionCase{"polygamma_least_order", "polygamma", {num(INT64_MIN), flt(1.0)}, nan()},
        FunctionCase{"polygamma_pole", "polygamma", {num(3), flt(-2.0)}, nan()},
        FunctionCase{"polygamma_largest_order", "polygamma", {num(INT64_MAX), flt(0.5)},
                     call("polygamma", {num(INT64_MAX), flt(0.5)})},
        FunctionCase{"beta_integers", "beta", {num(2), num(3)}, ratio(1, 12)},
        FunctionCase{"beta_symbols", "beta", {x(), y()},
                     product({call("gamma", {x()}), call("gamma", {y()}),
                              pow_c(call("gamma", {sum({x(), y()})}), -1)})},
        FunctionCase{"beta_nan", "beta", {nan(), num(2)}, nan()},
        FunctionCase{"zeta_two", "zeta", {num(2)}, pi_power_over(2, 6)},
        FunctionCase{"zeta_ten", "zeta", {num(10)}, pi_power_over(10, 93555)},
        FunctionCase{"zeta_float_two", "zeta", {flt(2.0)}, pi_power_over(2, 6)},
        FunctionCase{"zeta_zero", "zeta", {num(0)}, ratio(-1, 2)},
        FunctionCase{"zeta_minus_one", "zeta", {num(-1)}, ratio(-1, 12)},
        FunctionCase{"zeta_minus_seven", "zeta", {num(-7)}, ratio(1, 240)},
        FunctionCase{"zeta_negative_even", "zeta", {num(-2)}, num(0)},
        FunctionCase{"zeta_pole", "zeta", {num(1)}, call("zeta", {num(1)})},
        FunctionCase{"zeta_float_pole", "zeta", {flt(1.0)}, call("zeta", {num(1)})},
        FunctionCase{"zeta_nan", "zeta", {nan()}, nan()},
        FunctionCase{"zeta_symbol", "zeta", {x()}, call("zeta", {x()})},
        FunctionCase{"erf_zero", "erf", {num(0)}, num(0)},
        FunctionCase{"erfc_zero", "erfc", {num(0)}, num(1)},
        FunctionCase{"erf_float_zero", "erf", {flt(0.0)}, flt(0.0)},
        FunctionCase{"erf_infinity", "erf", {constant(MathConstant::Infinity)}, num(1)},
        FunctionCase{"erf_negative_infinity", "erf", {constant(MathConstant::NegativeInfinity)}, num(-1)},
        FunctionCase{"erfc_infinity", "erfc", {constant(MathConstant::Infinity)}, num(0)},
        FunctionCase{"erfc_negative_infinity", "erfc", {constant(MathConstant::NegativeInfinity)}, num(2)},
        FunctionCase{"erf_float_infinity", "erf", {flt(-std::numeric_limits<double>::infinity())}, flt(-1.0)},
        FunctionCase{"erfc_float_infinity", "erfc", {inf_f()}, flt(0.0)},
        FunctionCase{"erf_symbol", "erf", {x()}, call("erf", {x()})}),
    function_case_label);

// J_n at exact 0 is exact, 1 for order 0 and 0 for any other order including negative ones; a
// float zero gives float results. Y_n at exact 0 keeps the call but gives -inf at float ±0, and
// NaN at -inf. Orders near the 32-bit limit keep the call where the result overflows or
// underflows.
INSTANTIATE_TEST_SUITE_P(
    Bessel, FunctionValues,
    ::testing::Values(
        FunctionCase{"j0_at_integer_zero", "bessel_j", {num(0), num(0)}, num(1)},
        FunctionCase{"j3_at_integer_zero", "bessel_j", {num(3), num(0)}, num(0)},
        FunctionCase{"j_negative_order_at_integer_zero", "bessel_j", {num(-3), num(0)}, num(0)},
        FunctionCase{"j0_at_float_zero", "bessel_j", {num(0), flt(0.0)}, flt(1.0)},
        FunctionCase{"j_least_order_at_zero", "bessel_j", {num(INT32_MIN), flt(0.0)}, flt(0.0)},
        FunctionCase{"j_nan", "bessel_j", {num(2), nan()}, nan()},
        FunctionCase{"y0_at_integer_zero", "bessel_y", {num(0), num(0)}, call("bessel_y", {num(0), num(0)})},
        // Y_n has no real value at a negative point: the call stays, whatever
        // the order; -inf is its limit at 0 only.
        FunctionCase{"y_negative_argument", "bessel_y", {num(1), flt(-1.0)}, call("bessel_y", {num(1), flt(-1.0)})},
        FunctionCase{"y_negative_order_negative_argument", "bessel_y", {num(-2), flt(-2.5)},
                     call("bessel_y", {num(-2), flt(-2.5)})},
        FunctionCase{"y_negative_integer_argument", "bessel_y", {num(0), num(-3)}, call("bessel_y", {num(0), num(-3)})},
        FunctionCase{"y_tiny_negative_argument", "bessel_y", {num(0), flt(-5e-324)},
                     call("bessel_y", {num(0), flt(-5e-324)})},
        FunctionCase{"y_at_float_zero", "bessel_y", {num(1), flt(0.0)}, flt(-std::numeric_limits<double>::infinity())},
        FunctionCase{"y_at_negative_zero", "bessel_y", {num(-1), flt(-0.0)},
                     flt(-std::numeric_limits<double>::infinity())},
        FunctionCase{"y_at_negative_infinity", "bessel_y", {num(0), flt(-std::numeric_limits<double>::infinity())},
                     nan()},
        FunctionCase{"y_nan", "bessel_y", {num(0), nan()}, nan()},
        FunctionCase{"y_overflows_for_a_huge_order", "bessel_y", {num(INT32_MAX), flt(3.0)},
                     call("bessel_y", {num(INT32_MAX), flt(3.0)})},
        FunctionCase{"j_underflows_for_a_huge_order", "bessel_j", {num(INT32_MAX), flt(3.0)},
                     call("bessel_j", {num(INT32_MAX), flt(3.0)})},
        FunctionCase{"j_symbol", "bessel_j", {num(1), x()}, call("bessel_j", {num(1), x()})}),
    function_case_label);

// An argument whose value no normal double holds keeps the call, with the
// argument as it was, an exact one as a float one; poles, zeros and
// arguments without bound keep their IEEE values.  The thresholds sit
// between the rows of each pair.
// The doubles as the library computes them at run time, not as the
// compiler folds a constant call (which may round the last place otherwise).
double run_time(double v) {
    volatile double kept = v;
    return kept;
}
// The in-range rows below expect these run-time library values, so they agree in the last place.
double exp_at(double v) { return std::exp(run_time(v)); }
double sinh_at(double v) { return std::sinh(run_time(v)); }
double erfc_at(double v) { return std::erfc(run_time(v)); }
// Used for the row with exp at negative infinity, whose IEEE result is kept as 0.0.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// An exact rational, ten_to_the(400) over 3, far above the largest double; sin keeps the call on
// it.
Expression ten_to_400_over_3() { return exact(mpq_class(ten_to_the(400), 3)); }
// An exact rational far below the normal doubles; tan keeps the call on it, while cos gives 1.0.
Expression one_over_ten_to_400() { return exact(mpq_class(1, ten_to_the(400))); }

// Pairs of rows bracket each threshold: exp(709) has a value and exp(710) keeps the call;
// exp(-708) has a value and exp(-709), whose result is subnormal, keeps the call. Limits that are
// exact IEEE values stay: tanh(800) is 1.0, erfc(-30) is 2.0 and zeta(-300.0) is a trivial zero.
// Bessel functions of order 300 at 1 keep the call both ways, as does Y at a negative integer.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheDoubleRange, FunctionValues,
    ::testing::Values(
        FunctionCase{"exp_largest", "exp", {num(709)}, flt(exp_at(709.0))},
        FunctionCase{"exp_overflows", "exp", {num(710)}, call("exp", {num(710)})},
        FunctionCase{"exp_least_normal", "exp", {num(-708)}, flt(exp_at(-708.0))},
        FunctionCase{"exp_subnormal", "exp", {num(-709)}, call("exp", {num(-709)})},
        FunctionCase{"exp_underflows_to_zero", "exp", {num(-800)}, call("exp", {num(-800)})},
        FunctionCase{"exp_float_underflows", "exp", {flt(-800.0)}, call("exp", {flt(-800.0)})},
        FunctionCase{"exp_of_infinity", "exp", {flt(-kInfinity)}, flt(0.0)},
        FunctionCase{"sinh_largest", "sinh", {num(-710)}, flt(sinh_at(-710.0))},
        FunctionCase{"sinh_overflows", "sinh", {num(-711)}, call("sinh", {num(-711)})},
        FunctionCase{"cosh_overflows", "cosh", {num(-711)}, call("cosh", {num(-711)})},
        FunctionCase{"cosh_float_overflows", "cosh", {flt(-711.0)}, call("cosh", {flt(-711.0)})},
        FunctionCase{"tanh_saturates", "tanh", {num(800)}, flt(1.0)},
        FunctionCase{"erfc_least_normal", "erfc", {num(26)}, flt(erfc_at(26.0))},
        FunctionCase{"erfc_subnormal", "erfc", {num(27)}, call("erfc", {num(27)})},
        FunctionCase{"erfc_float_subnormal", "erfc", {flt(27.0)}, call("erfc", {flt(27.0)})},
        FunctionCase{"erfc_negative", "erfc", {num(-30)}, flt(2.0)},
        FunctionCase{"zeta_overflows", "zeta", {num(-301)}, call("zeta", {num(-301)})},
        FunctionCase{"zeta_float_overflows", "zeta", {flt(-301.0)}, call("zeta", {flt(-301.0)})},
        FunctionCase{"zeta_float_trivial_zero", "zeta", {flt(-300.0)}, num(0)},
        FunctionCase{"gamma_float_overflows", "gamma", {flt(200.0)}, call("gamma", {flt(200.0)})},
        FunctionCase{"gamma_float_pole", "gamma", {flt(-3.0)}, inf_f()},
        FunctionCase{"sinh_float_subnormal_argument", "sinh", {flt(1e-310)}, flt(1e-310)},
        FunctionCase{"j_underflows", "bessel_j", {num(300), num(1)}, call("bessel_j", {num(300), num(1)})},
        FunctionCase{"y_overflows", "bessel_y", {num(300), num(1)}, call("bessel_y", {num(300), num(1)})},
        FunctionCase{"y_at_a_negative_integer", "bessel_y", {num(2), num(-1)}, call("bessel_y", {num(2), num(-1)})},
        FunctionCase{"sin_rational_beyond_the_range", "sin", {ten_to_400_over_3()},
                     call("sin", {ten_to_400_over_3()})},
        FunctionCase{"tan_rational_below_the_normals", "tan", {one_over_ten_to_400()},
                     call("tan", {one_over_ten_to_400()})},
        FunctionCase{"cos_rational_below_the_normals", "cos", {one_over_ten_to_400()}, flt(1.0)}),
    function_case_label);

// An integer degree from 0 to 1000 gives the expanded polynomial in the second argument, under any
// alias. A numeric argument yields a number: T_2(3) = 2·9 - 1 = 17, U_2(3) = 4·9 - 1 = 35, U_1(3)
// = 2·3 = 6, T_2(0.5) = 2·0.25 - 1 = -0.5. A negative, float, rational, symbolic, big or over-cap
// degree gives no value.
INSTANTIATE_TEST_SUITE_P(
    OrthogonalPolynomials, FunctionValues,
    ::testing::Values(
        FunctionCase{"legendre_two", "legendre_p", {num(2), x()}, sum({ratio(-1, 2), rterm(3, 2, 2)})},
        FunctionCase{"legendre_three", "legendrep", {num(3), x()}, sum({rterm(-3, 2, 1), rterm(5, 2, 3)})},
        FunctionCase{"hermite_two", "hermite", {num(2), x()}, sum({num(-2), term(4, 2)})},
        FunctionCase{"hermite_three", "hermiteh", {num(3), x()}, sum({term(-12, 1), term(8, 3)})},
        FunctionCase{"laguerre_two", "laguerre", {num(2), x()}, sum({num(1), term(-2, 1), rterm(1, 2, 2)})},
        FunctionCase{"chebyshev_t_three", "chebyshev_t", {num(3), x()}, sum({term(-3, 1), term(4, 3)})},
        FunctionCase{"chebyshev_u_two", "chebyshev_u", {num(2), x()}, sum({num(-1), term(4, 2)})},
        FunctionCase{"degree_zero", "laguerrel", {num(0), y()}, num(1)},
        FunctionCase{"legendre_one", "legendre_p", {num(1), y()}, y()},
        FunctionCase{"hermite_one", "hermite", {num(1), y()}, raw_mul({num(2), y()})},
        FunctionCase{"chebyshev_float", "chebyshev_first", {num(2), flt(0.5)}, flt(-0.5)},
        FunctionCase{"chebyshev_second_alias", "chebyshev_second", {num(2), num(3)}, num(35)},
        FunctionCase{"chebyshevt_alias", "chebyshevt", {num(2), num(3)}, num(17)},
        FunctionCase{"chebyshevu_alias", "chebyshevu", {num(1), num(3)}, num(6)},
        FunctionCase{"legendre_at_a_sum", "legendre_p", {num(2), sum({y(), num(1)})},
                     sum({ratio(-1, 2), product({ratio(3, 2), pow_c(sum({y(), num(1)}), 2)})}).simplify()},
        FunctionCase{"x_of_another_type", "hermite", {num(2), typed("x", SymbolType::Matrix)},
                     sum({num(-2), term(4, 2)})},
        FunctionCase{"negative_degree", "legendre_p", {num(-1), x()}, std::nullopt},
        FunctionCase{"float_degree", "hermite", {flt(2.0), x()}, std::nullopt},
        FunctionCase{"rational_degree", "hermite", {ratio(1, 2), x()}, std::nullopt},
        FunctionCase{"symbolic_degree", "hermite", {y(), x()}, std::nullopt},
        FunctionCase{"degree_beyond_the_cap", "chebyshev_t", {num(1001), x()}, std::nullopt},
        FunctionCase{"big_degree", "chebyshev_t", {big("100000000000000000000"), x()}, std::nullopt}),
    function_case_label);

// factorial is exact and needs a big integer from 21 on; negative, float and unreachable arguments
// keep the call. isprime gives 1 or 0 for any int64 and reports the Carmichael number 561 and the
// strong pseudoprime composite. lcm uses magnitudes: lcm(INT64_MIN, 3) = 2^63·3 =
// 27670116110564327424. mod takes the sign of the dividend (-7 mod 3 = -1), and INT64_MIN mod -1
// gives 0, where int64 % would overflow. degree takes the highest power across terms and factors,
// skipping calls; two exponents of 2^62 add to the big integer 2^63.
INSTANTIATE_TEST_SUITE_P(
    NumberTheory, FunctionValues,
    ::testing::Values(
        FunctionCase{"factorial_zero", "factorial", {num(0)}, num(1)},
        FunctionCase{"factorial_one", "factorial", {num(1)}, num(1)},
        FunctionCase{"factorial_20", "factorial", {num(20)}, num(2432902008176640000)},
        FunctionCase{"factorial_21", "factorial", {num(21)}, big("51090942171709440000")},
        FunctionCase{"factorial_negative", "factorial", {num(-1)}, call("factorial", {num(-1)})},
        FunctionCase{"factorial_float", "factorial", {flt(5.0)}, call("factorial", {flt(5.0)})},
        FunctionCase{"factorial_out_of_reach", "factorial", {num(INT64_MAX)}, call("factorial", {num(INT64_MAX)})},
        FunctionCase{"isprime_one", "isprime", {num(1)}, num(0)},
        FunctionCase{"isprime_zero", "isprime", {num(0)}, num(0)},
        FunctionCase{"isprime_negative", "isprime", {num(-7)}, num(0)},
        FunctionCase{"isprime_two", "isprime", {num(2)}, num(1)},
        FunctionCase{"isprime_three", "isprime", {num(3)}, num(1)},
        FunctionCase{"isprime_nine", "isprime", {num(9)}, num(0)},
        FunctionCase{"isprime_25", "isprime", {num(25)}, num(0)},
        FunctionCase{"isprime_97", "isprime", {num(97)}, num(1)},
        FunctionCase{"isprime_carmichael", "isprime", {num(561)}, num(0)},
        FunctionCase{"isprime_strong_pseudoprime", "isprime", {num(3215031751)}, num(0)},
        FunctionCase{"isprime_largest_prime", "isprime", {num(9223372036854775783)}, num(1)},
        FunctionCase{"isprime_largest_integer", "isprime", {num(INT64_MAX)}, num(0)},
        FunctionCase{"isprime_least_integer", "isprime", {num(INT64_MIN)}, num(0)},
        FunctionCase{"isprime_float", "isprime", {flt(7.0)}, call("isprime", {flt(7.0)})},
        FunctionCase{"gcd_integers", "gcd", {num(6), num(4)}, num(2)},
        FunctionCase{"gcd_beyond_64_bits", "gcd", {big("1180591620717411303424"), big("1208925819614629174706176")},
                     big("1180591620717411303424")},
        // Undecided: no value, so the call stays (not the answer 1).
        FunctionCase{"gcd_float", "gcd", {flt(2.0), num(4)}, std::nullopt},
        FunctionCase{"gcd_two_variables", "gcd", {raw_mul({x(), sym("y")}), x()}, std::nullopt},
        FunctionCase{"gcd_polynomials", "gcd", {sum({pow_c(x(), 2), num(-1)}), sum({x(), num(1)})},
                     sum({x(), num(1)})},
        FunctionCase{"lcm_integers", "lcm", {num(4), num(6)}, num(12)},
        FunctionCase{"lcm_negative", "lcm", {num(-4), num(6)}, num(12)},
        FunctionCase{"lcm_zero", "lcm", {num(0), num(5)}, num(0)},
        FunctionCase{"lcm_symbol", "lcm", {num(4), x()}, call("lcm", {num(4), x()})},
        FunctionCase{"lcm_beyond_64_bits", "lcm", {num(INT64_MAX), num(INT64_MAX - 1)},
                     big("85070591730234615838173535747377725442")},
        FunctionCase{"lcm_least_integer", "lcm", {num(INT64_MIN), num(3)}, big("27670116110564327424")},
        FunctionCase{"lcm_beyond_64_bits_both", "lcm", {big("1180591620717411303424"), big("1208925819614629174706176")},
                     big("1208925819614629174706176")},
        FunctionCase{"mod_positive", "mod", {num(7), num(3)}, num(1)},
        FunctionCase{"mod_negative_dividend", "mod", {num(-7), num(3)}, num(-1)},
        FunctionCase{"mod_negative_divisor", "mod", {num(7), num(-3)}, num(1)},
        FunctionCase{"mod_by_zero", "mod", {num(7), num(0)}, call("mod", {num(7), num(0)})},
        FunctionCase{"mod_floats", "mod", {flt(7.5), flt(2.0)}, flt(1.5)},
        FunctionCase{"mod_mixed", "mod", {num(7), flt(2.0)}, call("mod", {num(7), flt(2.0)})},
        FunctionCase{"mod_tiny_float", "mod", {flt(7.0), flt(1e-11)}, flt(std::fmod(7.0, 1e-11))},
        FunctionCase{"mod_float_zero", "mod", {flt(7.0), flt(0.0)}, call("mod", {flt(7.0), flt(0.0)})},
        FunctionCase{"mod_least_by_minus_one", "mod", {num(INT64_MIN), num(-1)}, num(0)},
        FunctionCase{"modulo_evaluates", "modulo", {num(7), num(3)}, num(1)},
        FunctionCase{"modulo_keeps_its_name", "modulo", {x(), num(3)}, call("modulo", {x(), num(3)})},
        FunctionCase{"degree_of_a_sum", "degree", {sum({pow_c(x(), 3), x()}), x()}, num(3)},
        FunctionCase{"degree_of_a_product", "degree", {product({pow_c(x(), 2), y()}), x()}, num(2)},
        FunctionCase{"degree_of_a_number", "degree", {num(5), x()}, num(0)},
        FunctionCase{"degree_of_another_symbol", "degree", {y(), x()}, call("degree", {y(), x()})},
        FunctionCase{"degree_symbolic_exponent", "degree", {raw_pow(x(), sym("n")), x()}, sym("n")},
        FunctionCase{"degree_skips_functions", "degree", {sum({call("sin", {x()}), pow_c(x(), 2)}), x()}, num(2)},
        FunctionCase{"degree_other_symbol_type", "degree", {x(), typed("x", SymbolType::Matrix)},
                     call("degree", {x(), typed("x", SymbolType::Matrix)})},
        FunctionCase{"degree_sum_beyond_64_bits", "degree",
                     {raw_mul({raw_pow(x(), num(1LL << 62)), raw_pow(x(), num(1LL << 62))}), x()},
                     big("9223372036854775808")},
        FunctionCase{"roots_stay", "roots", {sum({pow_c(x(), 2), num(-1)}), x()},
                     call("roots", {sum({pow_c(x(), 2), num(-1)}), x()})}),
    function_case_label);

// Digamma at an integer is the harmonic number minus the Euler constant:
// the same canonical sum as adding 1/j to -gamma one step at a time.
TEST(FunctionValuesExact, DigammaIsTheStepwiseHarmonicSum) {
    // Starts at -γ, the expected digamma(1).
    Expression stepwise = product({num(-1), euler()});
    for (long n = 2; n <= 40; ++n) {
        // After this step stepwise is -γ + 1 + ... + 1/(n-1); for n = 3 that is -γ + 1 + 1/2 = 3/2
        // - γ, the same tree as the digamma_three case.
        stepwise = sum({stepwise, ratio(1, n - 1)});
        // Dereferences the answer, so each n from 2 to 40 must give a value; streaming n names the
        // failing n.
        EXPECT_SAME_TREE(*evaluate_function("digamma", {num(n)}), stepwise) << n;
    }
}

}  // namespace
}  // namespace zentrope

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Whether a call of a function reached with these arguments is, or is
// built from, one of them (a renamed call such as asin → arcsin included).
bool is_call_on(const Expression& e, const ExprList& args) {
    // Only a call node can count as the call kept on its arguments.
    if (!e.is_function()) return false;
    // Each argument of the answer must equal one of the given arguments in structural text; the
    // name, order and repeats are not checked, so sin(x, y) → sin(x) and asin → arcsin both pass.
    for (const Expression& arg : e.function_args())
        if (std::none_of(args.begin(), args.end(), [&](const Expression& a) { return same_structural_text(a, arg); }))
            return false;
    // A call with no arguments also passes, since the loop has nothing to reject.
    return true;
}

// What evaluate_function may answer: nothing (the caller keeps the call),
// a number, `undefined`, the call itself with arguments it was given, or
// an answer in which no call of the function is left half done.
::testing::AssertionResult is_settled_answer(std::string_view name, const ExprList& args,
                                           const std::optional<Expression>& value) {
    // No value, any number, or a call built only from given arguments is settled at once.
    if (!value || value->is_number() || is_call_on(*value, args)) return ::testing::AssertionSuccess();
    // Only the bare undefined call is accepted here; undefined with arguments goes on to the check
    // below.
    if (value->is_function("undefined") && value->function_args().empty()) return ::testing::AssertionSuccess();
    // Any other answer is settled as long as no node in it calls the same name: beta(x, y) →
    // gamma(x)·gamma(y)/gamma(x+y) passes, because it holds no beta call.
    const bool calls_itself = any_reachable_node(*value, [&](const Expression& e) { return e.is_function(name); });
    if (!calls_itself) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << name << "(";
    for (const Expression& a : args) failure << structural_text(a) << "; ";
    return failure << ") gave " << structural_text(*value);
}

// Every name of the library with the extremes of every argument kind, in
// every pair: no call may crash or overflow (the sanitizer build runs this),
// and each answers with a settled shape.
TEST(FunctionValuesExact, ExtremeArgumentsNeverFail) {
    // Aliases are listed beside their main names, so that each spelling goes through dispatch.
    const char* names[] = {
        "ln", "log", "log10", "exp", "sin", "cos", "tan", "asin", "arcsin", "acos", "arccos", "atan", "arctan",
        "abs", "sqrt", "sign", "floor", "ceil", "round", "sinh", "cosh", "tanh", "gamma", "digamma", "zeta", "erf",
        "erfc", "factorial", "isprime", "expand", "factor", "undefined", "beta", "polygamma", "bessel_j", "besselj",
        "bessel_y", "bessely", "legendre_p", "legendrep", "hermite", "hermiteh", "laguerre", "laguerrel",
        "chebyshev_t", "chebyshevt", "chebyshev_first", "chebyshev_u", "chebyshevu", "chebyshev_second", "gcd",
        "lcm", "mod", "modulo", "degree", "roots"};
    // The float infinity for the ± entries below.
    const double inf = std::numeric_limits<double>::infinity();
    // Int64 bounds and the big integers one step past each, NaN, ±inf, -0.0, the smallest
    // subnormal, ±1e308, exact and big rationals, a symbol, pi, the Infinity constant and
    // undefined.
    const ExprList extremes = {
        num(INT64_MIN), num(INT64_MAX), num(-1), num(0), num(1), big("-9223372036854775809"),
        big("9223372036854775808"), flt(std::nan("")), flt(inf), flt(-inf), flt(-0.0), flt(5e-324), flt(1e308),
        flt(-1e308), flt(-2.5), ratio(-7, 2), big_ratio("1", "18446744073709551616"), sym("x"), pi_c(),
        constant(MathConstant::Infinity), Expression::undefined()};
    // Every name is tried with every single argument and every ordered pair, a repeated with
    // itself included: 56 names × (21 + 21·21) = 25872 calls.
    for (const char* name : names) {
        for (const Expression& a : extremes) {
            EXPECT_TRUE(is_settled_answer(name, {a}, evaluate_function(name, {a})));
            for (const Expression& b : extremes)
                EXPECT_TRUE(is_settled_answer(name, {a, b}, evaluate_function(name, {a, b})));
        }
    }
}

}  // namespace
}  // namespace zentrope
