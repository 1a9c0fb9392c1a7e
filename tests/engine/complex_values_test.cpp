// Complex values: modulus, argument, the four operations, the questions.
#include <gtest/gtest.h>

#include "evaluation/complex_values.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Builds a complex node directly from its real and imaginary parts.
Expression c(Expression re, Expression im) { return Expression::complex(std::move(re), std::move(im)); }
Expression i() { return constant(MathConstant::I); }

// 3+4i gives sqrt(25) rather than 5. A value that is not a complex node is wrapped in abs, even a
// plain number such as -2.
TEST(ComplexModulus, SquareRootLeftUnevaluated) {
    EXPECT_SAME_TREE(complex_modulus(c(num(3), num(4))), fn("sqrt", {num(25)}));
    EXPECT_SAME_TREE(complex_modulus(x()), fn("abs", {x()}));
    EXPECT_SAME_TREE(complex_modulus(num(-2)), fn("abs", {num(-2)}));
}

struct ArgumentCase {
    const char* label;
    Expression input;
    Expression expected;
};

class ComplexArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ComplexArgument, Values) { EXPECT_SAME_TREE(complex_argument(GetParam().input), GetParam().expected); }

// atan2 takes the imaginary part first. Negative reals, whatever their form, give pi, while zero,
// positive numbers and symbols give 0 because symbols are read as real. In the
// complex_node_in_a_sum case, 1+2i plus 3 combines the real parts to 4, which gives atan2(2, 4).
// i^2 reads as -1 and so gives pi. Parts that cannot be split into real and imaginary keep the arg
// call unevaluated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComplexArgument,
    ::testing::Values(
        ArgumentCase{"complex_node_is_atan2_imag_first", c(num(1), num(2)), fn("atan2", {num(2), num(1)})},
        ArgumentCase{"positive_number", num(5), num(0)},
        ArgumentCase{"zero", num(0), num(0)},
        ArgumentCase{"negative_integer", num(-5), constant(MathConstant::Pi)},
        ArgumentCase{"negative_rational", ratio(-1, 2), constant(MathConstant::Pi)},
        ArgumentCase{"negative_big_integer", big("-100000000000000000000000"), constant(MathConstant::Pi)},
        ArgumentCase{"negative_constant_multiple", raw_mul({num(-1), constant(MathConstant::Pi)}),
                     constant(MathConstant::Pi)},
        ArgumentCase{"imaginary_unit", i(), Expression::mul({ratio(1, 2), constant(MathConstant::Pi)})},
        ArgumentCase{"negative_infinity", constant(MathConstant::NegativeInfinity), constant(MathConstant::Pi)},
        ArgumentCase{"nan_stays", nan_float(), nan_float()},
        ArgumentCase{"undefined_stays", undefined_call(), undefined_call()},
        ArgumentCase{"symbol", x(), num(0)},
        // An expression that holds i, read as a + b·i with its symbols real.
        ArgumentCase{"sum_holding_i", Expression::add({num(1), Expression::mul({num(2), i()})}),
                     fn("atan2", {num(2), num(1)})},
        ArgumentCase{"multiple_of_i", Expression::mul({num(-3), i()}), fn("atan2", {num(-3), num(0)})},
        ArgumentCase{"symbolic_parts", Expression::add({x(), Expression::mul({y(), i()})}), fn("atan2", {y(), x()})},
        ArgumentCase{"complex_node_in_a_sum", raw_add({c(num(1), num(2)), num(3)}), fn("atan2", {num(2), num(4)})},
        ArgumentCase{"real_power_of_i", Expression::pow(i(), num(2)), constant(MathConstant::Pi)},
        ArgumentCase{"unreadable_parts_keep_the_call", fn("exp", {i()}), fn("arg", {fn("exp", {i()})})},
        ArgumentCase{"real_part_holding_i_keeps_the_call", raw_add({Expression::pow(i(), num(2)), num(-1)}),
                     fn("arg", {raw_add({Expression::pow(i(), num(2)), num(-1)})})}),
    [](const auto& info) { return std::string(info.param.label); });

// (1+2i)(3+4i) = (3 − 8) + (4 + 6)i = −5+10i. A plain factor multiplies both parts, and two
// operands that are not complex give an ordinary product.
TEST(ComplexMultiply, ByWhichOperandsAreComplex) {
    EXPECT_SAME_TREE(complex_multiply(c(num(1), num(2)), c(num(3), num(4))), c(num(-5), num(10)));
    EXPECT_SAME_TREE(complex_multiply(num(2), c(x(), y())),
                     c(Expression::mul({num(2), x()}), Expression::mul({num(2), y()})));
    EXPECT_SAME_TREE(complex_multiply(c(x(), num(1)), y()), c(Expression::mul({x(), y()}), y()));
    EXPECT_SAME_TREE(complex_multiply(x(), y()), Expression::mul({x(), y()}));
    // A part that comes out zero stays in the node.
    EXPECT_SAME_TREE(complex_multiply(c(num(1), num(1)), c(num(1), num(-1))), c(num(2), num(0)));
}

TEST(ComplexArithmetic, AddSubtractDivide) {
    EXPECT_SAME_TREE(complex_add(c(num(1), num(2)), c(num(3), num(-2))), c(num(4), num(0)));
    // Adding a complex node to a plain number gives the undefined call, whereas subtraction
    // accepts the same mix: (1+2i) − 5 = −4+2i.
    EXPECT_SAME_TREE(complex_add(c(num(1), num(2)), num(5)), undefined_call());
    EXPECT_SAME_TREE(complex_subtract(c(num(1), num(2)), num(5)), c(num(-4), num(2)));
    EXPECT_SAME_TREE(complex_subtract(num(5), c(num(1), num(2))), c(num(4), num(-2)));
    EXPECT_SAME_TREE(complex_subtract(c(num(1), num(2)), c(num(1), x())),
                     c(num(0), Expression::add({num(2), Expression::mul({num(-1), x()})})));
    EXPECT_SAME_TREE(complex_subtract(x(), y()), Expression::add({x(), Expression::mul({num(-1), y()})}));
    // (1+2i)/(3+4i) = (1+2i)(3−4i)/25 = (11+2i)/25. The case 1/i gives −i.
    EXPECT_SAME_TREE(complex_divide(c(num(1), num(2)), c(num(3), num(4))), c(ratio(11, 25), ratio(2, 25)));
    EXPECT_SAME_TREE(complex_divide(num(1), c(num(0), num(1))), c(num(0), num(-1)));
    EXPECT_SAME_TREE(complex_divide(c(num(1), num(2)), num(2)), c(ratio(1, 2), num(1)));
    EXPECT_SAME_TREE(complex_divide(x(), y()), Expression::div(x(), y()));
    // Dividing by zero has no complex quotient, so the result is the product with 0^-1 left as it
    // stands.
    EXPECT_SAME_TREE(complex_divide(c(num(1), num(2)), num(0)), complex_multiply(c(num(1), num(2)), Expression::pow(num(0), num(-1))));
}

TEST(ComplexConjugate, NegatesTheImaginaryPart) {
    EXPECT_SAME_TREE(complex_conjugate(c(num(3), num(4))), c(num(3), num(-4)));
    // The imaginary part y+y comes back simplified to −2y.
    EXPECT_SAME_TREE(complex_conjugate(c(x(), raw_add({y(), y()}))), c(x(), Expression::mul({num(-2), y()})));
    // The bare unit i is conjugated to −1·i rather than to a complex node.
    EXPECT_SAME_TREE(complex_conjugate(i()), Expression::mul({num(-1), i()}));
    EXPECT_SAME_TREE(complex_conjugate(x()), x());
}

struct QuestionCase {
    const char* label;
    Expression input;
    bool real, imaginary, pure_imaginary;
};

class ComplexQuestions : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(ComplexQuestions, RealImaginaryPureImaginary) {
    const QuestionCase& q = GetParam();
    EXPECT_EQ(is_real_value(q.input), q.real);
    EXPECT_EQ(is_imaginary_value(q.input), q.imaginary);
    EXPECT_EQ(is_pure_imaginary_value(q.input), q.pure_imaginary);
}

// A value counts as real when its imaginary part simplifies to zero or is a float as small as
// 1e-11. It is purely imaginary only when the real part is zero and the imaginary part is not, so
// 0+0i counts as real and not as imaginary.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComplexQuestions,
    ::testing::Values(QuestionCase{"real_complex", c(num(4), num(0)), true, false, false},
                      QuestionCase{"imaginary_part_simplifies_to_zero", c(num(4), raw_add({x(), neg(x())})), true,
                                   false, false},
                      QuestionCase{"tiny_float_part_counts_as_zero", c(num(4), flt(1e-11)), true, false, false},
                      QuestionCase{"general", c(num(2), num(5)), false, true, false},
                      QuestionCase{"pure", c(num(0), num(5)), false, true, true},
                      QuestionCase{"zero", c(num(0), num(0)), true, false, false},
                      QuestionCase{"symbol", x(), true, false, false},
                      QuestionCase{"imaginary_unit", i(), false, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zentrope
