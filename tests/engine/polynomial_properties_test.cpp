// Degree, leading coefficient and variable occurrence read off the tree, and
// the per-thread degree cache.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/guard/depth_guard.hpp"
#include "core/polynomial/cache.hpp"
#include "core/polynomial/properties.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// The variable every lookup below passes. The expressions x() builds count as this symbol, so x^3
// has degree 3 against it. matrix_symbol("x"), with the same name but another type, does not
// count.
const Symbol X = Symbol::new_("x");
// A call on x. The degree and leading-term readers give no degree for it, and contains_variable
// does not look into its arguments.
Expression sin_x() { return fn("sin", {x()}); }

// One row of the degree table. label names the instantiated test, and degree is the expected
// result, with nullopt where the tree has no polynomial degree in X.
struct DegreeCase {
    const char* label;
    Expression input;
    std::optional<std::int64_t> degree;
};

class PolynomialDegree : public ::testing::TestWithParam<DegreeCase> {};

// The row's expected value must match exactly, nullopt included.
TEST_P(PolynomialDegree, ReadsTheTree) { EXPECT_EQ(polynomial_degree(GetParam().input, X), GetParam().degree); }

// The rows read the raw, unsimplified tree. A product adds its factors' degrees, so x·x^-1 gives 0
// with nothing cancelled. A sum takes the largest degree among its terms that have one and skips
// calls and constants, yet an empty sum has none. A power multiplies, so (x+1)^3 gives 3. The last
// row adds in 64 bits: INT64_MAX + INT64_MAX is 2^64 − 2, and the two single x's bring it to 2^64,
// which wraps to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PolynomialDegree,
    ::testing::Values(
        DegreeCase{"number", num(7), 0}, DegreeCase{"zero", num(0), 0}, DegreeCase{"variable", x(), 1},
        DegreeCase{"other_symbol", y(), 0}, DegreeCase{"same_name_other_type", matrix_symbol("x"), 0},
        DegreeCase{"product_and_sum", raw_add({raw_mul({num(3), raw_pow(x(), num(2)), y()}), x()}), 2},
        DegreeCase{"negative_power", raw_pow(x(), num(-1)), -1},
        DegreeCase{"unsimplified_cancelling_product", raw_mul({x(), raw_pow(x(), num(-1))}), 0},
        DegreeCase{"empty_sum", raw_add({}), std::nullopt}, DegreeCase{"empty_product", raw_mul({}), 0},
        DegreeCase{"call", sin_x(), std::nullopt}, DegreeCase{"call_times_x", raw_mul({sin_x(), x()}), std::nullopt},
        DegreeCase{"terms_without_degree_are_skipped", raw_add({sin_x(), raw_pow(x(), num(3))}), 3},
        DegreeCase{"constant", constant(MathConstant::Pi), std::nullopt},
        DegreeCase{"constant_term_skipped", raw_add({x(), constant(MathConstant::Pi)}), 1},
        DegreeCase{"power_of_sum", raw_pow(raw_add({x(), num(1)}), num(3)), 3},
        DegreeCase{"other_symbol_power", raw_pow(y(), num(5)), 0},
        DegreeCase{"symbolic_exponent", raw_pow(num(2), x()), std::nullopt},
        DegreeCase{"rational_exponent", raw_pow(x(), ratio(1, 2)), std::nullopt},
        DegreeCase{"wraps_beyond_64_bits",
                   raw_mul({raw_pow(x(), num(INT64_MAX)), raw_pow(x(), num(INT64_MAX)), x(), x()}), 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Each row pairs an input with the expected leading coefficient in X, compared as a tree.
class LeadingCoefficient : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(LeadingCoefficient, ReadsTheTree) {
    // The trees must have the same shape, not only the same value.
    EXPECT_SAME_TREE(leading_coefficient(GetParam().input, X), GetParam().expected);
}

// Rows of the coefficient of the highest nonnegative degree. A term without x is its own
// coefficient, so y gives y, and a power of a sum comes back whole. Of equal top degrees the first
// wins, giving 5, not 9. With no term of any degree the result is 0. A nested product is entered
// one level, so 2·(3x) gives 6. A call factor stays in the coefficient.
INSTANTIATE_TEST_SUITE_P(
    Table, LeadingCoefficient,
    ::testing::Values(
        SimplifyCase{"polynomial", Expression::add({Expression::mul({num(3), raw_pow(x(), num(2))}),
                                                    Expression::mul({num(5), x()})}),
                     num(3)},
        SimplifyCase{"number", num(7), num(7)}, SimplifyCase{"other_symbol", y(), y()},
        SimplifyCase{"power_of_variable", raw_pow(x(), num(5)), num(1)},
        SimplifyCase{"power_of_sum_is_its_own", raw_pow(raw_add({x(), num(1)}), num(2)),
                     raw_pow(raw_add({x(), num(1)}), num(2))},
        SimplifyCase{"negative_degrees_never_chosen", raw_add({raw_pow(x(), num(-1)), num(2)}), num(2)},
        SimplifyCase{"no_term_with_a_degree", raw_add({sin_x(), fn("cos", {x()})}), num(0)},
        SimplifyCase{"constant", constant(MathConstant::Pi), num(1)},
        SimplifyCase{"product", raw_mul({num(2), y(), raw_pow(x(), num(3))}),
                     simplify_multiplication({num(2), y()})},
        SimplifyCase{"nested_product_one_level", raw_mul({num(2), raw_mul({num(3), x()})}), num(6)},
        SimplifyCase{"first_of_equal_degree",
                     raw_add({raw_mul({num(5), raw_pow(x(), num(2))}), raw_mul({num(4), raw_pow(x(), num(2))})}),
                     num(5)},
        SimplifyCase{"call_factor_counts_as_free", raw_mul({num(2), sin_x(), x()}),
                     simplify_multiplication({num(2), sin_x()})}),
    case_label);

// contains_variable searches sums, products and powers, exponents included. It does not look into
// call arguments, and it tells symbols apart by type. The sum 200000 levels deep must still get an
// answer rather than a depth failure.
TEST(ContainsVariable, SearchesSumsProductsAndPowersOnly) {
    EXPECT_TRUE(contains_variable(raw_add({raw_pow(x(), num(2)), num(1)}), X));
    EXPECT_TRUE(contains_variable(raw_pow(num(2), x()), X));  // the exponent is searched
    EXPECT_FALSE(contains_variable(sin_x(), X));
    EXPECT_FALSE(contains_variable(y(), X));
    EXPECT_FALSE(contains_variable(matrix_symbol("x"), X));
    Expression deep = x();
    for (int i = 0; i < 200000; ++i) deep = raw_add({std::move(deep), num(1)});
    EXPECT_TRUE(contains_variable(deep, X));
}

// exact_leading_term expands what the plain reading leaves alone: 3·(2x+1)^2 gives degree 2 and
// coefficient 3·2^2 = 12. It returns nothing where top terms might cancel unseen or where a term
// has no degree, such as a call or a constant.
TEST(ExactLeadingTerm, CountsPowersOfSumsAndCancellation) {
    auto two_x_plus_one = raw_add({raw_mul({num(2), x()}), num(1)});
    auto t = exact_leading_term(raw_mul({num(3), raw_pow(two_x_plus_one, num(2))}), X);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->degree, 2);
    EXPECT_SAME_TREE(t->coefficient, num(12));
    // Top terms that are not alike add up: y·x^2 + x^2 leads with (1 + y)·x^2.
    t = exact_leading_term(Expression::add({Expression::mul({y(), raw_pow(x(), num(2))}), raw_pow(x(), num(2))}), X);
    ASSERT_TRUE(t);
    // The coefficients of the two top terms are summed into one sum, 1 + y.
    EXPECT_SAME_TREE(t->coefficient, Expression::add({num(1), y()}));
    // (x + 1)^2 − x^2 unexpanded: the degree 2 read off the tree is wrong.
    EXPECT_FALSE(exact_leading_term(Expression::add({raw_pow(raw_add({x(), num(1)}), num(2)),
                                                     Expression::mul({num(-1), raw_pow(x(), num(2))})}),
                                    X));
    EXPECT_FALSE(exact_leading_term(raw_add({x(), sin_x()}), X));
    EXPECT_FALSE(exact_leading_term(raw_add({x(), constant(MathConstant::Pi)}), X));
}

// Coefficients may be any expression free of x, even a negative or symbolic power of y. x must
// appear only with nonnegative integer exponents and outside calls; a power of a sum in x is
// accepted.
TEST(IsPolynomialInVariable, CoefficientsMayBeAnythingFreeOfIt) {
    EXPECT_TRUE(is_polynomial_in_variable(raw_mul({fn("sin", {y()}), raw_pow(raw_add({x(), num(1)}), num(3))}), X));
    EXPECT_TRUE(is_polynomial_in_variable(raw_pow(y(), num(-1)), X));
    EXPECT_TRUE(is_polynomial_in_variable(raw_pow(num(2), y()), X));
    EXPECT_FALSE(is_polynomial_in_variable(raw_pow(x(), num(-1)), X));
    EXPECT_FALSE(is_polynomial_in_variable(raw_pow(x(), ratio(1, 2)), X));
    EXPECT_FALSE(is_polynomial_in_variable(raw_pow(num(2), x()), X));
    EXPECT_FALSE(is_polynomial_in_variable(raw_add({x(), sin_x()}), X));
}

// A product 200000 levels deep. Both the plain and the cached degree reading must stop with
// DepthLimitExceeded rather than recurse all the way down.
TEST(PolynomialDegree, DeepTreesStopCleanly) {
    Expression deep = x();
    for (int i = 0; i < 200000; ++i) deep = raw_mul({std::move(deep), y()});
    EXPECT_THROW(polynomial_degree(deep, X), DepthLimitExceeded);
    EXPECT_THROW(degree_cached(deep, X), DepthLimitExceeded);
}

// ---- the cache ----

// x^k, a different expression for each k.
Expression power(std::int64_t k) { return raw_pow(x(), num(k)); }

// Entries are keyed by content, not by tree identity, and one entry answers for several variables,
// a same-named symbol of another type included. An expression without a degree is answered but
// never stored, so the size stays at 2.
TEST(PolynomialCache, EqualContentSharesOneEntryAndNoDegreeIsNeverStored) {
    PolynomialCache cache;
    EXPECT_EQ(cache.degree(power(3), X), 3);
    EXPECT_EQ(cache.degree(power(3), X), 3);  // another tree, equal content
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.degree(power(3), Symbol::new_("y")), 0);  // a second variable in the same entry
    EXPECT_EQ(cache.degree(power(3), Symbol::typed("x", SymbolType::Matrix)), 0);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.degree(power(4), X), 4);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.degree(sin_x(), X), std::nullopt);
    EXPECT_FALSE(cache.holds(sin_x()));
    EXPECT_EQ(cache.size(), 2u);
}

// The key must tell an Integer exponent from a Float that shares its 64-bit pattern. If it did
// not, the second lookup would read back the integer's cached degree instead of nullopt.
TEST(PolynomialCache, IntegerAndFloatExponentsWithEqualBitsStayApart) {
    // The Integer 4607182418800017408 and the Float 1.0 share their 64 bits.
    PolynomialCache cache;
    const std::int64_t bits = 4607182418800017408;
    EXPECT_EQ(cache.degree(power(bits), X), bits);
    EXPECT_EQ(cache.degree(raw_pow(x(), flt(1.0)), X), std::nullopt);
}

// Fills the cache to kLimit with x^0 through x^(kLimit−1), then touches x^0, then adds x^-1.
// Adding evicts the least recently used quarter. With x^0 moved to the front, that quarter is x^1
// through x^256, which leaves kLimit − kLimit/4 old entries plus the new one.
TEST(PolynomialCache, EvictsTheLeastRecentlyUsedQuarterWhenFull) {
    PolynomialCache cache;
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(PolynomialCache::kLimit); ++k) cache.degree(power(k), X);
    EXPECT_EQ(cache.size(), PolynomialCache::kLimit);
    cache.degree(power(0), X);  // looked up again: now the most recent
    cache.degree(power(-1), X);  // a new entry: 256 go first
    EXPECT_EQ(cache.size(), PolynomialCache::kLimit - PolynomialCache::kLimit / 4 + 1);
    EXPECT_TRUE(cache.holds(power(0)));
    EXPECT_FALSE(cache.holds(power(1)));
    EXPECT_FALSE(cache.holds(power(256)));
    EXPECT_TRUE(cache.holds(power(257)));
    EXPECT_TRUE(cache.holds(power(-1)));
}

// Stamps come from one counter shared by all threads and rise strictly in the order they are
// taken, whichever thread takes them. degree_cached gives the same answer on a fresh thread as on
// this one.
TEST(PolynomialCache, StampsAreUniqueAcrossThreads) {
    std::uint64_t here = take_polynomial_cache_stamp();
    std::uint64_t there = 0;
    std::thread([&] { there = take_polynomial_cache_stamp(); }).join();
    EXPECT_GT(there, here);
    EXPECT_GT(take_polynomial_cache_stamp(), there);
    EXPECT_EQ(degree_cached(power(5), X), 5);
    std::thread([] { EXPECT_EQ(degree_cached(power(5), X), 5); }).join();
}

}  // namespace
}  // namespace zentrope
