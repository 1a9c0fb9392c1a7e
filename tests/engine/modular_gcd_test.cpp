// The modular gcd and the sparse interpolation under it: leading
// coefficients that γ makes too large, contents in the main variable,
// variables of one operand only, coefficients that need several primes; an
// interpolation of known polynomials from a black box, on known terms, and a
// box that gives up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/modular_gcd.hpp"
#include "core/polynomial/sparse_polynomial/sparse_interpolation.hpp"
#include "integer_polynomial_test_support.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

using testing::kXYZ;
using testing::poly;

SparsePolynomial product(std::string_view a, std::string_view b) { return integer_product(poly(a), poly(b)); }

struct ModularCase {
    const char* label;
    const char* gcd;
    const char* cofactor_a;
    const char* cofactor_b;
};

class ModularGcd : public ::testing::TestWithParam<ModularCase> {};

TEST_P(ModularGcd, FindsTheGcdOfTheProducts) {
    const ModularCase& c = GetParam();
    const SparsePolynomial a = product(c.gcd, c.cofactor_a), b = product(c.gcd, c.cofactor_b);
    EXPECT_EQ(primitive_form(modular_gcd(a, b)), primitive_form(poly(c.gcd)));
    EXPECT_EQ(primitive_form(modular_gcd(b, a)), primitive_form(poly(c.gcd)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModularGcd,
    ::testing::Values(
        // lc_x of both operands is y, so γ = y while lc_x G = 1: the images
        // rebuild y·G, whose content y must come out again.
        ModularCase{"gamma_beyond_the_leading_coefficient", "x + y + 1", "y*x + 1", "y*x + 2"},
        ModularCase{"leading_coefficients_in_other_variables", "y*x + z", "y*x^2 + z", "z*x + y"},
        // Contents in x on both sides, with a common part.
        ModularCase{"contents_in_the_main_variable", "(y + 1)*(x + z)", "x - 1", "(z + 2)*x + z + 2"},
        ModularCase{"content_on_one_side", "x + z", "(y + 1)*(x - 1)", "x^2 + 3"},
        // z occurs in one operand only, so the gcd cannot hold it.
        ModularCase{"a_variable_of_one_operand", "x + y", "z + 1", "x - 2"},
        ModularCase{"coprime", "1", "x^2 + y^2 + z", "x*y + z"},
        ModularCase{"one_variable", "x^3 - 7*x + 1", "x^2 + 5", "x^5 - 3"},
        ModularCase{"high_sparse_degrees", "x^40*y^3 + z^17 + 2", "x^31 - y^20*z", "y^39 + x*z^9 + 1"},
        // Coefficients of hundreds of bits: several primes, combined.
        ModularCase{"coefficients_beyond_one_prime", "2^200*x*y + 3^150*z + 1", "x + 2^100", "y - 3^70*z^2"},
        ModularCase{"dense", "(x + y + z + 1)^4", "(x - y + 2*z - 1)^3", "(x + 2*y - z + 3)^3"}),
    [](const auto& info) { return std::string(info.param.label); });

// The product of `count` primes below 2^62, largest first from `first`
// down, as text; `first` is left below the last of them.
std::string product_of_primes(std::uint64_t& first, int count) {
    mpz_class product = 1;
    for (int found = 0; found < count; first -= 2)
        if (modular::is_prime(first)) {
            product *= static_cast<unsigned long>(first);
            ++found;
        }
    return product.get_str();
}

// The gcd modulo the primes the loop takes first fails for every one of
// them: the first 100 divide both leading coefficients, the next 100 the
// resultant c of the cofactors (x + c + 1 and x + 1 are one modulo any
// p | c).  They are passed over, however many, and the gcd is found.
TEST(ModularGcdPrimes, AsManyUnluckyPrimesAsTheOperandsHoldArePassedOver) {
    std::uint64_t prime = (std::uint64_t{1} << 62) - 57;
    const std::string lead = product_of_primes(prime, 100), c = product_of_primes(prime, 100);
    const std::string gcd = lead + "*x + y";
    const SparsePolynomial a = product(gcd, "x + " + c + " + 1"), b = product(gcd, "x + 1");
    EXPECT_EQ(primitive_form(modular_gcd(a, b)), poly(gcd));
}

TEST(IntegerGcd, MonomialContentsComeOutFirst) {
    // The gcd of the monomials y^6·z^40 and y^6·z^48 times the gcd of what is
    // left, which shares nothing: at once, though the degrees are high.
    const SparsePolynomial q = poly("-x^2 - 5*x*y - 7*x*z + x + 8*y - 4*y*z + 6*z^2 - 7");
    const SparsePolynomial a = product("y^6*z^40", "-x^2 - 5*x*y - 7*x*z + x + 8*y - 4*y*z + 6*z^2 - 7");
    const SparsePolynomial b = product("y^6*z^48", "x^36*z^12 + y^34");
    EXPECT_EQ(integer_gcd(a, b), poly("y^6*z^40"));
    EXPECT_EQ(integer_gcd(integer_product(a, poly("x^3 + z")), integer_product(b, poly("x^3 + z"))),
              poly("y^6*z^40*(x^3 + z)"));
    EXPECT_EQ(integer_gcd(a, q), q.neg());  // the positive leading coefficient
}

// ---- Sparse interpolation ----

namespace si = sparse_interpolation;
constexpr si::u64 kPrime = (si::u64{1} << 61) - 1;

// Two unknowns in coordinates 1 and 2 of a point (coordinate 0 ignored):
// 5·y^3·z + 7 and y^2 + 11·z^4.
si::Probe known_box(std::span<const si::u64> point, std::span<si::u64> values) {
    const modular::Divisor mod(kPrime);
    auto power = [&](si::u64 base, si::u64 e) { return modular::pow(base, e, mod); };
    const si::u64 y = point[1], z = point[2];
    values[0] = modular::add(mod.mul(5, mod.mul(power(y, 3), z)), 7, kPrime);
    values[1] = modular::add(power(y, 2), mod.mul(11, power(z, 4)), kPrime);
    return si::Probe::Value;
}

// The terms of an unknown as (y, z exponents, value), sorted.
std::vector<std::tuple<si::u64, si::u64, si::u64>> terms_of(const si::ModularPolynomial& p) {
    std::vector<std::tuple<si::u64, si::u64, si::u64>> out;
    for (std::size_t k = 0; k < p.term_count(); ++k)
        if (p.values[k] != 0) out.emplace_back(p.exponents[3 * k + 1], p.exponents[3 * k + 2], p.values[k]);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SparseInterpolation, RecoversPolynomialsFromTheirValues) {
    si::Problem problem{3, {1, 2}, {6, 6}, 2, kPrime};
    si::Random random(1);
    auto found = si::interpolate(problem, known_box, random);
    ASSERT_TRUE(std::holds_alternative<std::vector<si::ModularPolynomial>>(found));
    const auto& unknowns = std::get<std::vector<si::ModularPolynomial>>(found);
    using Terms = std::vector<std::tuple<si::u64, si::u64, si::u64>>;
    EXPECT_EQ(terms_of(unknowns[0]), (Terms{{0, 0, 7}, {3, 1, 5}}));
    EXPECT_EQ(terms_of(unknowns[1]), (Terms{{0, 4, 11}, {2, 0, 1}}));

    // Given the terms, one round of probes finds the values.
    auto again = si::interpolate_on_support(problem, unknowns, known_box, random);
    ASSERT_TRUE(std::holds_alternative<std::vector<si::ModularPolynomial>>(again));
    EXPECT_EQ(terms_of(std::get<std::vector<si::ModularPolynomial>>(again)[1]), (Terms{{0, 4, 11}, {2, 0, 1}}));

    // A support that lacks a term fails its check.
    std::vector<si::ModularPolynomial> short_support = unknowns;
    short_support[1].exponents.resize(3);
    short_support[1].values.resize(1);
    auto wrong = si::interpolate_on_support(problem, short_support, known_box, random);
    EXPECT_EQ(std::get<si::Failure>(wrong), si::Failure::Unlucky);
}

TEST(SparseInterpolation, ABoxThatGivesUpEndsIt) {
    si::Problem problem{3, {1, 2}, {6, 6}, 2, kPrime};
    si::Random random(2);
    int calls = 0;
    const si::BlackBox box = [&](std::span<const si::u64> point, std::span<si::u64> values) {
        // A bad point now and then is passed over; giving up ends at once.
        if (++calls % 3 == 0) return si::Probe::BadPoint;
        if (calls > 12) return si::Probe::Abandon;
        return known_box(point, values);
    };
    EXPECT_EQ(std::get<si::Failure>(si::interpolate(problem, box, random)), si::Failure::Abandoned);
}

}  // namespace
}  // namespace zentrope
