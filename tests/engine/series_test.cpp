// Taylor polynomials (known expansions, the derivative route, the order
// bound), sums, products and limits on the shapes of their results.
#include <gtest/gtest.h>

#include <limits>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/limits/limit.hpp"
#include "calculus/series/sums.hpp"
#include "calculus/series/taylor.hpp"
#include "calculus/singular_values.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

const Symbol X = Symbol::new_("x");
// Builds b^k with an integer exponent node, for x^n and the shifted powers in expected trees.
Expression power(Expression b, std::int64_t k) { return Expression::pow(std::move(b), num(k)); }

// Order n keeps terms through degree n, so sin to order 0 is sin 0 = 0, and cos to order 1 is 1
// because its x term vanishes. Whether an expansion answers depends on the kind of point: exp
// takes a float zero, but ln refuses 1.0 and ratio(1, 1), and tan gets no answer at 0.
TEST(KnownTaylorSeries, AnswerOnlyForTheirPoints) {
    EXPECT_SAME_TREE(*known_taylor_series("sin", X, num(0), 0), num(0));
    EXPECT_SAME_TREE(*known_taylor_series("ln", X, num(1), 0), num(0));
    EXPECT_SAME_TREE(*known_taylor_series("cos", X, num(0), 1), num(1));
    EXPECT_SAME_TREE(*known_taylor_series("exp", X, flt(0.0), 1), Expression::add({num(1), x()}));
    EXPECT_FALSE(known_taylor_series("ln", X, flt(1.0), 3));
    EXPECT_FALSE(known_taylor_series("ln", X, ratio(1, 1), 3));
    EXPECT_FALSE(known_taylor_series("sin", X, pi(), 3));
    EXPECT_FALSE(known_taylor_series("tan", X, num(0), 3));
}

TEST(KnownTaylorSeries, LogarithmTermsStayAsBuilt) {
    // (x − 1) − (x − 1)^2/2, the terms summed but not simplified one by one.
    Expression shifted = Expression::add({x(), num(-1)});
    // Term k is sign·(x − 1)^k·k^−1 built by simplify_multiplication, here 1·(x − 1)·1^−1 and
    // −1·(x − 1)^2·2^−1; only the list of terms then goes through simplify_addition.
    Expression expected = simplify_addition(
        {simplify_multiplication({num(1), shifted, simplify_power(num(1), num(-1))}),
         simplify_multiplication({num(-1), power(shifted, 2), simplify_power(num(2), num(-1))})});
    EXPECT_SAME_TREE(*known_taylor_series("ln", X, num(1), 2), expected);
}

TEST(TaylorSeries, CoefficientsStayExactBeyondSixtyFourBits) {
    // The terms x^k/k! for k = 0 through 25 make 26 operands, and the last term is found by
    // structural text because canonical order decides its place in the sum.
    Expression series = std::get<Expression>(taylor_series(fn("exp", {x()}), X, num(0), 25));
    // 25! = 15511210043330985984000000 > 2^64.
    Expression last = Expression::mul(
        {Expression::pow(Expression::number(integer_number(mpz_class("15511210043330985984000000"))), num(-1)),
         power(x(), 25)});
    bool found = false;
    for (const Expression& term : series.operands()) found = found || same_structural_text(term, last);
    EXPECT_TRUE(found);
    EXPECT_EQ(series.operands().size(), 26u);
}

TEST(TaylorSeries, OrdersBeyondTheBoundNeedVanishingDerivatives) {
    // The result is the first identically zero derivative within the bound: x^3 → 3x^2 → 6x → 6 →
    // 0 gives 4 under a bound of 10 and nothing under a bound of 3.
    EXPECT_EQ(order_of_vanishing(power(x(), 3), X, 10), 4u);
    EXPECT_EQ(order_of_vanishing(power(x(), 3), X, 3), std::nullopt);
    EXPECT_EQ(order_of_vanishing(fn("sin", {x()}), X, UINT64_MAX), std::nullopt);  // a cycle: found at once
    // What a refusal names as too large: the order, or a derivative.
    auto refusal = [](const std::variant<Expression, TaylorTooLarge>& result) -> std::string {
        const auto* refused = std::get_if<TaylorTooLarge>(&result);
        if (!refused) return "built";
        return refused->derivative ? "derivative " + std::to_string(*refused->derivative) : "order";
    };
    EXPECT_EQ(refusal(taylor_series(fn("exp", {x()}), X, num(0), kMaxTaylorOrder + 1)), "order");
    // The derivatives of sin cycle and never vanish, so an order of UINT32_MAX cannot be cut
    // short.
    EXPECT_EQ(refusal(taylor_series(fn("sin", {x()}), X, pi(), UINT32_MAX)), "order");
    EXPECT_EQ(refusal(taylor_series(fn("exp", {fn("sin", {x()})}), X, num(0), UINT32_MAX)), "order");  // at once
    // make_add keeps all kMaxDifferentiatedNodes copies of x, so the function itself, derivative
    // 0, is refused even at order 2.
    Expression huge = Expression::make_add(ExprList(kMaxDifferentiatedNodes, x()));
    EXPECT_EQ(refusal(taylor_series(huge, X, num(0), 2)), "derivative 0");
    // x^2 + 1 about 1 needs three derivatives, whatever the order.
    Expression p = Expression::add({power(x(), 2), num(1)});
    // Traced: p(1) = 2, p'(1) = 2, p''(1)/2! = 2/2 = 1, and p''' = 0 ends the expansion.
    Expression series = std::get<Expression>(taylor_series(p, X, num(1), UINT32_MAX));
    Expression shifted = Expression::add({x(), num(-1)});
    EXPECT_SAME_TREE(series, Expression::add({num(2), Expression::mul({num(2), shifted}), power(shifted, 2)}).simplify());
}

TEST(SeriesSubstitutePoint, LeavesCallsUnevaluatedAndOtherNodesUnsearched) {
    // Substitution leaves cos(0) as a call yet folds the sum x + 1 at 2 to 3, and a set node comes
    // back untouched.
    EXPECT_SAME_TREE(series_substitute_point(fn("cos", {x()}), X, num(0)), fn("cos", {num(0)}));
    EXPECT_SAME_TREE(series_substitute_point(Expression::add({x(), num(1)}), X, num(2)), num(3));
    Expression set = Expression::make_set({x()});
    EXPECT_SAME_TREE(series_substitute_point(set, X, num(2)), set);
    Expression deep = x();
    // The 200000 nested calls go past the depth guard's limit, so the walk throws
    // DepthLimitExceeded.
    for (int i = 0; i < 200000; ++i) deep = fn("sin", {std::move(deep)});
    EXPECT_THROW(series_substitute_point(deep, X, num(0)), DepthLimitExceeded);
}

TEST(Sums, UnevaluatedCallsKeepTheirArgumentsAsGiven) {
    const Symbol i = Symbol::new_("i");
    // raw_add keeps 1 + 1 as written, and the undecided call must carry it that way, not as 2.
    Expression unsimplified = raw_add({num(1), num(1)});
    EXPECT_SAME_TREE(finite_sum(fn("f", {sym("i")}), i, unsimplified, sym("n")),
                     fn("finite_sum", {fn("f", {sym("i")}), sym("i"), unsimplified, sym("n")}));
    EXPECT_SAME_TREE(infinite_product(sym("i"), i, num(1)), fn("infinite_product", {sym("i"), sym("i"), num(1)}));
    // An exponent that depends on the index is no power sum: i^i stays a sum.
    Expression i_to_i = Expression::pow(sym("i"), sym("i"));
    EXPECT_SAME_TREE(finite_sum(i_to_i, i, num(1), sym("n")), fn("finite_sum", {i_to_i, sym("i"), num(1), sym("n")}));
    // An INT64_MIN exponent or a float exponent has no closed form and stays a call, while
    // exponent 0 gives n.
    EXPECT_SAME_TREE(power_sum_closed_form(num(INT64_MIN), sym("n")), fn("power_sum", {num(INT64_MIN), sym("n")}));
    EXPECT_SAME_TREE(power_sum_closed_form(flt(2.0), sym("n")), fn("power_sum", {flt(2.0), sym("n")}));
    EXPECT_SAME_TREE(power_sum_closed_form(num(0), sym("n")), sym("n"));
    // A float ratio below 1 in magnitude: a float value, or r^a times one.
    EXPECT_SAME_TREE(infinite_sum(Expression::pow(flt(0.5), sym("i")), i, sym("a")),
                     Expression::mul({flt(2.0), Expression::pow(flt(0.5), sym("a"))}));
}

TEST(Limits, UndecidedFormsNameWhatWasAsked) {
    Expression inverse = power(x(), -1);
    // Undecided limits come back as a limit call over the expression, variable and point asked,
    // with infinity given as the Infinity constant.
    EXPECT_SAME_TREE(limit(inverse, X, num(0)), fn("limit", {inverse, x(), num(0)}));
    EXPECT_SAME_TREE(limit_at_infinity(fn("sin", {x()}), X),
                     fn("limit", {fn("sin", {x()}), x(), constant(MathConstant::Infinity)}));
    // Five applications of L'Hôpital's rule on x^6/x^6 written apart: the
    // quotient of the fifth derivatives.
    Expression n = Expression::mul({num(720), x()});
    // Kept apart, x^6 over x^6 never cancels; each fifth derivative is 6·5·4·3·2·x = 720x, still
    // 0/0 at 0, so the call holds that quotient.
    EXPECT_SAME_TREE(lhopital_limit(power(x(), 6), power(x(), 6), X, num(0), 0),
                     fn("limit", {Expression::mul({n, Expression::pow(n, num(-1))}), x(), num(0)}));
}

// What substituting a point leaves where an expression is singular there,
// and values that only look like it.
TEST(SingularValues, PolesAnywhereInAValue) {
    auto call = [](const char* name, ExprList args) { return Expression::function(name, std::move(args)); };
    // A raw product, so arguments such as tan(pi/2) are checked as written, not simplified first.
    const Expression half_pi = raw_mul({ratio(1, 2), pi()});
    const ExprList singular = {
        raw_pow(num(0), num(-1)), raw_pow(flt(-0.0), ratio(-1, 2)), call("undefined", {}),
        flt(std::numeric_limits<double>::quiet_NaN()), call("ln", {num(0)}), call("log", {num(8), num(1)}),
        call("coth", {flt(0.0)}), call("tan", {half_pi}), call("sec", {raw_mul({ratio(3, 2), pi()})}),
        call("csc", {pi()}), call("cot", {num(0)}), call("gamma", {num(-2)}), call("digamma", {flt(-3.0)}),
        call("zeta", {num(1)}),
        call("tan", {flt(1.5707963267948966)}),  // the real-domain evaluation's pole
        raw_add({num(1), call("abs", {call("ln", {raw_add({x(), raw_mul({num(-1), x()})})})})}),
    };
    // The last entry hides ln(x − x) under abs inside a sum, so the check has to reach the inner
    // levels of a value, not only its top node.
    for (const Expression& e : singular) EXPECT_TRUE(holds_singular_value(e)) << structural_text(e);
    const ExprList regular = {
        raw_pow(flt(1e-300), num(-1)), call("ln", {flt(1e-11)}), call("tan", {pi()}), call("csc", {half_pi}),
        call("gamma", {ratio(-1, 2)}), call("ln", {num(-1)}), call("sqrt", {num(-4)}), raw_pow(num(0), ratio(1, 2)),
        constant(MathConstant::Infinity),
    };
    // Finite or complex values are not poles: 1/1e-300, tan(pi) = 0, csc(pi/2) = 1, gamma between
    // its poles, ln(−1), sqrt(−4), 0^(1/2) = 0 and the Infinity constant itself.
    for (const Expression& e : regular) EXPECT_FALSE(holds_singular_value(e)) << structural_text(e);
    // Only the NegativeInfinity constant counts; a raw −1·∞ product or exp of an infinite float
    // does not.
    EXPECT_TRUE(is_limit_value(constant(MathConstant::NegativeInfinity)));
    EXPECT_FALSE(is_limit_value(raw_mul({num(-1), constant(MathConstant::Infinity)})));
    EXPECT_FALSE(is_limit_value(call("exp", {flt(std::numeric_limits<double>::infinity())})));
}

}  // namespace
}  // namespace zentrope
