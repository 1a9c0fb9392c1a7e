// Numeric evaluation, evaluation in the real domain and conversion to double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/eval_numeric.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;


// value_of unwraps an EvalResult that should hold an Expression. On a MathError it records a
// non-fatal failure with the error's debug text and returns num(-999) instead of calling std::get,
// so the caller's comparison still runs and fails with a visible value.
Expression value_of(const EvalResult& r) {
    if (const auto* error = std::get_if<MathError>(&r)) ADD_FAILURE() << "unexpected error " << error->fmt_debug();
    return std::get_if<Expression>(&r) ? std::get<Expression>(r) : num(-999);
}
// error_of mirrors value_of. It returns the error's display text, or "no error: " followed by the
// structural text of the value, so a comparison with an expected message shows what came back
// instead.
std::string error_of(const EvalResult& r) {
    const auto* error = std::get_if<MathError>(&r);
    return error ? error->fmt_display() : "no error: " + structural_text(std::get<Expression>(r));
}

// Each case pairs an input tree with the full tree expected back, so a case fixes both which
// leaves become floats and which stay exact or symbolic.
struct ValueCase {
    const char* label;
    Expression input;
    Expression expected;
};
// gtest builds each test name from this label, so labels must be unique and made of letters,
// digits and underscores.
std::string label(const ::testing::TestParamInfo<ValueCase>& info) { return info.param.label; }

class NumericValues : public ::testing::TestWithParam<ValueCase> {};

// Each case is compared as a whole tree through EXPECT_SAME_TREE, not by value.
TEST_P(NumericValues, EvalNumeric) { EXPECT_SAME_TREE(value_of(eval_numeric(GetParam().input)), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    EveryVariant, NumericValues,
    ::testing::Values(
        ValueCase{"pi", constant(MathConstant::Pi), flt(3.141592653589793)},
        ValueCase{"e", constant(MathConstant::E), flt(2.718281828459045)},
        ValueCase{"golden_ratio", constant(MathConstant::GoldenRatio), flt(1.618033988749895)},
        ValueCase{"euler_gamma", constant(MathConstant::EulerGamma), flt(0.5772156649015329)},
        ValueCase{"tribonacci", constant(MathConstant::TribonacciConstant), flt(1.839286755214161)},
        ValueCase{"i_stays", constant(MathConstant::I), constant(MathConstant::I)},
        ValueCase{"infinity_stays", constant(MathConstant::Infinity), constant(MathConstant::Infinity)},
        ValueCase{"undefined_stays", constant(MathConstant::Undefined), constant(MathConstant::Undefined)},
        ValueCase{"rational_stays_exact", ratio(1, 3), ratio(1, 3)},
        ValueCase{"symbol_stays", x(), x()},
        ValueCase{"two_pi", raw_mul({num(2), constant(MathConstant::Pi)}),
                  Expression::mul({num(2), flt(3.141592653589793)})},
        ValueCase{"sum_is_simplified", raw_add({x(), x(), constant(MathConstant::E)}),
                  Expression::add({flt(2.718281828459045), Expression::mul({num(2), x()})})},
        ValueCase{"empty_sum", raw_add({}), num(0)},
        ValueCase{"zero_to_a_positive_power", raw_pow(num(0), num(2)), num(0)},
        // Powers the exact simplifier leaves standing get their double value
        // when they have a real one.
        ValueCase{"float_base", raw_pow(flt(0.5), num(2)), flt(0.25)},
        ValueCase{"irrational_root", raw_pow(num(2), ratio(1, 2)), flt(std::sqrt(2.0))},
        ValueCase{"root_of_pi", raw_pow(constant(MathConstant::Pi), ratio(1, 2)), flt(std::sqrt(3.141592653589793))},
        ValueCase{"exact_power_stays_exact", raw_pow(ratio(2, 3), num(2)), ratio(4, 9)},
        ValueCase{"negative_base_fractional_exponent_stays", raw_pow(num(-8), ratio(1, 3)),
                  Expression::pow(num(-8), ratio(1, 3))},
        ValueCase{"negative_float_base_stays", raw_pow(flt(-2.0), flt(0.5)), Expression::pow(flt(-2.0), flt(0.5))},
        ValueCase{"beyond_the_double_range_stays", raw_pow(flt(10.0), num(400)), Expression::pow(flt(10.0), num(400))},
        ValueCase{"nan_stays_nan", raw_pow(nan_float(), num(2)), nan_float()},
        ValueCase{"unknown_call_keeps_evaluated_arguments_unsimplified",
                  fn("f", {constant(MathConstant::Pi), raw_add({x(), x()})}),
                  fn("f", {flt(3.141592653589793), Expression::mul({num(2), x()})})},
        ValueCase{"set_in_order", Expression::make_set({constant(MathConstant::Pi), num(1)}),
                  Expression::make_set({flt(3.141592653589793), num(1)})},
        ValueCase{"complex_not_collapsed", Expression::complex(constant(MathConstant::E), num(0)),
                  Expression::complex(flt(2.718281828459045), num(0))},
        ValueCase{"relation", relation(constant(MathConstant::Pi), RelationType::Less, x()),
                  relation(flt(3.141592653589793), RelationType::Less, x())},
        ValueCase{"piecewise_conditions_stay",
                  Expression::piecewise(PiecewiseData{{{constant(MathConstant::Pi), constant(MathConstant::E)}},
                                                      constant(MathConstant::Pi)}),
                  Expression::piecewise(PiecewiseData{{{constant(MathConstant::Pi), flt(2.718281828459045)}},
                                                      flt(3.141592653589793)})},
        ValueCase{"interval", Expression::interval(num(0), constant(MathConstant::Pi), true, false),
                  Expression::interval(num(0), flt(3.141592653589793), true, false)},
        ValueCase{"calculus_untouched",
                  Expression::calculus({CalculusData::Derivative{constant(MathConstant::Pi), Symbol::new_("x"), 1}}),
                  Expression::calculus({CalculusData::Derivative{constant(MathConstant::Pi), Symbol::new_("x"), 1}})},
        ValueCase{"method_call_untouched", Expression::method_call(constant(MathConstant::Pi), "det", {}),
                  Expression::method_call(constant(MathConstant::Pi), "det", {})},
        ValueCase{"dense_matrix_to_special_form",
                  Expression::matrix(MatrixData{{{constant(MathConstant::Pi), num(0)}, {num(0), flt(3.141592653589793)}}}),
                  Expression::matrix(ScalarMatrixData{2, flt(3.141592653589793)})},
        ValueCase{"ragged_dense_matrix_reads_its_shape", Expression::matrix(MatrixData{{{num(2), x()}, {num(3)}}}),
                  Expression::matrix(MatrixData{{{num(2), x()}, {num(3), num(0)}}})},
        ValueCase{"huge_identity", Expression::matrix(IdentityMatrixData{std::uint64_t{1} << 40}),
                  Expression::matrix(IdentityMatrixData{std::uint64_t{1} << 40})},
        ValueCase{"empty_identity_is_the_empty_zero_matrix", Expression::matrix(IdentityMatrixData{0}),
                  Expression::matrix(ZeroMatrixData{0, 0})},
        ValueCase{"zero_rows_lose_their_columns", Expression::matrix(ZeroMatrixData{0, 3}),
                  Expression::matrix(ZeroMatrixData{0, 0})},
        ValueCase{"huge_scalar", Expression::matrix(ScalarMatrixData{std::uint64_t{1} << 40, constant(MathConstant::E)}),
                  Expression::matrix(ScalarMatrixData{std::uint64_t{1} << 40, flt(2.718281828459045)})},
        ValueCase{"scalar_of_zero", Expression::matrix(ScalarMatrixData{3, raw_mul({num(0), x()})}),
                  Expression::matrix(ZeroMatrixData{3, 3})},
        ValueCase{"diagonal_of_ones", Expression::matrix(DiagonalMatrixData{{num(1), raw_pow(num(1), x())}}),
                  Expression::matrix(IdentityMatrixData{2})},
        ValueCase{"permutation_is_read_by_position", Expression::matrix(PermutationMatrixData{{1, 0}}),
                  Expression::matrix(MatrixData{{{num(0), num(1)}, {num(1), num(0)}}})}),
    label);

// A division by zero found anywhere inside the tree makes the whole result that error. This holds
// even when a later argument, such as 0^x, evaluates to a value.
TEST(EvalNumeric, DivisionByZeroAndTheFirstErrorWins) {
    EXPECT_EQ(error_of(eval_numeric(raw_pow(num(0), num(-1)))), "Division by zero");
    // The base x + (−1)·x is zero only after simplification, and the exponent −1/2 is negative, so
    // this also counts as division by zero.
    EXPECT_EQ(error_of(eval_numeric(raw_pow(raw_add({x(), raw_mul({num(-1), x()})}), ratio(-1, 2)))),
              "Division by zero");
    // The base is zero only after simplification; the exponent is a negative number.
    EXPECT_EQ(error_of(eval_numeric(fn("f", {raw_pow(num(0), num(-1)), raw_pow(num(0), x())}))), "Division by zero");
    // A non-number exponent is no division.
    EXPECT_SAME_TREE(value_of(eval_numeric(raw_pow(num(0), x()))), Expression::pow(num(0), x()));
    // Only an exact zero is one: a tiny float is a value.
    EXPECT_SAME_TREE(value_of(eval_numeric(raw_pow(flt(1e-11), num(-1)))), flt(std::pow(1e-11, -1.0)));
}

// This fixture runs evaluate in the real domain, which keeps constants and exact roots symbolic
// but checks function arguments against their real domains.
class RealValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RealValues, Evaluate) { EXPECT_SAME_TREE(value_of(evaluate(GetParam().input)), GetParam().expected); }

// Here 2·π stays exact, and 2^(1/2) stays a power while 2^0.5 is computed. Only children of
// containers are simplified, so fn("undefined") inside a set raises no error. The csc cases show
// that only the exact double of π is treated as a pole: neighbouring doubles get 1/sin of
// themselves. log10(0) and ln(NaN) pass unchecked. sqrt with two arguments checks and uses only
// the first, so sqrt(4, −4) gives 2.
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, RealValues,
    ::testing::Values(
        ValueCase{"constants_stay", raw_mul({num(2), constant(MathConstant::Pi)}),
                  Expression::mul({num(2), constant(MathConstant::Pi)})},
        ValueCase{"children_of_containers_are_only_simplified",
                  Expression::make_set({raw_add({x(), x()}), fn("undefined", {})}),
                  Expression::make_set({Expression::mul({num(2), x()}), fn("undefined", {})})},
        ValueCase{"zero_to_a_positive_power", raw_pow(num(0), num(2)), num(0)},
        ValueCase{"symbolic_base", raw_pow(x(), num(-1)), Expression::pow(x(), num(-1))},
        ValueCase{"float_power_is_computed", raw_pow(num(2), flt(0.5)), flt(std::sqrt(2.0))},
        ValueCase{"exact_root_stays_exact", raw_pow(num(2), ratio(1, 2)), Expression::pow(num(2), ratio(1, 2))},
        ValueCase{"unknown_call_is_simplified", fn("f", {raw_add({num(1), num(1)})}), fn("f", {num(2)})},
        ValueCase{"ln_of_a_symbol_passes", fn("ln", {x()}), fn("ln", {x()})},
        ValueCase{"tan_away_from_its_pole", fn("tan", {flt(1.0)}), flt(std::tan(1.0))},
        // Next to a pole the functions have their values: no tolerance.
        ValueCase{"csc_just_above_pi", fn("csc", {flt(3.1415926536)}), flt(1.0 / std::sin(3.1415926536))},
        ValueCase{"csc_just_below_pi", fn("csc", {flt(3.1415926535)}), flt(1.0 / std::sin(3.1415926535))},
        ValueCase{"csc_at_three", fn("csc", {flt(3.0)}), flt(1.0 / std::sin(3.0))},
        ValueCase{"ln_tiny", fn("ln", {flt(1e-11)}), flt(std::log(1e-11))},
        ValueCase{"tiny_base_to_minus_one", raw_pow(flt(6.626e-34), num(-1)), flt(1.0 / 6.626e-34)},
        ValueCase{"acos_at_minus_one", fn("acos", {flt(-1.0)}), flt(std::acos(-1.0))},
        ValueCase{"log10_is_not_checked", fn("log10", {num(0)}), fn("log10", {num(0)})},
        ValueCase{"nan_passes_the_ln_test", fn("ln", {nan_float()}), fn("ln", {nan_float()})},
        ValueCase{"only_the_first_argument_is_checked", fn("sqrt", {num(4), num(-4)}), num(2)}),
    label);

// An error case holds the full display message expected from evaluate.
struct ErrorCase {
    const char* label;
    Expression input;
    std::string message;
};

class RealDomainErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RealDomainErrors, Evaluate) { EXPECT_EQ(error_of(evaluate(GetParam().input)), GetParam().message); }

// This is the shared tail of branch-cut messages. A case prefixes it with "Branch cut: ln(" and
// the argument as displayed.
const char* kBranchCut = ") requires domain specification (use complex domain or specify branch)";

// fn("undefined") reports division by zero whether or not it has arguments. A float zero raised to
// a negative rational does too. ln(−0.0) keeps the sign in its message. log of a sum that
// simplifies to zero is a pole. tan, sec and csc report poles only at these exact doubles. asin's
// message names arcsin, and a NaN argument is shown as NaN. In a sum the first operand's error
// wins, and an error beneath an unknown call still surfaces.
INSTANTIATE_TEST_SUITE_P(
    Checks, RealDomainErrors,
    ::testing::Values(
        ErrorCase{"undefined_call", fn("undefined", {}), "Division by zero"},
        ErrorCase{"undefined_call_with_arguments_is_not_evaluated", fn("undefined", {raw_pow(num(0), num(-1))}),
                  "Division by zero"},
        ErrorCase{"zero_to_minus_one", raw_pow(num(0), num(-1)), "Division by zero"},
        ErrorCase{"float_zero_to_a_negative_rational", raw_pow(flt(0.0), ratio(-1, 3)), "Division by zero"},
        ErrorCase{"ln_zero", fn("ln", {num(0)}), "Pole singularity: ln(0) is undefined"},
        ErrorCase{"ln_float_zero", fn("ln", {flt(-0.0)}), "Pole singularity: ln(-0) is undefined"},
        ErrorCase{"log_zero_of_a_sum", fn("log", {raw_add({x(), raw_mul({num(-1), x()})})}),
                  "Pole singularity: log(0) is undefined"},
        ErrorCase{"ln_negative", fn("ln", {num(-1)}), std::string("Branch cut: ln(-1") + kBranchCut},
        ErrorCase{"tan_pole", fn("tan", {flt(1.5707963267948966)}), "Pole singularity: tan(1.5707963267948966) is undefined"},
        ErrorCase{"tan_pole_at_minus_half_pi", fn("tan", {flt(-1.5707963267948966)}),
                  "Pole singularity: tan(-1.5707963267948966) is undefined"},
        ErrorCase{"sec_pole", fn("sec", {flt(4.71238898038469)}), "Pole singularity: sec(4.71238898038469) is undefined"},
        ErrorCase{"csc_at_pi", fn("csc", {flt(3.141592653589793)}), "Pole singularity: csc(3.141592653589793) is undefined"},
        ErrorCase{"csc_zero", fn("csc", {num(0)}), "Pole singularity: csc(0) is undefined"},
        ErrorCase{"sqrt_negative", fn("sqrt", {num(-4)}),
                  "Domain error in sqrt: -4 (sqrt requires non-negative input in real domain)"},
        ErrorCase{"asin_two", fn("asin", {num(2)}),
                  "Domain error in arcsin: 2 (arcsin requires input in [-1, 1] in real domain)"},
        ErrorCase{"arccos_nan", fn("arccos", {nan_float()}),
                  "Domain error in arccos: NaN (arccos requires input in [-1, 1] in real domain)"},
        ErrorCase{"first_error_in_order", raw_add({fn("sqrt", {num(-1)}), fn("ln", {num(0)})}),
                  "Domain error in sqrt: -1 (sqrt requires non-negative input in real domain)"},
        ErrorCase{"error_below_an_unknown_call", fn("f", {fn("ln", {num(-2)})}),
                  std::string("Branch cut: ln(-2") + kBranchCut}),
    [](const auto& info) { return std::string(info.param.label); });

// to_f64 reads numbers only: symbols and even named constants give nullopt.
TEST(ToF64, ReadsNumbersOnly) {
    EXPECT_EQ(to_f64(num(-3)), -3.0);
    EXPECT_EQ(to_f64(flt(2.5)), 2.5);
    EXPECT_EQ(to_f64(ratio(1, 4)), 0.25);
    EXPECT_EQ(to_f64(big("9007199254740993")), 9007199254740992.0);  // ties to even
    // −(2^53 + 3) lies halfway between −(2^53 + 2) and −(2^53 + 4). It goes to the even mantissa,
    // which is −(2^53 + 4).
    EXPECT_EQ(to_f64(big("-9007199254740995")), -9007199254740996.0);
    // A big integer beyond the double range becomes +infinity rather than failing.
    EXPECT_EQ(to_f64(two_to(1100)), std::numeric_limits<double>::infinity());
    EXPECT_EQ(to_f64(x()), std::nullopt);
    EXPECT_EQ(to_f64(constant(MathConstant::Pi)), std::nullopt);
}

TEST(EvaluateToF64, ValuesAndErrors) {
    // Both helpers use std::get, so a result of the wrong kind throws std::bad_variant_access and
    // the test stops with an error.
    auto value = [](const Expression& e) { return std::get<double>(evaluate_to_f64(e)); };
    auto message = [](const Expression& e) { return std::get<MathError>(evaluate_to_f64(e)).fmt_display(); };
    EXPECT_EQ(value(num(3)), 3.0);
    // The exact sum 2/3 is rounded once, which here equals 2.0/3.0.
    EXPECT_EQ(value(raw_add({ratio(1, 3), ratio(1, 3)})), 2.0 / 3.0);
    // Constants and exact roots that evaluate keeps are read as doubles.
    EXPECT_EQ(value(raw_mul({num(2), constant(MathConstant::Pi)})), 2 * 3.141592653589793);
    EXPECT_EQ(value(raw_pow(num(2), ratio(1, 2))), std::sqrt(2.0));
    EXPECT_EQ(value(raw_pow(flt(0.5), num(2))), 0.25);
    // A non-numeric result becomes a MathError naming the expression, rather than nullopt as with
    // to_f64.
    EXPECT_EQ(message(x()), "Cannot convert non-numerical expression to number: x");
    EXPECT_EQ(message(fn("sqrt", {num(-1)})),
              "Domain error in sqrt: -1 (sqrt requires non-negative input in real domain)");
    // A rational with a zero denominator reaches the conversion as is and is reported as an
    // overflow.
    EXPECT_EQ(message(Expression::number(Number::from_big_rational(BigRational{1, 0}))),
              "Numeric overflow in rational to f64 conversion");

    // Numerator and denominator both far beyond the double range: the
    // quotient of the two rounded parts is NaN, the exact quotient is 3/2.
    mpz_class huge = mpz_class(1) << 1100;
    // The parts are passed unreduced, as the NaN that to_f64 must return on the next line
    // requires.
    Expression r = Expression::number(Number::from_big_rational(BigRational{3 * huge, 2 * huge}));
    EXPECT_TRUE(std::isnan(*to_f64(r)));
    // evaluate_to_f64 reads the exact quotient where to_f64 gives NaN, so it does not just forward
    // rationals to to_f64.
    EXPECT_EQ(value(r), 1.5);
}

// Asked of the parts of one tree in turn and of the tree again, a failing
// part among them, an F64Evaluation reads what evaluate_to_f64 reads of each.
TEST(EvaluateToF64, ManyExpressionsThatShareNodes) {
    // inner sits inside sum, sum inside outer, and outer inside both failing and product. The loop
    // revisits outer, failing and sum after a failure has been seen.
    Expression inner = fn("ln", {ratio(7, 3)});
    Expression sum = raw_add({num(2), inner});
    Expression outer = fn("ln", {sum});
    Expression failing = raw_add({outer, fn("sqrt", {num(-1)})});
    Expression product = raw_mul({outer, raw_pow(flt(0.5), num(2)), constant(MathConstant::Pi)});
    // One F64Evaluation object is called for every expression in turn, so whatever it keeps
    // between calls must not change any answer.
    F64Evaluation doubles;
    for (const Expression& e : {inner, sum, outer, failing, product, outer, failing, sum}) {
        std::variant<double, MathError> once = evaluate_to_f64(e);
        std::variant<double, MathError> kept = doubles(e);
        // ASSERT stops before std::get when the kinds differ, since std::get on the wrong kind
        // would throw.
        ASSERT_EQ(once.index(), kept.index()) << structural_text(e);
        if (const double* v = std::get_if<double>(&once))
            EXPECT_EQ(*v, std::get<double>(kept)) << structural_text(e);
        else
            EXPECT_EQ(std::get<MathError>(once).fmt_display(), std::get<MathError>(kept).fmt_display());
    }
}

// rational_to_f64 rounds the exact quotient of big integers once. It does not divide two rounded
// doubles.
TEST(RationalToF64, RoundsTheExactValue) {
    auto q = [](const char* n, const char* d) { return rational_to_f64(BigRational{mpz_class(n), mpz_class(d)}); };
    EXPECT_EQ(q("1", "3"), 1.0 / 3.0);
    EXPECT_EQ(q("-1", "10"), -0.1);
    // 2^53 + 1 is a tie and goes to even; a third above it rounds up.
    EXPECT_EQ(q("9007199254740993", "1"), 9007199254740992.0);
    EXPECT_EQ(q("27021597764222980", "3"), 9007199254740994.0);
    // 1/10^400 underflows to zero, and the negative case keeps its sign as −0. 10^400/7 overflows
    // to +infinity.
    EXPECT_EQ(q("1", std::string("1" + std::string(400, '0')).c_str()), 0.0);
    EXPECT_TRUE(std::signbit(q("-1", std::string("1" + std::string(400, '0')).c_str())));
    EXPECT_EQ(q(std::string("1" + std::string(400, '0')).c_str(), "7"), std::numeric_limits<double>::infinity());
}

// Sums of doubles evaluate to the double nearest to their exact value:
// across cancellations, ties, near-ties and the subnormals, where adding
// them one at a time in IEEE arithmetic rounds more than once.
TEST(Evaluate, SumsOfDoublesRoundOnce) {
    // A fixed seed keeps the 4000 random sums the same on every run, so a failure reproduces.
    std::mt19937_64 random(63);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto mantissa = [&] {
        // Short mantissas meet at ties; long ones near them.
        const std::uint64_t bits = pick(0, 2) == 0 ? std::uint64_t(pick(1, 16)) : random() >> 11;
        // random() >> 11 leaves at most 53 bits, which a double holds exactly. Setting the low bit
        // keeps the mantissa odd, so its lowest bit sits exactly at the chosen exponent.
        return static_cast<double>(bits | 1);
    };
    for (int i = 0; i < 4000; ++i) {
        // One round in four uses exponents near the bottom of the subnormal range, where 2^−1074
        // is the smallest double.
        const int base = pick(0, 3) == 0 ? pick(-1074, -1000) : pick(-60, 60);
        ExprList terms;
        mpq_class exact;
        const int count = pick(2, 6);
        for (int k = 0; k < count; ++k) {
            // Offsets from −60 to 5 spread the terms so their bits partly overlap. Near the
            // subnormals ldexp may round or flush the term, but exact is built from v as actually
            // stored, so it stays the true sum of the terms.
            double v = std::ldexp(mantissa(), base + pick(-60, 5));
            if (pick(0, 1)) v = -v;
            // About one term in five is set to minus a double close to the running sum. The total
            // then nearly cancels and is decided by the small remainder.
            if (k > 0 && pick(0, 4) == 0) v = -std::ldexp(mpq_class(exact).get_d(), 0);  // cancels what came before
            terms.push_back(flt(v));
            // Every double is a dyadic rational, so mpq_class holds each term and the running sum
            // without error.
            exact += mpq_class(v);
        }
        const Expression value = value_of(evaluate(Expression::make_add(terms)));
        const double want = nearest_double(exact);
        // An exactly zero sum must come back as the exact number 0, not a float zero.
        if (want == 0.0) {
            EXPECT_TRUE(value.is_number() && value.as_number().is_exactly(0)) << structural_text(value);
            continue;
        }
        // Any other sum must come back as one float equal to the nearest double, with no
        // tolerance.
        ASSERT_TRUE(value.is_number() && value.as_number().is_float()) << structural_text(value);
        EXPECT_EQ(value.as_number().as_float(), want) << structural_text(Expression::make_add(terms));
    }
}

// This builds f(f(…f(π)…)) depth levels deep in a loop, so building the tree never recurses.
Expression nested_calls(int depth) {
    Expression e = constant(MathConstant::Pi);
    for (int i = 0; i < depth; ++i) e = fn("f", {std::move(e)});
    return e;
}

// Both eval_numeric and evaluate are expected to throw DepthLimitExceeded on the 200000-deep tree
// rather than overflow the stack. The depth-1 check shows the same walk still works on a shallow
// call.
TEST(Evaluation, DeepTreesStopAtTheGuard) {
    Expression deep = nested_calls(200000);
    EXPECT_THROW(eval_numeric(deep), DepthLimitExceeded);
    EXPECT_THROW(evaluate(deep), DepthLimitExceeded);
    EXPECT_SAME_TREE(value_of(eval_numeric(nested_calls(1))), fn("f", {flt(3.141592653589793)}));
}

}  // namespace
}  // namespace zentrope
