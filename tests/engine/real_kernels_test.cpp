// Every real kernel gives the function library's value at a Float argument:
// the same double where the library gives a Float, the double of the exact
// or closed form it gives otherwise, and no finite number where it has no
// value.  The real-domain test is the one evaluation in the real domain
// reports its errors from.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/expression/display.hpp"
#include "evaluation/eval_numeric.hpp"
#include "functions/evaluate_function.hpp"
#include "functions/real_kernels.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using testing::flt;
using testing::num;

// Arguments on both sides of 0 and 1, at the poles of the reciprocal
// functions, and the integers and half-integers the special functions treat
// apart.
std::vector<double> arguments() {
    std::vector<double> points = {0.0,  -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 1.5,
                                  -2.5, 10.0, 3.141592653589793,    1.5707963267948966, 1e-300};
    for (int i = -30; i <= 30; ++i) points.push_back(i * 0.1373 + 0.0041);
    return points;
}

// What the library's value is worth as a double: a Float's own value, the
// double of an exact number or closed form, or nothing.
std::optional<double> library_value(const std::optional<Expression>& value, bool& is_float) {
    is_float = value && value->is_number() && value->as_number().is_float();
    if (!value) return std::nullopt;
    std::variant<double, MathError> number = evaluate_to_f64(*value);
    if (const double* v = std::get_if<double>(&number)) return *v;
    return std::nullopt;
}

::testing::AssertionResult same_value(double kernel, const std::optional<Expression>& value) {
    bool is_float = false;
    std::optional<double> expected = library_value(value, is_float);
    if (!expected || !std::isfinite(*expected)) {
        // No number in the library (or a NaN or infinite Float): the kernel has none either.
        if (!std::isfinite(kernel) && (!expected || std::isnan(*expected) == std::isnan(kernel)))
            return ::testing::AssertionSuccess();
        if (expected && *expected == kernel) return ::testing::AssertionSuccess();
    } else if (is_float ? kernel == *expected : std::fabs(kernel - *expected) <= 1e-14 * std::fabs(*expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "kernel " << kernel << ", library "
                                       << (value ? fmt_display(*value) : std::string("no value"));
}

TEST(RealKernels, GiveTheLibrarysValues) {
    for (const RealKernel& kernel : real_kernels()) {
        const std::string name(kernel.name);
        for (double v : arguments()) {
            if (kernel.unary) {
                EXPECT_TRUE(same_value(kernel.unary(v), evaluate_function(name, {flt(v)}))) << name << "(" << v << ")";
            }
            for (double b : {0.5, 2.0, 10.0, -1.0}) {
                if (!kernel.binary) break;
                EXPECT_TRUE(same_value(kernel.binary(v, b), evaluate_function(name, {flt(v), flt(b)})))
                    << name << "(" << v << ", " << b << ")";
            }
            for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}}) {
                if (!kernel.indexed || n < kernel.min_index || n > kernel.max_index) continue;
                EXPECT_TRUE(same_value(kernel.indexed(n, v), evaluate_function(name, {num(n), flt(v)})))
                    << name << "(" << n << ", " << v << ")";
            }
        }
    }
}

// csc's poles are the multiples of pi's double and nothing beside them: a
// negative number above -2^-53, which lands on pi when folded into [0, pi),
// is none.
TEST(RealKernels, CosecantPolesAreExact) {
    for (double v : {0.0, -0.0, 3.141592653589793, -3.141592653589793, 6.283185307179586})
        EXPECT_TRUE(violates_real_domain(RealDomainCheck::CosecantPole, v)) << v;
    for (double v : {-1e-20, 1e-20, -1e-300, -2e-16, 3.1415926535897936, -3.1415926535897927})
        EXPECT_FALSE(violates_real_domain(RealDomainCheck::CosecantPole, v)) << v;
}

// The test decides exactly where evaluation reports an error.
TEST(RealKernels, DomainTestIsWhereEvaluationFails) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const RealKernel& kernel : real_kernels()) {
        if (kernel.check == RealDomainCheck::None) continue;
        for (double v : {0.0, -0.0, 1e-300, -1e-300, -1e-20, 1.0, -1.0, 1.0000000000000002, 2.0, -3.5,
                         1.5707963267948966, 4.71238898038469, 3.141592653589793, -3.141592653589793,
                         6.283185307179586, nan}) {
            EvalResult evaluated = evaluate(testing::fn(std::string(kernel.name), {flt(v)}));
            EXPECT_EQ(violates_real_domain(kernel.check, v), std::holds_alternative<MathError>(evaluated))
                << kernel.name << "(" << v << ")";
        }
    }
}

}  // namespace
}  // namespace zentrope
