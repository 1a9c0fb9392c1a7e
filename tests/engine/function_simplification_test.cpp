// The simplifier's steps for calls, complex values and method calls.
#include <gtest/gtest.h>

#include <cmath>

#include "simplify/function_simplification.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

Expression i() { return constant(MathConstant::I); }

// Fixture parameterised over SimplifyCase; every suite in this file feeds it, and case_label names
// each instance.
class FunctionCases : public ::testing::TestWithParam<SimplifyCase> {};

// Simplifies the whole input tree with simplify() and checks it against the expected tree, so each
// case tests one rewrite and also the cleanup of the arguments around it.
TEST_P(FunctionCases, Simplify) { EXPECT_SAME_TREE(GetParam().input.simplify(), GetParam().expected); }

// Arguments are simplified before the inverse pair is matched: ln(exp(x+x)) first becomes
// ln(exp(2·x)), then 2·x. The pair is undone only when both calls take exactly one argument and
// the names match case for case, with "log" treated as undoing exp in either order; sin(x) has no
// rule and stays.
INSTANTIATE_TEST_SUITE_P(
    Calls, FunctionCases,
    ::testing::Values(
        SimplifyCase{"no_arguments_unchanged", fn("f", {}), fn("f", {})},
        SimplifyCase{"undefined_unchanged", undefined_call(), undefined_call()},
        SimplifyCase{"arguments_simplified", fn("f", {raw_add({num(1), num(1)})}), fn("f", {num(2)})},
        SimplifyCase{"exp_ln", fn("exp", {fn("ln", {x()})}), x()},
        SimplifyCase{"exp_log", fn("exp", {fn("log", {x()})}), x()},
        SimplifyCase{"ln_exp_of_a_sum", fn("ln", {fn("exp", {raw_add({x(), x()})})}), raw_mul({num(2), x()})},
        SimplifyCase{"log_exp", fn("log", {fn("exp", {y()})}), y()},
        SimplifyCase{"inner_call_with_two_arguments", fn("exp", {fn("ln", {x(), y()})}),
                     fn("exp", {fn("ln", {x(), y()})})},
        SimplifyCase{"outer_call_with_two_arguments", fn("exp", {fn("ln", {x()}), y()}),
                     fn("exp", {fn("ln", {x()}), y()})},
        SimplifyCase{"names_are_case_sensitive", fn("Exp", {fn("ln", {x()})}), fn("Exp", {fn("ln", {x()})})},
        SimplifyCase{"sin_of_a_symbol", fn("sin", {x()}), fn("sin", {x()})}),
    case_label);

// Function values, and when the call keeps its exact form instead.
INSTANTIATE_TEST_SUITE_P(
    Values, FunctionCases,
    ::testing::Values(
        SimplifyCase{"sin_zero", fn("sin", {num(0)}), num(0)},
        SimplifyCase{"sin_of_an_integer_stays_exact", fn("sin", {num(1)}), fn("sin", {num(1)})},
        SimplifyCase{"atanh_of_an_integer_stays_exact", fn("atanh", {num(-3)}), fn("atanh", {num(-3)})},
        SimplifyCase{"sin_of_a_big_integer_stays_exact", fn("sin", {big("100000000000000000000")}),
                     fn("sin", {big("100000000000000000000")})},
        SimplifyCase{"sin_of_a_float", fn("sin", {flt(1.0)}), flt(std::sin(1.0))},
        SimplifyCase{"exact_symbolic_value_of_an_integer", fn("acos", {num(-1)}), pi()},
        SimplifyCase{"cos_of_pi", fn("cos", {pi()}), num(-1)},
        SimplifyCase{"exp_is_not_trigonometric", fn("exp", {num(1)}), flt(std::exp(1.0))},
        SimplifyCase{"renamed_call_is_not_taken", fn("asin", {x()}), fn("asin", {x()})},
        SimplifyCase{"other_names_go_through_the_library", fn("Sin", {flt(1.0)}), fn("Sin", {flt(1.0)})},
        SimplifyCase{"two_argument_sin_takes_the_library_value", fn("sin", {flt(1.0), x()}), flt(std::sin(1.0))},
        SimplifyCase{"undefined_with_an_argument", fn("undefined", {x()}), constant(MathConstant::Undefined)},
        SimplifyCase{"value_found_after_simplifying_the_argument", fn("sqrt", {raw_add({num(7), num(9)})}), num(4)}),
    case_label);

// A zero imaginary part leaves the real part, a zero real part leaves coefficient·i (just i when
// the coefficient is 1), and both zero give 0. A float -0.0 counts as zero; 1e-11 does not. Parts
// are simplified first, so x+x and 0·y become 2·x and 0 before the test.
INSTANTIATE_TEST_SUITE_P(
    Complex, FunctionCases,
    ::testing::Values(
        SimplifyCase{"real_only", Expression::complex(num(3), num(0)), num(3)},
        SimplifyCase{"unit", Expression::complex(num(0), num(1)), i()},
        SimplifyCase{"imaginary_only", Expression::complex(num(0), num(2)), raw_mul({num(2), i()})},
        SimplifyCase{"zero", Expression::complex(num(0), num(0)), num(0)},
        SimplifyCase{"float_zero_imaginary", Expression::complex(x(), flt(-0.0)), x()},
        SimplifyCase{"parts_simplify_to_zero", Expression::complex(raw_add({x(), x()}), raw_mul({num(0), y()})),
                     raw_mul({num(2), x()})},
        // A small float is a value: it is not dropped as if it were zero.
        SimplifyCase{"tiny_real_part_stays", Expression::complex(flt(1e-11), num(2)),
                     Expression::complex(flt(1e-11), num(2))},
        SimplifyCase{"tiny_imaginary_part_stays", Expression::complex(num(3), flt(1e-11)),
                     Expression::complex(num(3), flt(1e-11))},
        SimplifyCase{"symbolic", Expression::complex(x(), y()), Expression::complex(x(), y())}),
    case_label);

// Builds a method call with no arguments.
Expression call(Expression object, std::string name) { return Expression::method_call(std::move(object), std::move(name), {}); }
// A fixed 2×2 matrix of exact integers; the rank and Det cases expect it back untouched, so
// unknown names and names that differ only in case are not evaluated.
Expression two_by_two() { return Expression::matrix(MatrixData{{{num(1), num(2)}, {num(3), num(4)}}}); }

// Method calls on a symbol stay as they are, chained ones too; only their arguments are
// simplified, as y+y becomes 2·y.
INSTANTIATE_TEST_SUITE_P(
    MethodCalls, FunctionCases,
    ::testing::Values(
        SimplifyCase{"unknown_method_on_a_matrix", call(two_by_two(), "rank"), call(two_by_two(), "rank")},
        SimplifyCase{"method_names_are_case_sensitive", call(two_by_two(), "Det"), call(two_by_two(), "Det")},
        SimplifyCase{"method_on_a_symbol", call(x(), "det"), call(x(), "det")},
        SimplifyCase{"chain_on_a_symbol", call(call(x(), "transpose"), "det"), call(call(x(), "transpose"), "det")},
        SimplifyCase{"arguments_simplified", Expression::method_call(x(), "f", {raw_add({y(), y()})}),
                     Expression::method_call(x(), "f", {raw_mul({num(2), y()})})}),
    case_label);

// Each step returns a node of another kind unchanged, even x+x, which simplify() would turn into
// 2·x.
TEST(MethodCalls, AnyOtherNodeComesBackAsIs) {
    EXPECT_SAME_TREE(simplify_method_call(raw_add({x(), x()})), raw_add({x(), x()}));
    EXPECT_SAME_TREE(simplify_complex(raw_add({x(), x()})), raw_add({x(), x()}));
}

// Nests 200000 transpose calls on a symbol; a walk that recursed once per level would be this deep
// on the stack.
TEST(MethodCalls, LongChainsResolveWithoutRecursion) {
    Expression chain = x();
    // Each pass wraps the previous chain, so the outermost call is the one added last.
    for (int k = 0; k < 200000; ++k) chain = call(std::move(chain), "transpose");
    // The chain is expected back unchanged, because nothing is known about transpose on a symbol.
    EXPECT_TRUE(same_structural_text(simplify_method_call(chain), chain));
}

}  // namespace
}  // namespace zentrope
