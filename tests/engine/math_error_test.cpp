/*
 * Checks the two text forms of every MathError kind: the readable message and the structural debug
 * form, which names each field and spells out nested expression trees. One parameterised test
 * reads each ErrorCase row and compares both strings exactly. A separate test shows that an error
 * still formats after the expression it was built from has gone out of scope.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/expression/math_error.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// One table row. The label names the generated test case, and display and debug hold the exact
// strings that fmt_display and fmt_debug must return.
struct ErrorCase {
    const char* label;
    MathError error;
    std::string display;
    std::string debug;
};

class MathErrorText : public ::testing::TestWithParam<ErrorCase> {};

// Both forms are compared character for character, so any change in spacing, quoting or number
// format fails the matching row by name.
TEST_P(MathErrorText, DisplayAndStructuralText) {
    EXPECT_EQ(GetParam().error.fmt_display(), GetParam().display);
    EXPECT_EQ(GetParam().error.fmt_debug(), GetParam().debug);
}

// Lets a row check that an infinite bound prints as inf in both forms.
const double kInf = std::numeric_limits<double>::infinity();

// Float rows pin down formatting. The display form prints 1e16 in full and 1e-7 as 0.0000001,
// while the debug form keeps exponent notation and a trailing .0. Negative zero keeps its sign.
// Quotes inside a string are escaped only in the debug form. The underflow row builds a
// NumericOverflow with true as its second argument and expects underflow wording in both forms.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, MathErrorText,
    ::testing::Values(
        ErrorCase{"domain", MathError::DomainError{"sqrt", num(-4), "negative argument"},
                  "Domain error in sqrt: -4 (negative argument)",
                  "DomainError { operation: \"sqrt\", value: Number(Integer(-4)), reason: \"negative argument\" }"},
        ErrorCase{"division_by_zero", MathError::DivisionByZero{}, "Division by zero", "DivisionByZero"},
        ErrorCase{"undefined", MathError::Undefined{raw_pow(num(0), num(-1)), "zero to a negative power"},
                  "Undefined: 0^(-1) (zero to a negative power)",
                  "Undefined { expression: Pow(Number(Integer(0)), Number(Integer(-1))), "
                  "reason: \"zero to a negative power\" }"},
        ErrorCase{"overflow", MathError::NumericOverflow{"rational to f64 conversion"},
                  "Numeric overflow in rational to f64 conversion",
                  "NumericOverflow { operation: \"rational to f64 conversion\" }"},
        ErrorCase{"underflow", MathError::NumericOverflow{"evaluation below the double range", true},
                  "Numeric underflow in evaluation below the double range",
                  "NumericUnderflow { operation: \"evaluation below the double range\" }"},
        ErrorCase{"not_implemented", MathError::NotImplemented{"complex logarithm"},
                  "Not yet implemented: complex logarithm", "NotImplemented { feature: \"complex logarithm\" }"},
        ErrorCase{"pole", MathError::Pole{"ln", num(0)}, "Pole singularity: ln(0) is undefined",
                  "Pole { function: \"ln\", at: Number(Integer(0)) }"},
        ErrorCase{"branch_cut", MathError::BranchCut{"log", ratio(-1, 2)},
                  "Branch cut: log(-1/2) requires domain specification (use complex domain or specify branch)",
                  "BranchCut { function: \"log\", value: Number(Rational(Ratio { numer: -1, denom: 2 })) }"},
        ErrorCase{"invalid_interval", MathError::InvalidInterval{1.0, 0.5},
                  "Invalid interval: lower bound 1 >= upper bound 0.5", "InvalidInterval { lower: 1.0, upper: 0.5 }"},
        ErrorCase{"invalid_interval_extremes", MathError::InvalidInterval{1e16, -kInf},
                  "Invalid interval: lower bound 10000000000000000 >= upper bound -inf",
                  "InvalidInterval { lower: 1e16, upper: -inf }"},
        ErrorCase{"invalid_interval_small", MathError::InvalidInterval{1e-7, -0.0},
                  "Invalid interval: lower bound 0.0000001 >= upper bound -0",
                  "InvalidInterval { lower: 1e-7, upper: -0.0 }"},
        ErrorCase{"max_iterations", MathError::MaxIterationsReached{10000},
                  "Maximum iterations (10000) reached without convergence",
                  "MaxIterationsReached { max_iterations: 10000 }"},
        ErrorCase{"convergence", MathError::ConvergenceFailed{"say \"no\""}, "Convergence failed: say \"no\"",
                  "ConvergenceFailed { reason: \"say \\\"no\\\"\" }"},
        ErrorCase{"non_numerical", MathError::NonNumericalResult{raw_add({num(1), sym("x")})},
                  "Cannot convert non-numerical expression to number: 1 + x",
                  "NonNumericalResult { expression: Add([Number(Integer(1)), "
                  "Symbol(Symbol { name: \"x\", symbol_type: Scalar })]) }"}),
    [](const auto& info) { return std::string(info.param.label); });

// The error is stored in an optional declared outside the block, so the Expression it holds must
// stay usable after the local at is destroyed.
TEST(MathErrorValue, OutlivesTheExpressionItCameFrom) {
    std::optional<MathError> error;
    {
        Expression at = raw_add({num(1), sym("t")});
        error = MathError::Pole{"tan", at};
    }
    // Both checks run only after the block has closed, so they read the expression through the
    // error alone.
    EXPECT_EQ(error->kind(), MathError::Kind::Pole);
    EXPECT_EQ(error->fmt_display(), "Pole singularity: tan(1 + t) is undefined");
}

}  // namespace
}  // namespace zentrope
