// Packed monomials against the plain exponent vectors they stand for: the
// order, divisibility, products and the limits of every field width.

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "algebra/groebner/packed_monomials.hpp"

namespace zentrope::groebner {
namespace {

using Exponents = std::vector<std::uint64_t>;

class Packing : public ::testing::TestWithParam<std::tuple<MonomialOrder, unsigned, std::size_t>> {
protected:
    MonomialOrder order() const { return std::get<0>(GetParam()); }
    unsigned bits() const { return std::get<1>(GetParam()); }
    std::size_t variables() const { return std::get<2>(GetParam()); }

    std::vector<std::uint64_t> packed(const MonomialPacking& p, const Exponents& e) {
        std::vector<std::uint64_t> out(p.words());
        EXPECT_TRUE(p.pack(e, out.data()));
        return out;
    }
};

// Small exponents, so that equal degrees and equal entries are common and
// every branch of the comparison is taken.
TEST_P(Packing, AgreesWithTheExponentVectors) {
    MonomialPacking p(variables(), order(), bits());
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::uint64_t> entry(0, 3);
    auto draw = [&] {
        Exponents e(variables());
        for (auto& x : e) x = entry(random);
        return e;
    };
    for (int round = 0; round < 2000; ++round) {
        Exponents a = draw(), b = draw();
        auto pa = packed(p, a), pb = packed(p, b);
        EXPECT_EQ(p.compare(pa.data(), pb.data()),
                  compare_exponents(order(), std::span<const std::uint64_t>(a), std::span<const std::uint64_t>(b)));
        EXPECT_EQ(p.divides(pa.data(), pb.data()),
                  divides(std::span<const std::uint64_t>(a), std::span<const std::uint64_t>(b)));
        std::vector<std::uint64_t> product(p.words()), back(p.words());
        ASSERT_TRUE(p.multiply(pa.data(), pb.data(), product.data()));
        Exponents sum(variables());
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = a[i] + b[i];
        EXPECT_EQ(product, packed(p, sum));
        p.divide(product.data(), pb.data(), back.data());
        EXPECT_EQ(back, pa);
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(p.exponent(pa.data(), i), a[i]);
    }
}

// A field holds up to 2^(bits - 1) - 1, the total degree included: one more
// is refused when packing and reported when a product reaches it.
TEST_P(Packing, ReportsWhatOutgrowsTheFields) {
    MonomialPacking p(variables(), order(), bits());
    const std::uint64_t limit = (std::uint64_t{1} << (bits() - 1)) - 1;
    ASSERT_EQ(p.limit(), limit);
    std::vector<std::uint64_t> out(p.words());
    Exponents e(variables(), 0);
    e.back() = limit + 1;
    EXPECT_FALSE(p.pack(e, out.data()));

    Exponents half(variables(), 0), rest(variables(), 0);
    half.front() = limit / 2 + 1;
    rest.back() = limit / 2 + 1;
    auto a = packed(p, half), b = packed(p, rest);
    std::vector<std::uint64_t> product(p.words());
    const bool fits = p.multiply(a.data(), b.data(), product.data());
    // Apart, the two exponents fit; together they pass the limit in one
    // field (one variable) or in the total degree (graded orders).
    EXPECT_EQ(fits, variables() > 1 && order() == MonomialOrder::Lex);
    if (order() != MonomialOrder::Lex) {
        Exponents spread(variables(), limit / variables() + 1);
        EXPECT_FALSE(p.pack(spread, out.data()));  // each entry fits, the degree does not
    }
}

INSTANTIATE_TEST_SUITE_P(OrdersWidthsAndVariables, Packing,
                         ::testing::Combine(::testing::Values(MonomialOrder::Lex, MonomialOrder::Grlex,
                                                              MonomialOrder::Grevlex),
                                            ::testing::Values(8u, 16u, 32u),
                                            ::testing::Values(std::size_t{1}, std::size_t{3}, std::size_t{7},
                                                              std::size_t{9})));

}  // namespace
}  // namespace zentrope::groebner
