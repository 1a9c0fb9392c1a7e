// Expand, factor and collect on what Python cannot build: noncommuting
// symbols, unsimplified trees, and the one-pass product of monomial sums
// against term-by-term distribution.
#include <gtest/gtest.h>

#include <random>

#include "algebra/collect/collect.hpp"
#include "algebra/expand.hpp"
#include "algebra/factor/factor.hpp"
#include "algebra/monomial_product.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/canonical.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

Expression sum(std::initializer_list<Expression> terms) { return simplify_addition(ExprList(terms)); }
Expression product(std::initializer_list<Expression> factors) { return simplify_multiplication(ExprList(factors)); }
Expression power(Expression base, long k) { return simplify_power(base, num(k)); }

#define EXPECT_SAME(actual, expected) EXPECT_EQ(structural_text(actual), structural_text(expected))

TEST(Expand, NoncommutingSquareKeepsBothCrossTerms) {
    Expression a = matrix_symbol("A"), b = matrix_symbol("B");
    // A^2 expands to the product A·A, which the simplifier keeps as it is.
    EXPECT_SAME(expand(raw_pow(raw_add({a, b}), num(2))),
                sum({product({a, a}), product({a, b}), product({b, a}), product({b, b})}));
    // The left operand's factors stay on the left.
    EXPECT_SAME(expand(raw_mul({raw_add({a, b}), matrix_symbol("C")})),
                sum({product({a, matrix_symbol("C")}), product({b, matrix_symbol("C")})}));
}

TEST(Expand, CallsKeepTheirNameAndAreNotSimplified) {
    Expression call = fn("sin", {raw_pow(raw_add({x(), num(1)}), num(2))});
    EXPECT_SAME(expand(call), fn("sin", {sum({power(x(), 2), product({num(2), x()}), num(1)})}));
    EXPECT_SAME(expand(fn("sin", {num(0)})), fn("sin", {num(0)}));  // not evaluated to 0
}

// What distribution term by term gives: the canonical sum of every product.
Expression distributed(const Expression& a, const Expression& b) {
    ExprList products;
    for (const Expression& s : a.is_add() ? a.operands() : ExprList{a})
        for (const Expression& t : b.is_add() ? b.operands() : ExprList{b}) products.push_back(product({s, t}));
    return simplify_addition(products);
}

// The one-pass product when both are monomial sums, else nothing.
std::optional<Expression> fast_product(const Expression& a, const Expression& b, std::size_t max_terms = 1000) {
    MonomialProductResult result = monomial_sum_product(a, b, max_terms);
    if (const Expression* product = std::get_if<Expression>(&result)) return *product;
    return std::nullopt;
}

struct ProductCase {
    const char* label;
    Expression a, b;
};

class MonomialSumProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(MonomialSumProduct, EqualsTermByTermDistribution) {
    const ProductCase& c = GetParam();
    std::optional<Expression> fast = fast_product(c.a, c.b);
    ASSERT_TRUE(fast.has_value());
    EXPECT_SAME(*fast, distributed(c.a, c.b));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonomialSumProduct,
    ::testing::Values(
        ProductCase{"binomials", sum({x(), num(1)}), sum({x(), num(-1)})},
        ProductCase{"cancelling_to_zero", sum({x(), y()}), num(0)},
        ProductCase{"rational_and_big_coefficients", sum({product({ratio(1, 2), x()}), big("123456789012345678901")}),
                    sum({product({ratio(-2, 3), y()}), power(x(), 3)})},
        // y keeps the coefficient 1 although the sum's content is 1/2
        ProductCase{"unit_coefficient_beside_halves", sum({product({ratio(1, 2), x()}), y()}), sum({x(), num(1)})},
        ProductCase{"negative_powers_cancel", sum({power(x(), -1), y()}), sum({x(), power(y(), -2)})},
        ProductCase{"unsimplified_repeated_symbols", raw_add({raw_mul({x(), x(), num(2)}), y()}),
                    raw_add({raw_mul({num(3), y(), x()}), num(4)})},
        ProductCase{"many_symbols", sum({x(), y(), sym("z"), num(1)}), sum({product({x(), y()}), sym("z"), num(-1)})},
        // terms of five and six powers beside terms of one and two
        ProductCase{"long_monomials", sum({x(), product({num(3), y()}), num(1)}),
                    sum({product({num(2), sym("z"), sym("w"), sym("v"), power(sym("u"), 2)}), product({x(), y()}),
                         power(y(), 4)})}),
    [](const auto& info) { return std::string(info.param.label); });

// Random sums of monomials in three symbols: the term order of the result,
// not only its value, must be the one distribution gives.
TEST(MonomialSumProduct, EqualsDistributionOnRandomSums) {
    std::mt19937 random(17);
    auto random_sum = [&] {
        ExprList terms;
        for (int i = 0; i < 8; ++i) {
            std::uniform_int_distribution<int> exponent(0, 3), coefficient(-5, 5);
            terms.push_back(product({num(coefficient(random)), power(x(), exponent(random)), power(y(), exponent(random)),
                                     power(sym("z"), exponent(random))}));
        }
        return simplify_addition(terms);
    };
    for (int round = 0; round < 20; ++round) {
        Expression a = random_sum(), b = random_sum();
        EXPECT_SAME(*fast_product(a, b), distributed(a, b));
    }
}

// Powers of random sums with rational coefficients and negative powers:
// the sum repeated distribution gives, and a fixed point of the full
// simplifier although it was built without one.
TEST(MonomialSumProduct, PowersEqualRepeatedDistribution) {
    std::mt19937 random(29);
    std::uniform_int_distribution<int> exponent(-2, 3), numerator(-5, 5), denominator(1, 3);
    for (int round = 0; round < 24; ++round) {
        ExprList terms;
        for (int i = 0; i < 2 + round % 3; ++i)
            terms.push_back(product({ratio(numerator(random), denominator(random)), power(x(), exponent(random)),
                                     power(y(), exponent(random)), power(sym("z"), exponent(random))}));
        const Expression base = simplify_addition(terms);
        if (!base.is_add()) continue;
        const int n = 2 + round % 5;
        Expression expected = base;
        for (int k = 1; k < n; ++k) expected = distributed(expected, base);
        MonomialProductResult result = monomial_sum_power(base, n, 100000);
        ASSERT_TRUE(std::holds_alternative<Expression>(result)) << round;
        const Expression& power_sum = std::get<Expression>(result);
        EXPECT_SAME(power_sum, expected);
        detail::FullSimplificationScope full;
        EXPECT_SAME(power_sum.simplify(), power_sum);
    }
}

// The terms of an expanded sum are built in the nested form the sum keeps,
// c·(x^i·y^j·…), without their flat product c·x^i·y^j·…: simplifying a term
// (as adding sums with like terms does) gives what the full simplifier does,
// and taking the sum apart and adding it up again gives the same sum.
TEST(Expand, TermsOfAnExpansionSimplifyAsTheFullSimplifierDoes) {
    const Expression base = sum({x(), product({num(2), y()}), product({ratio(-3, 2), sym("z")}), num(1)});
    MonomialProductResult result = monomial_sum_power(base, 5, 100000);
    ASSERT_TRUE(std::holds_alternative<Expression>(result));
    const Expression& expanded = std::get<Expression>(result);
    ExprList values;
    for (const Expression& term : expanded.operands()) {
        values.push_back(term.simplify());
        detail::FullSimplificationScope full;
        EXPECT_SAME(values.back(), term.simplify());
    }
    EXPECT_SAME(simplify_addition(values), expanded);
    EXPECT_SAME(simplify_addition({expanded, product({num(-1), expanded})}), num(0));
}

// An expanded sum is returned as it is: the same sum as expanding every
// term and adding them up again (long products, rational coefficients,
// negative powers and powers above the expanded ones included).
TEST(Expand, ExpandedSumsComeBackAsTheyAre) {
    std::mt19937 random(41);
    std::uniform_int_distribution<int> exponent(-2, 12), numerator(-5, 5), denominator(1, 3);
    for (int round = 0; round < 20; ++round) {
        ExprList terms;
        for (int i = 0; i < 6; ++i)
            terms.push_back(product({ratio(numerator(random), denominator(random)), power(x(), exponent(random)),
                                     power(y(), exponent(random)), power(sym("z"), exponent(random))}));
        const Expression s = simplify_addition(terms);
        ExprList expanded_terms;
        for (const Expression& t : s.is_add() ? s.operands() : ExprList{s}) expanded_terms.push_back(expand(t));
        EXPECT_SAME(expand(s), simplify_addition(expanded_terms));
    }
}

TEST(MonomialSumProduct, PowersRefuseWhereRepeatedProductsWould) {
    const Expression a = sum({x(), y(), num(1)});
    EXPECT_TRUE(std::holds_alternative<TooManyTerms>(monomial_sum_power(a, 3, 9)));  // 10 terms
    EXPECT_TRUE(std::holds_alternative<Expression>(monomial_sum_power(a, 3, 10)));
    EXPECT_TRUE(std::holds_alternative<NotMonomialSums>(monomial_sum_power(sum({x(), flt(0.5)}), 3, 10)));
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    EXPECT_TRUE(std::holds_alternative<NotMonomialSums>(monomial_sum_power(sum({power(x(), top / 2), y()}), 3, 10)));
}

TEST(MonomialSumProduct, DeclinesWhatItCannotCombineExactly) {
    EXPECT_FALSE(fast_product(sum({x(), flt(0.5)}), sum({x(), num(1)})));  // float order matters
    EXPECT_FALSE(fast_product(sum({x(), matrix_symbol("A")}), sum({x(), num(1)})));
    EXPECT_FALSE(fast_product(sum({x(), fn("sin", {x()})}), sum({x(), num(1)})));
    EXPECT_FALSE(fast_product(sum({x(), raw_pow(y(), ratio(1, 2))}), sum({x(), num(1)})));
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(fast_product(sum({power(x(), top), y()}), sum({x(), num(1)})));  // x^(2^63)
}

// Polynomial terms hold one exponent per variable: a product of sums in
// hundreds of symbols is left to term-by-term distribution, whose memory
// grows with the terms only.
TEST(MonomialSumProduct, LeavesProductsInManySymbolsToDistribution) {
    ExprList p, q;
    for (int k = 0; k < 300; ++k) {
        p.push_back(sym("p" + std::to_string(k)));
        q.push_back(sym("q" + std::to_string(k)));
    }
    const Expression a = simplify_addition(p), b = simplify_addition(q);
    EXPECT_TRUE(std::holds_alternative<NotMonomialSums>(monomial_sum_product(a, b, 1 << 18)));
    EXPECT_TRUE(fast_product(a, sum({x(), num(1)})));  // 600 products in 302 symbols
}

TEST(Expand, ProductsTooLargeToHoldStayProducts) {
    Expression a = sum({x(), y(), num(1)});
    EXPECT_TRUE(std::holds_alternative<TooManyTerms>(monomial_sum_product(a, a, 5)));  // 6 terms
    EXPECT_TRUE(fast_product(a, a, 6));
    // 600 × 600 products of calls: too many to distribute, the value is kept.
    ExprList f, g;
    for (int k = 0; k < 600; ++k) {
        f.push_back(fn("f", {num(k)}));
        g.push_back(fn("g", {num(k)}));
    }
    Expression big_f = simplify_addition(f), big_g = simplify_addition(g);
    EXPECT_SAME(distribute_product(big_f, big_g), product({big_f, big_g}));
    EXPECT_SAME(expand(raw_mul({big_f, big_g, sum({x(), num(1)})})), product({big_f, big_g, sum({x(), num(1)})}));
}

struct FactorCase {
    const char* label;
    Expression input, expected;
};

class Factor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(Factor, PullsOutTheCommonFactor) { EXPECT_SAME(factor(GetParam().input), GetParam().expected); }

Expression A() { return matrix_symbol("A"); }
Expression B() { return matrix_symbol("B"); }
Expression C() { return matrix_symbol("C"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Factor,
    ::testing::Values(
        FactorCase{"noncommuting_left", raw_add({raw_mul({A(), B()}), raw_mul({A(), C()})}),
                   product({A(), sum({B(), C()})})},
        FactorCase{"noncommuting_right", raw_add({raw_mul({B(), A()}), raw_mul({C(), A()})}),
                   product({sum({B(), C()}), A()})},
        FactorCase{"noncommuting_other_sides", raw_add({raw_mul({A(), B()}), raw_mul({C(), A()})}),
                   sum({product({A(), B()}), product({C(), A()})})},
        FactorCase{"noncommuting_term_equal_to_the_factor", raw_add({A(), raw_mul({A(), B()})}),
                   product({A(), sum({num(1), B()})})},
        // The integer gcd reaches a factor that rule-by-rule removal misses.
        FactorCase{"integer_inside_unsimplified_product", raw_add({raw_mul({num(2), x(), num(3)}), raw_mul({num(4), y()})}),
                   product({num(2), sum({product({num(3), x()}), product({num(2), y()})})})},
        FactorCase{"gcd_of_the_most_negative_integers",
                   raw_add({raw_mul({num(std::numeric_limits<std::int64_t>::min()), x()}),
                            raw_mul({num(std::numeric_limits<std::int64_t>::min()), y()})}),
                   product({num(std::numeric_limits<std::int64_t>::min()), sum({x(), y()})})},
        FactorCase{"single_term_is_only_simplified", raw_add({raw_mul({num(2), num(3), x()})}), product({num(6), x()})},
        FactorCase{"empty_sum", raw_add({}), num(0)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Factor, ExactQuotient) {
    using factoring::exact_quotient;
    EXPECT_SAME(*exact_quotient(power(x(), 2), x()), x());
    EXPECT_SAME(*exact_quotient(product({num(4), y()}), num(2)), product({num(2), y()}));
    EXPECT_SAME(*exact_quotient(power(x(), -3), power(x(), -1)), power(x(), -2));
    EXPECT_SAME(*exact_quotient(product({ratio(3, 4), x()}), num(3)), product({ratio(1, 4), x()}));
    EXPECT_SAME(*exact_quotient(product({num(6), x(), power(y(), 2)}), product({num(3), x(), y()})),
                product({num(2), y()}));
    EXPECT_FALSE(exact_quotient(x(), power(x(), 2)));  // no negative powers
    EXPECT_FALSE(exact_quotient(num(3), num(2)));      // no new denominators
    EXPECT_FALSE(exact_quotient(product({ratio(1, 2), x()}), num(2)));
    EXPECT_FALSE(exact_quotient(product({raw_pow(x(), ratio(1, 2)), y()}), x()));
    EXPECT_FALSE(exact_quotient(power(x(), 2), power(x(), -1)));  // opposite sides of zero
    EXPECT_FALSE(exact_quotient(x(), num(0)));
}

struct CollectCase {
    const char* label;
    Expression input, expected;
};

class Collect : public ::testing::TestWithParam<CollectCase> {};

TEST_P(Collect, GathersPowersOfX) { EXPECT_SAME(collect(GetParam().input, Symbol::new_("x")), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Collect,
    ::testing::Values(
        CollectCase{"unsimplified_like_powers",
                    raw_add({raw_mul({num(3), power(x(), 2)}), raw_mul({num(2), power(x(), 2)}), x(), num(5), num(-5)}),
                    sum({x(), product({num(5), power(x(), 2)})})},
        CollectCase{"cancelling_to_integer_zero", raw_add({power(x(), 2), raw_mul({num(-1), power(x(), 2)})}), num(0)},
        CollectCase{"constants_beyond_64_bits",
                    raw_add({num(std::numeric_limits<std::int64_t>::max()), num(std::numeric_limits<std::int64_t>::max()), x()}),
                    sum({big("18446744073709551614"), x()})},
        CollectCase{"several_powers_in_one_product_add_up", raw_add({raw_mul({x(), power(x(), 2)}), power(x(), 3)}),
                    product({num(2), power(x(), 3)})},
        CollectCase{"symbolic_exponents_group", raw_add({raw_mul({num(2), raw_pow(x(), y())}), raw_mul({num(3), raw_pow(x(), y())})}),
                    product({num(5), raw_pow(x(), y())})},
        CollectCase{"other_symbol_types_are_other_symbols", raw_add({typed("x", SymbolType::Matrix), x(), x()}),
                    sum({typed("x", SymbolType::Matrix), product({num(2), x()})})},
        CollectCase{"a_product_stays", raw_mul({num(2), x()}), raw_mul({num(2), x()})}),
    [](const auto& info) { return std::string(info.param.label); });

// A call nested 100000 deep: the walks stop at the stack guard instead of
// overflowing (or finish, if they never recurse that far).
TEST(DeepTrees, ExpandAndFactorStopAtTheGuard) {
    Expression e = x();
    for (int i = 0; i < 100000; ++i) e = fn("f", {std::move(e)});
    EXPECT_THROW(expand(e), DepthLimitExceeded);
    EXPECT_THROW(factor(e), DepthLimitExceeded);
    EXPECT_SAME(collect(e, Symbol::new_("x")), e);
}

}  // namespace
}  // namespace zentrope
