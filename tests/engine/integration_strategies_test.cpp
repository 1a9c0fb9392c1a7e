// The searching strategies of the integration chain on raw shapes and at the
// edges only the engine reaches: rational functions (and the exact
// polynomials under them), integration by parts, substitution and the Risch
// step.  Answers are checked by difference quotients where they have values.

#include <gtest/gtest.h>

#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/integration.hpp"
#include "calculus/integrals/rational_functions.hpp"
#include "calculus/integrals/risch.hpp"
#include "calculus/integrals/search_strategies.hpp"
#include "calculus/integrals/substitution.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/poly/squarefree.hpp"
#include "functions/registry/function_registry.hpp"
#include "integration_test_support.hpp"
#include "simplify_test_support.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Builds an exact polynomial over Q from coefficients listed from the constant term upward, so
// {-1, 0, 0, 1} is x^3 − 1 and {1, 2} is 2x + 1.
RationalPolynomial poly(std::initializer_list<long> ascending) {
    std::vector<mpq_class> c;
    for (long v : ascending) c.emplace_back(v);
    return RationalPolynomial(std::move(c));
}

// Short builders over Expression::pow and Expression::add; where a test needs a shape kept exactly
// as written it uses raw_pow, raw_add and raw_mul instead.
Expression pow(Expression b, Expression e) { return Expression::pow(std::move(b), std::move(e)); }
Expression sum(ExprList terms) { return Expression::add(std::move(terms)); }
Expression x_squared() { return pow(x(), num(2)); }

// ---- Exact polynomials over Q ----

TEST(RationalPolynomial, DivisionGcdAndInverses) {
    // (x^3 − 1) = (x^2 + x + 1)(x − 1); over Q the division by 2x + 1 is exact.
    const RationalDivision d = divide(poly({-1, 0, 0, 1}), poly({1, 2}));
    // The quotient is not compared directly; the identity quotient·divisor + remainder = dividend
    // is checked instead, with both sides computed in exact rational arithmetic.
    EXPECT_EQ(d.quotient * poly({1, 2}) + d.remainder, poly({-1, 0, 0, 1}));
    // By the remainder theorem the remainder is the dividend's value at the root −1/2 of 2x + 1:
    // (−1/2)^3 − 1 = −1/8 − 1 = −9/8.
    EXPECT_EQ(d.remainder, RationalPolynomial::constant(mpq_class(-9, 8)));
    // x^2 − 1 = (x − 1)(x + 1) and x^2 + 2x + 1 = (x + 1)^2 share only x + 1, which comes back
    // monic.
    EXPECT_EQ(gcd(poly({-1, 0, 1}), poly({1, 2, 1})), poly({1, 1}));
    // The constant 2 and 3x share no factor of positive degree, so the gcd is the constant 1
    // rather than 2 or 3.
    EXPECT_EQ(gcd(poly({2}), poly({0, 3})), poly({1}));
    // x·s ≡ 1 modulo x^2 + 1 gives s = −x; a common factor has no inverse.
    EXPECT_EQ(*inverse_modulo(poly({0, 1}), poly({1, 0, 1})), poly({0, -1}));
    // x + 1 divides x^2 − 1, so no inverse exists and the optional comes back empty.
    EXPECT_FALSE(inverse_modulo(poly({1, 1}), poly({-1, 0, 1})));
    // A constant modulus is declined as well.
    EXPECT_FALSE(inverse_modulo(poly({1, 1}), poly({5})));
}

TEST(RationalPolynomial, SquarefreeDecomposition) {
    // 3·x·(x + 1)^2·(x^2 + 1)^3
    const RationalPolynomial p =
        poly({3}) * poly({0, 1}) * power(poly({1, 1}), 2) * power(poly({1, 0, 1}), 3);
    // The expectations show the decomposition ordered by multiplicity: entry 0 holds the factor of
    // multiplicity 1, entry 1 the factor of multiplicity 2, and entry 2 the factor of multiplicity
    // 3. The constant 3 appears in none of them.
    const std::vector<RationalPolynomial> parts = squarefree_decomposition(p);
    // Three entries, because the highest multiplicity in p is 3.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], poly({0, 1}));
    EXPECT_EQ(parts[1], poly({1, 1}));
    EXPECT_EQ(parts[2], poly({1, 0, 1}));
    // to_expression reads ascending coefficients in the given symbol. The zero coefficient of x is
    // dropped, so 2 + 0·x − 3x^2 becomes the sum 2 + (−3)·x^2.
    EXPECT_SAME_TREE(to_expression(poly({2, 0, -3}), x_symbol()),
                     sum({num(2), times(num(-3), x_squared())}));
}

// ---- Rational functions ----

using Powers = std::vector<std::pair<RationalPolynomial, std::uint64_t>>;

// Renders a factored denominator as text so that a whole factorisation can be compared with one
// string. The leading coefficient comes first, then each factor in stored order. Numbers are
// printed as they are, so the root −1 reads "x - -1" and the quadratic x^2 − x + 1/2 reads "x^2 +
// -1x + 1/2".
std::string describe(const FactoredDenominator& f) {
    std::string out = f.leading.get_str();
    for (const DenominatorFactor& factor : f.factors) {
        // A factor is either linear, given by its root and multiplicity, or quadratic, given by b,
        // c and multiplicity.
        if (const auto* l = std::get_if<LinearFactor>(&factor))
            out += " (x - " + l->root.get_str() + ")^" + std::to_string(l->multiplicity);
        else {
            const auto& q = std::get<QuadraticFactor>(factor);
            out += " (x^2 + " + q.b.get_str() + "x + " + q.c.get_str() + ")^" + std::to_string(q.multiplicity);
        }
    }
    return out;
}

TEST(RationalFunctions, FactorsDenominators) {
    // Each case pairs a product of powers with its expected rendering. For example, (2x + 1)^2 =
    // 4(x + 1/2)^2, so the leading coefficient 4 is pulled out and the root −1/2 keeps
    // multiplicity 2. In the last case, x·(x + x^2)^2 = x·x^2·(x + 1)^2, so x collects
    // multiplicity 1 + 2 = 3.
    const std::pair<Powers, std::string> cases[] = {
        {{{poly({1, 2, 1}), 1}}, "1 (x - -1)^2"},
        {{{poly({2, 3, 1}), 1}}, "1 (x - -2)^1 (x - -1)^1"},
        {{{poly({0, 1}), 1}, {poly({1, 0, 1}), 3}}, "1 (x - 0)^1 (x^2 + 0x + 1)^3"},
        {{{poly({1, 2}), 2}}, "4 (x - -1/2)^2"},
        // x^4 + 5x^2 + 4 = (x^2 + 1)(x^2 + 4); 4x^4 + 1 = (2x^2 + 2x + 1)(2x^2 − 2x + 1).
        {{{poly({4, 0, 5, 0, 1}), 1}}, "1 (x^2 + 0x + 1)^1 (x^2 + 0x + 4)^1"},
        {{{poly({1, 0, 0, 0, 4}), 1}}, "4 (x^2 + 1x + 1/2)^1 (x^2 + -1x + 1/2)^1"},
        // Shared factors of separate powers merge.
        {{{poly({0, 1}), 1}, {poly({0, 1, 1}), 2}}, "1 (x - 0)^3 (x - -1)^2"},
    };
    for (const auto& [powers, expected] : cases) {
        std::optional<FactoredDenominator> f = factor_denominator(powers);
        // ASSERT ends the test at the first case that fails to factor; the expected text names
        // that case.
        ASSERT_TRUE(f) << expected;
        EXPECT_EQ(describe(*f), expected);
    }
    // Irrational real roots, and irreducible factors of degree 3 and 4.
    for (const RationalPolynomial& p : {poly({-2, 0, 1}), poly({2, 0, 0, 1}), poly({1, 0, 0, 0, 1})})
        EXPECT_FALSE(factor_denominator(Powers{{p, 1}}));
}

TEST(RationalFunctions, DeclinesWhatItDoesNotHandle) {
    const Expression x_plus_1 = sum({num(1), x()});
    // Each entry must be refused by integrate_rational_function, for the reason given beside it.
    // The bare c/x and c/x^2 shapes are left to the integral table.
    const Expression declined[] = {
        sum({x_squared(), num(1)}),                                         // a polynomial
        raw_mul({num(3), raw_pow(x(), num(-1))}),                           // c/x: the table's
        raw_mul({num(5), raw_pow(x(), num(-2))}),
        pow(sum({num(-2), x_squared()}), num(-1)),                          // irrational roots
        pow(sum({num(2), pow(x(), num(3))}), num(-1)),                      // an irreducible cubic
        pow(sum({num(1), call("sin", x())}), num(-1)),                      // no polynomial
        raw_mul({x(), raw_pow(x_plus_1, flt(-1.0))}),                       // a Float exponent
        pow(sum({x(), flt(0.5)}), num(-1)),                                 // a Float coefficient
        pow(x_plus_1, num(-1000)),                                          // beyond the degree bound
        pow(sum({sym("y"), x()}), num(-2)),                                 // symbolic linear factor
    };
    for (const Expression& f : declined)
        EXPECT_FALSE(integrate_rational_function(f, x_symbol())) << structural_text(f);
}

TEST(RationalFunctions, ExactResultsDifferentiateBack) {
    // Several cases below mix raw and built shapes on purpose, because the rational-function
    // reader has to accept both.
    const Expression x_plus_1 = sum({num(1), x()});
    const Expression q = sum({num(1), x_squared()});
    // The cases cover a numerator whose degree exceeds the denominator's (so a polynomial part
    // appears), a repeated irreducible quadratic, a power of −3, a symbolic numerator in y, and
    // x^7/((x − 1)^2(x + 2)), which has both repeated and simple linear factors.
    const Expression cases[] = {
        raw_mul({sum({x_squared(), num(1)}), raw_pow(x(), num(-1))}),
        pow(sum({num(1), times(num(2), x()), x_squared()}), num(-1)),
        // 1/2 + x as the parser writes it: 1·2^-1 + x.
        pow(raw_add({raw_mul({num(1), raw_pow(num(2), num(-1))}), x()}), num(-1)),
        raw_mul({num(3), sum({x_squared(), num(1)}), pow(x_plus_1, num(-1))}),
        pow(raw_mul({x(), pow(q, num(3))}), num(-1)),
        raw_mul({sum({x(), sym("y")}), pow(q, num(-2))}),
        pow(sum({num(1), x(), x_squared()}), num(-3)),
        raw_mul({pow(x(), num(7)), pow(sum({num(-1), x()}), num(-2)), pow(sum({num(2), x()}), num(-1))}),
    };
    for (const Expression& f : cases) {
        std::optional<Expression> F = integrate_rational_function(f, x_symbol());
        ASSERT_TRUE(F) << structural_text(f);
        // Each answer must be fully closed, with no integral node left inside. The check after it
        // differentiates by difference quotients at positive points.
        EXPECT_FALSE(contains_unevaluated_integral(*F));
        expect_antiderivative(*F, f, kPositivePoints);
    }
}

TEST(RationalFunctions, ShapesOfTheTerms) {
    // 1/(1 + x^2) gives arctan(x) directly, with no scale factor.
    EXPECT_SAME_TREE(*integrate_rational_function(pow(sum({num(1), x_squared()}), num(-1)), x_symbol()),
                     call("arctan", x()));
    // 1/(x + 1)^2 has a repeated linear factor, so its antiderivative −1/(x + 1) has no logarithm.
    EXPECT_SAME_TREE(*integrate_rational_function(pow(sum({num(1), times(num(2), x()), x_squared()}), num(-1)),
                                                  x_symbol()),
                     times(num(-1), pow(sum({num(1), x()}), num(-1))));
    // √(3/4) is rationalised: 1/√(3/4) = (2/3)·3^(1/2).
    const Expression root3 = pow(num(3), rational(1, 2));
    // The expectations imply integrate_quadratic_reciprocal(b, c) integrates 1/(x^2 + bx + c). For
    // b = c = 1, x^2 + x + 1 = (x + 1/2)^2 + 3/4, so s = √(3/4) and the result is (1/s)·arctan((x
    // + 1/2)/s). Here 1/s = (2/3)√3, and (1/s)·(1/2) = (1/3)√3.
    const Expression scale = times(rational(2, 3), root3);
    EXPECT_SAME_TREE(*integrate_quadratic_reciprocal(num(1), num(1), x_symbol()),
                     times(scale, call("arctan", sum({times(scale, x()), times(rational(1, 3), root3)}))));
    // b^2 − 4c = 8 > 0 gives real roots, so the arctan form does not apply and the call declines.
    EXPECT_FALSE(integrate_quadratic_reciprocal(num(0), num(-2), x_symbol()));
    // b^2 − 4c = 4 − 4 = 0: the quadratic is a square, and the call declines.
    EXPECT_FALSE(integrate_quadratic_reciprocal(num(2), num(1), x_symbol()));
    // Float coefficients are declined even where the value would give real roots.
    EXPECT_FALSE(integrate_quadratic_reciprocal(flt(0.0), flt(-1.0), x_symbol()));
    // With b = π, b^2 − 4c = π^2 − 4 > 0, so the call declines.
    EXPECT_FALSE(integrate_quadratic_reciprocal(constant(MathConstant::Pi), num(1), x_symbol()));
    // With b = 0 and c = π, the discriminant −4π is negative, so the symbolic constant is
    // accepted.
    EXPECT_TRUE(integrate_quadratic_reciprocal(num(0), constant(MathConstant::Pi), x_symbol()));
    // y^2 + 4 ≥ 0: real roots whatever y is.
    EXPECT_FALSE(integrate_quadratic_reciprocal(sym("y"), num(-1), x_symbol()));
    // Symbolic coefficients: s = √y.
    EXPECT_SAME_TREE(*integrate_quadratic_reciprocal(num(0), sym("y"), x_symbol()),
                     times(pow(Expression::sqrt(sym("y")), num(-1)),
                           call("arctan", times(pow(Expression::sqrt(sym("y")), num(-1)), x()))));
    // Term by term, ∫(1 + 3x^2) = x + x^3; the 3 cancels against the division by 3.
    EXPECT_SAME_TREE(integrate_polynomial(poly({1, 0, 3}), x_symbol()), sum({x(), pow(x(), num(3))}));
}

// ---- Integration by parts ----

TEST(ByParts, AnswersAndDeclines) {
    const Expression exp_x = call("exp", x());
    // With u = x and dv = exp(x) dx: u·v − ∫v du = x·e^x − e^x.
    EXPECT_SAME_TREE(*integrate_by_parts(x(), exp_x, x_symbol(), 1),
                     sum({times(x(), exp_x), times(num(-1), exp_x)}));
    // The same pair is declined at depth 3, while the loop below still succeeds at depth 2, so the
    // last argument bounds how deep the method may recurse.
    EXPECT_FALSE(integrate_by_parts(x(), exp_x, x_symbol(), 3));
    // Neither sin nor exp is an admitted u.
    EXPECT_FALSE(integrate_by_parts(call("sin", x()), exp_x, x_symbol(), 1));
    // Swapping the roles does not help: exp is not an admitted u either.
    EXPECT_FALSE(integrate_by_parts(exp_x, call("sin", x()), x_symbol(), 1));
    // v unevaluated: ∫ exp(x^2) has no antiderivative here.
    EXPECT_FALSE(integrate_by_parts(x(), call("exp", x_squared()), x_symbol(), 1));
    // u = x^n is integrated by parts n times over, at depth 2 too.
    for (std::int64_t n : {2, 5}) {
        // For n = 2 and n = 5, x^n·cos(x) needs n rounds of parts, each one lowering the power by
        // one. Only the derivative of the result is checked, not its shape.
        const Expression u = pow(x(), num(n));
        std::optional<Expression> F = integrate_by_parts(u, call("cos", x()), x_symbol(), 2);
        ASSERT_TRUE(F) << n;
        expect_antiderivative(*F, times(u, call("cos", x())), kPositivePoints);
    }
}

// ---- Substitution ----

TEST(Substitution, CandidatesAndHelpers) {
    ExprList candidates;
    const Expression x_cubed = pow(x(), num(3));
    // Candidates are collected from the whole tree of x^2 + sin(x^3); the first one recorded must
    // be x^3.
    collect_substitution_candidates(sum({x_squared(), call("sin", x_cubed)}), x_symbol(), candidates);
    ASSERT_EQ(candidates.size(), 2u);  // the argument, twice
    EXPECT_SAME_TREE(candidates[0], x_cubed);
    candidates.clear();
    // A product of x and a constant y offers no candidate, and substitution then gives no answer.
    collect_substitution_candidates(times(x(), sym("y")), x_symbol(), candidates);
    EXPECT_TRUE(candidates.empty());
    EXPECT_FALSE(integrate_by_substitution(times(x(), sym("y")), x_symbol(), 0));

    // contains_subterm matches structurally, finding x^2 inside the call.
    EXPECT_TRUE(contains_subterm(call("cos", x_squared()), x_squared()));
    // replace_subterm rewrites every structural match, here the x^2 inside the sum inside cos.
    EXPECT_SAME_TREE(replace_subterm(call("cos", sum({num(1), x_squared()})), x_squared(), sym("u")),
                     call("cos", sum({num(1), sym("u")})));

    // constant_ratio(a, b) is expected to return a/b as an exact number when it is free of x. For
    // example, 6x/(4x) = 3/2 and x/(4x) = 1/4. The last pair has a numerator beyond 64 bits, and
    // the quotient still comes back as an exact integer.
    const std::pair<Expression, Expression> ratios[] = {
        {times(num(3), x()), num(3)}, {times(num(6), x()), rational(3, 2)}, {num(6), rational(3, 2)},
        {x(), rational(1, 4)},        {big("36893488147419103232"), big("9223372036854775808")}};
    const Expression denominators[] = {x(), times(num(4), x()), num(4), times(num(4), x()), num(4)};
    // ratios[i] is divided by denominators[i]; the two arrays are paired by index.
    for (std::size_t i = 0; i < std::size(ratios); ++i)
        EXPECT_SAME_TREE(*constant_ratio(ratios[i].first, denominators[i]), ratios[i].second);
    EXPECT_FALSE(constant_ratio(call("sin", x()), call("cos", x())));
    // A zero divisor gives no ratio.
    EXPECT_FALSE(constant_ratio(x(), num(0)));
    // x·y divided by x is declined, so a symbolic quotient such as y does not come back from this
    // call.
    EXPECT_FALSE(constant_ratio(times(x(), sym("y")), x()));

    // "u" is returned when it does not occur in the expression.
    EXPECT_EQ(fresh_substitution_symbol(x()).text(), "u");
    // "u" and "u1" are both taken, so the next free name "u2" is chosen.
    EXPECT_EQ(fresh_substitution_symbol(sum({sym("u"), sym("u1"), x()})).text(), "u2");
}

TEST(Substitution, ExactFactorsAndTheDepthBound) {
    // ∫ 3x·cos(x^2) = (3/2)·sin(x^2), the ratio kept exact.
    const Expression f = Expression::mul({num(3), x(), call("cos", x_squared())});
    // With u = x^2 and du = 2x dx, the ratio 3x/(2x) = 3/2 is kept as an exact rational, and
    // ∫cos(u) = sin(u).
    EXPECT_SAME_TREE(*integrate_by_substitution(f, x_symbol(), 0), times(rational(3, 2), call("sin", x_squared())));
    // A Float ratio stays the Float it is, also near a whole number or 1/n.
    const Expression g = Expression::mul({flt(0.25), x(), call("cos", x_squared())});
    // The Float ratio is 0.25/2 = 0.125, and it is kept as a Float.
    EXPECT_SAME_TREE(*integrate_by_substitution(g, x_symbol(), 0), times(flt(0.125), call("sin", x_squared())));
    // At depth 8 the inner integrals run at depth 10 and come back unevaluated.
    const Expression e = call("exp", sum({num(1), times(num(3), x())}));
    // Chain.DepthBound shows integrate returning unevaluated at depth 10, so the whole
    // substitution declines here.
    EXPECT_FALSE(integrate_by_substitution(e, x_symbol(), 8));
    // One level shallower, the inner integral runs at depth 9 and succeeds. With u = 1 + 3x and du
    // = 3 dx, the result is (1/3)·exp(1 + 3x).
    EXPECT_SAME_TREE(*integrate_by_substitution(e, x_symbol(), 7), times(rational(1, 3), e));
    // The rewritten integrand x·exp(u) still holds x: no candidate fits.
    EXPECT_FALSE(integrate_by_substitution(times(x(), e), x_symbol(), 0));
}

// ---- The Risch step ----

TEST(Risch, DifferentialEquationSolver) {
    const Symbol& v = x_symbol();
    const Expression three_x = times(num(3), x());
    // Runs the solver and expects the Solved alternative. On failure it records the failed
    // expectation and returns 0, so the comparison that follows still runs and reports a mismatch
    // instead of reading an empty variant.
    const auto solved = [&](const Expression& f) {
        RdeResult r = solve_risch_differential_equation(f, v);
        const auto* s = std::get_if<RdeResult::Solved>(&r.value);
        EXPECT_TRUE(s) << structural_text(f);
        return s ? s->antiderivative : num(0);
    };
    // exp(3x) solves to exp(3x)/3, written as a division node.
    EXPECT_SAME_TREE(solved(call("exp", three_x)), Expression::div(call("exp", three_x), num(3)));
    const Expression two_xy = Expression::mul({num(2), x(), sym("y")});
    // A symbolic multiple is divided out the same way: exp(2xy)/(2y).
    EXPECT_SAME_TREE(solved(call("exp", two_xy)),
                     Expression::div(call("exp", two_xy), times(num(2), sym("y"))));
    // The solver gives ln(x) without the absolute value the table uses for 1/x.
    EXPECT_SAME_TREE(solved(pow(x(), num(-1))), call("ln", x()));
    // 1/(1 + 2x) gives ln(2x + 1)/2. The argument of ln comes back with the x term first, whatever
    // order the input had.
    EXPECT_SAME_TREE(solved(pow(sum({num(1), times(num(2), x())}), num(-1))),
                     Expression::div(call("ln", sum({times(num(2), x()), num(1)})), num(2)));
    EXPECT_SAME_TREE(solved(pow(sum({num(3), times(num(2), x())}), num(-1))),
                     Expression::div(call("ln", sum({times(num(2), x()), num(3)})), num(2)));
    const Expression q = sum({num(1), x_squared()});
    // 2x/(1 + x^2) is q'/q, so the answer is ln(q) with no scale.
    EXPECT_SAME_TREE(solved(raw_mul({times(num(2), x()), pow(q, num(-1))})), call("ln", q));
    const Expression x_exp = times(sum({x(), num(-1)}), call("exp", x()));
    // x·e^x integrates to (x − 1)·e^x; the next line checks that the factor order does not matter.
    EXPECT_SAME_TREE(solved(raw_mul({x(), call("exp", x())})), x_exp);
    EXPECT_SAME_TREE(solved(raw_mul({call("exp", x()), x()})), x_exp);

    // Every integrand in this list must be proved NonElementary, not merely left unsolved:
    // exp(±x^2), e^x/x, sin(x)/x, 1/ln(x) and 1/log(x).
    for (const Expression& f : {call("exp", x_squared()), call("exp", times(num(-1), x_squared())),
                                raw_mul({call("exp", x()), pow(x(), num(-1))}),
                                raw_mul({call("sin", x()), pow(x(), num(-1))}), pow(call("ln", x()), num(-1)),
                                pow(call("log", x()), num(-1))})
        EXPECT_TRUE(std::holds_alternative<RdeResult::NonElementary>(solve_risch_differential_equation(f, v).value))
            << structural_text(f);
    // exp(1 + x) comes back Unsolved, which is a third outcome distinct from both Solved and
    // NonElementary.
    EXPECT_TRUE(std::holds_alternative<RdeResult::Unsolved>(
        solve_risch_differential_equation(call("exp", sum({num(1), x()})), v).value));
}

TEST(Risch, RationalPathAndDeclines) {
    const Symbol& v = x_symbol();
    const Expression q = sum({num(1), x_squared()});
    // (1 + x^2)/x = x + 1/x, which gives x^2/2 + ln|x|.
    EXPECT_SAME_TREE(*risch_integrate(raw_mul({q, pow(x(), num(-1))}), v),
                     sum({times(rational(1, 2), x_squared()), call("ln", call("abs", x()))}));
    // 3(x^2 + 1)/(x + 1): the remainder 6/(x + 1) is left as an integral node.
    std::optional<Expression> leftover =
        risch_integrate(raw_mul({num(3), q, pow(sum({num(1), x()}), num(-1))}), v);
    ASSERT_TRUE(leftover);
    EXPECT_TRUE(contains_unevaluated_integral(*leftover));
    // A repeated factor: (2x + 3)/(x + 1)^3 gets no logarithm (it has none).
    std::optional<Expression> repeated =
        risch_integrate(raw_mul({sum({num(3), times(num(2), x())}), pow(sum({num(1), x()}), num(-3))}), v);
    // With a repeated factor, the whole result is a single unevaluated integral, not a partly
    // closed sum.
    ASSERT_TRUE(repeated);
    EXPECT_TRUE(is_unevaluated_integral(*repeated));
    // No negative power: the basic rules answer instead.
    EXPECT_FALSE(risch_integrate(call("gamma", x()), v));
    EXPECT_FALSE(risch_integrate(sum({x_squared(), num(1)}), v));
    // Zero integrates to zero here, with no constant times x.
    EXPECT_SAME_TREE(*risch_integrate(num(0), v), num(0));
    StrategyContext context;
    // The context records which strategies have already run. Once Risch is marked,
    // try_risch_integration declines even 1/x, which the solver above handles.
    context.mark_attempted(IntegrationStrategy::Risch);
    EXPECT_FALSE(try_risch_integration(context, pow(x(), num(-1)), v));
    EXPECT_TRUE(is_free_of_transcendentals(sum({call("gamma", call("sin", x())), pow(x(), num(-2))})));
    // A fractional power of x is not counted free of transcendentals, in contrast with the
    // negative integer power on the line before.
    EXPECT_FALSE(is_free_of_transcendentals(pow(x(), rational(1, 2))));
}

// ---- Through the chain ----

TEST(SearchStrategies, DeepInputStopsAtTheGuardOrAnswers) {
    // Nested 1/(… + 1) trees at depth 100 and at depth 100000. Either integrate returns an
    // unevaluated or finished result, or it throws DepthLimitExceeded. The throw is accepted only
    // for the deep tree.
    for (int depth : {100, 100000}) {
        Expression deep = x();
        for (int i = 0; i < depth; ++i) deep = raw_pow(raw_add({deep, num(1)}), num(-1));
        // Both the plain tree and exp of it are tried, so the guard is exercised through a call as
        // well.
        for (const Expression& f : {deep, call("exp", deep)}) {
            try {
                EXPECT_TRUE(is_unevaluated_or_finished(integrate(f, x_symbol()), f)) << depth;
            } catch (const DepthLimitExceeded&) {
                EXPECT_GT(depth, 100) << "a shallow tree is integrated";
            }
        }
    }
}

}  // namespace
}  // namespace zentrope
