/*
 * Tests the expression value type with trees built from the test-support helpers. It checks copies
 * and node reference counts, including the shared small integers that are never counted. It checks
 * that a node whose build is stopped gives back what it was handed. It also checks structural
 * equality field by field (NaN never equal), the single form the rational constructor returns, and
 * what counts as a literal zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/expression/structural_text.hpp"
#include "core/guard/stop_request.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// A float node holding this value must compare unequal to every node, its own copy included.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The source lives only inside the inner block. The checks after the block pass only if the copy
// keeps the whole tree alive by itself.
TEST(ExpressionValue, CopyIsEqualAndIndependentOfTheSource) {
    Expression copy = num(0);
    {
        Expression source = raw_add({num(1), fn("sin", {sym("t")}), raw_pow(sym("x"), num(2))});
        copy = source;
        EXPECT_EQ(copy, source);
        // Compares the `name.get()` results of the nested symbol `t` in both trees. So the copy
        // must refer to the same name, not merely to equal text.
        EXPECT_EQ(copy.operands()[1].function_args()[0].as_symbol().name.get(),
                  source.operands()[1].function_args()[0].as_symbol().name.get());
    }
    // The source is gone; the copy still reads its whole tree.
    ASSERT_EQ(copy.operands().size(), 3u);
    EXPECT_EQ(copy.operands()[1].function_args()[0].as_symbol().text(), "t");
}

// Atomic read of the count stored in the node behind `e`. The tests compare it before and after
// copies are made and destroyed.
std::uint32_t count_of(const Expression& e) { return detail::Node::of(e).refcount.load(); }

// -1, 0 and 1 are one immortal node each: copies and releases leave the
// count alone, so no number of them can wrap it; other nodes count.
TEST(ExpressionValue, SharedSmallIntegersAreNeverCounted) {
    // The three values that share one node each; 2 is checked separately below as an ordinary
    // counted node.
    for (std::int64_t v : {-1, 0, 1}) {
        const Expression e = Expression::integer(v);
        // Both constructors must return the very same node (same identity) for these values, not
        // two equal ones.
        EXPECT_EQ(e.identity(), Expression::number(Number::integer(v)).identity());
        {
            ExprList copies;
            // 1000 copies from `append_copies` and one more from a plain copy, all destroyed at
            // the end of the block.
            e.append_copies(copies, 1000);
            Expression copy = e;
            copies.push_back(copy);
        }
        // After 1001 copies have been made and released, the count must still read exactly
        // `kImmortalCount`.
        EXPECT_EQ(count_of(e), detail::kImmortalCount) << v;
    }
    const Expression two = Expression::integer(2);
    // A fresh node for 2 is held only by `two`, so its count starts at 1.
    EXPECT_EQ(count_of(two), 1u);
    {
        ExprList copies;
        two.append_copies(copies, 3);
        // Three appended copies raise it by three: 1 + 3 = 4.
        EXPECT_EQ(count_of(two), 4u);
    }
    // Destroying the list drops each of the three copies, back to 1.
    EXPECT_EQ(count_of(two), 1u);
}

// Building a node over a sum whose operand list is not made yet makes it,
// which may be stopped (or run out of memory): the node half built is
// destroyed, and what it was given is released.
TEST(ExpressionValue, ANodeWhoseChildrenFailToSettleReleasesThem) {
    // `sum` is kept alive across the loop, and each pass wraps it with one more symbol.
    Expression sum = sym("a");
    for (int k = 0; k < 3000; ++k) sum = Expression::add({sum, sym("v" + std::to_string(k))});
    ASSERT_NE(sum.pending_operands(), nullptr);
    const Expression held = sym("held");
    // Answers true on every poll, so the first poll while the pending sum is settled throws.
    StopRequest always = [] { return true; };
    {
        // The scope puts `always` in force only for this block, so the checks below run without
        // it.
        StopRequestScope scope(&always);
        // Building the call over `sum` has to settle its pending operands, and that is where
        // `StopRequested` is raised.
        EXPECT_THROW(fn("f", {sum, held}), StopRequested);
    }
    // After the throw, `held` and `sum` each have a count of 1 again. The half-built call kept no
    // reference to either.
    EXPECT_EQ(count_of(held), 1u);
    EXPECT_EQ(count_of(sum), 1u);
}

TEST(ExpressionValue, NaNIsUnequalEvenToItsOwnCopy) {
    // The NaN sits inside a sum, so unequal floats must make the whole sum unequal.
    Expression e = raw_add({flt(kNaN), sym("x")});
    Expression copy = e;
    // `copy` is the same tree as `e`, yet it must compare unequal. Equality therefore cannot
    // return true just because both sides are the same node.
    EXPECT_NE(e, copy);
    EXPECT_NE(flt(kNaN), flt(kNaN));
    EXPECT_EQ(raw_add({sym("x")}), raw_add({sym("x")}));
}

// One row of the equality table. `label` becomes the test's name, and `equal` is the expected
// result of `a == b`.
struct EqualityCase {
    const char* label;
    Expression a, b;
    bool equal;
};

class StructuralEquality : public ::testing::TestWithParam<EqualityCase> {};

// Checks both `a == b` and `b == a`, so equality must be symmetric for every row.
TEST_P(StructuralEquality, ComparesVariantThenFieldsInOrder) {
    const EqualityCase& c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
}

// An integral of `x` over a fresh symbol `x`. The rows built with it differ only in whether bounds
// are present.
Expression integral(std::optional<std::pair<Expression, Expression>> bounds) {
    return Expression::calculus(CalculusData{CalculusData::Integral{sym("x"), Symbol::new_("x"), std::move(bounds)}});
}

// One piece (x < 0 gives -1) plus an optional default of 1, so the two results differ only in the
// default.
Expression piecewise(bool with_default) {
    PiecewiseData data;
    data.pieces.emplace_back(Expression::relation(sym("x"), num(0), RelationType::Less), num(-1));
    if (with_default) data.default_value = num(1);
    return Expression::piecewise(std::move(data));
}

// The rows show what equality does. 0.0 equals -0.0. Integer 1 and float 1.0 differ. 1/2 equals
// 2/4. Rational 2/1 and big "2" both differ from integer 2. Sum operands compare in order with no
// sorting. Symbol kind, piecewise default, integral bounds, interval flags, relation type, method
// name and matrix kind all take part.
INSTANTIATE_TEST_SUITE_P(
    Table, StructuralEquality,
    ::testing::Values(
        EqualityCase{"zero_signs", flt(0.0), flt(-0.0), true},
        EqualityCase{"int_vs_float", num(1), flt(1.0), false},
        EqualityCase{"rational_by_value", ratio(1, 2), ratio(2, 4), true},
        EqualityCase{"rational_vs_integer", ratio(2, 1), num(2), false},
        EqualityCase{"big_vs_integer", big("2"), num(2), false},
        EqualityCase{"sum_order_matters", raw_add({sym("x"), sym("y")}), raw_add({sym("y"), sym("x")}), false},
        EqualityCase{"nullary_functions", fn("f", {}), fn("f", {}), true},
        EqualityCase{"function_vs_symbol", fn("f", {}), sym("f"), false},
        EqualityCase{"function_names", fn("f", {sym("x")}), fn("g", {sym("x")}), false},
        EqualityCase{"symbol_types", sym("x"), matrix_symbol("x"), false},
        EqualityCase{"piecewise_default", piecewise(true), piecewise(false), false},
        EqualityCase{"integral_bounds", integral(std::nullopt), integral(std::pair{num(0), num(1)}), false},
        EqualityCase{"interval_flags", Expression::interval(num(0), num(1), true, false),
                     Expression::interval(num(0), num(1), true, true), false},
        EqualityCase{"relation_types", Expression::relation(sym("x"), num(1), RelationType::Less),
                     Expression::relation(sym("x"), num(1), RelationType::LessEqual), false},
        EqualityCase{"method_names", Expression::method_call(sym("A"), "det", {}),
                     Expression::method_call(sym("A"), "trace", {}), false},
        EqualityCase{"matrix_kinds", Expression::matrix(IdentityMatrixData{2}),
                     Expression::matrix(ScalarMatrixData{2, num(1)}), false},
        EqualityCase{"pow_fields", raw_pow(sym("x"), num(2)), raw_pow(num(2), sym("x")), false}),
    [](const auto& info) { return std::string(info.param.label); });

// One form per exact number: reduced, and a whole value is the integer.
TEST(ExpressionConstructors, RationalTakesTheOneFormAndRefusesZeroDenominators) {
    // Numerator, denominator, and the form that `Expression::rational` must return for them.
    struct Case {
        std::int64_t n, d;
        Expression expected;
    };
    // 3/-6 reduces to -1/2 with the sign moved to the numerator. 0/-5 becomes integer 0. 7/7, 6/3
    // and -6/-3 become integers. INT64_MIN / -1 is 2^63, which does not fit in int64_t, so the
    // result is a big integer.
    for (const auto& [n, d, expected] : {Case{2, 4, ratio(1, 2)}, Case{3, -6, ratio(-1, 2)}, Case{0, -5, num(0)},
                                         Case{7, 7, num(1)}, Case{6, 3, num(2)}, Case{-6, -3, num(2)},
                                         Case{INT64_MIN, -1, big("9223372036854775808")}}) {
        auto r = Expression::rational(n, d);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(structural_text(*r), structural_text(expected)) << n << "/" << d;
    }
    // A zero denominator gives an empty optional rather than a value or an exception.
    EXPECT_FALSE(Expression::rational(1, 0).has_value());
}

TEST(ExpressionConstructors, RecordConstructorsKeepTheirFieldsAsPassed) {
    // `sqrt` builds a function node named "sqrt" and keeps `x + x` as passed, not as `2x`.
    Expression root = Expression::sqrt(raw_add({sym("x"), sym("x")}));
    ASSERT_TRUE(root.is_function("sqrt"));
    EXPECT_EQ(root.function_args()[0], raw_add({sym("x"), sym("x")}));
    // The imaginary part stays the unsimplified `1 + 1` it was given.
    Expression c = Expression::complex(num(1), raw_add({num(1), num(1)}));
    EXPECT_EQ(c.as_complex().imag, raw_add({num(1), num(1)}));
}

TEST(ExpressionTests, LiteralZeroLooksAtNumbersAndMatricesOnly) {
    // A float of 1e-11 counts as a literal zero, so floats are compared within some tolerance. The
    // test does not show what that tolerance is.
    EXPECT_TRUE(flt(1e-11).is_literal_zero());
    EXPECT_TRUE(Expression::matrix(ZeroMatrixData{2, 2}).is_literal_zero());
    EXPECT_TRUE(Expression::matrix(MatrixData{}).is_literal_zero());
    EXPECT_TRUE(Expression::matrix(MatrixData{{{num(0), flt(0.0)}, {num(0), num(0)}}}).is_literal_zero());
    EXPECT_FALSE(Expression::matrix(IdentityMatrixData{2}).is_literal_zero());
    // `x + -1·x` is not a literal zero: the check does not simplify a sum.
    EXPECT_FALSE(raw_add({sym("x"), raw_mul({num(-1), sym("x")})}).is_literal_zero());
}

}  // namespace
}  // namespace zentrope
