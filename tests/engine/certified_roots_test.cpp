// Roots of integer polynomials in doubles, proven to the last place: each
// part is the double nearest to it (the expected values are mpmath's at 100
// digits, rounded), real and purely imaginary roots exactly so, whatever
// the iteration starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "core/guard/stop_request.hpp"
#include "core/polynomial/roots/certified_roots.hpp"

namespace zentrope {
namespace {

using Root = std::complex<double>;

struct RootsCase {
    std::string name;
    std::vector<mpz_class> coefficients;  // ascending
    std::vector<Root> roots;              // sorted by real part, then imaginary part
};

std::vector<Root> sorted(std::vector<Root> roots) {
    std::sort(roots.begin(), roots.end(), [](Root a, Root b) {
        return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
    });
    return roots;
}

// A start for each root far from all of them: the roots must be found from
// anywhere (such starts are set aside for the polynomial's own).
std::vector<Root> poor_starts(std::size_t count) {
    std::vector<Root> starts;
    for (std::size_t k = 0; k < count; ++k) starts.emplace_back(100.0 + static_cast<double>(k), 0.0);
    return starts;
}

const mpz_class kTen30("1000000000000000000000000000000");
const mpz_class kTwo53("9007199254740992");

const std::vector<RootsCase> kCases = {
    {"one real root and a complex pair", {-2, 0, 0, 1},
     {{-0.6299605249474366, -1.0911236359717214}, {-0.6299605249474366, 1.0911236359717214}, {1.2599210498948732, 0.0}}},
    {"roots in pairs ±z off the axes", {1, 0, 0, 0, 1},
     {{-0.7071067811865476, -0.7071067811865476}, {-0.7071067811865476, 0.7071067811865476},
      {0.7071067811865476, -0.7071067811865476}, {0.7071067811865476, 0.7071067811865476}}},
    {"a purely imaginary pair beside others: (x² + 2)(x³ − 3)", {-6, 0, -3, 2, 0, 1},
     {{-0.7211247851537042, -1.2490247664834064}, {-0.7211247851537042, 1.2490247664834064},
      {0.0, -1.4142135623730951}, {0.0, 1.4142135623730951}, {1.4422495703074083, 0.0}}},
    {"roots 10^-31 apart: (x² − 2)(10^30·x² − 2·10^30 − 1)", {4 * kTen30 + 2, 0, -4 * kTen30 - 1, 0, kTen30},
     {{-1.4142135623730951, 0.0}, {-1.4142135623730951, 0.0}, {1.4142135623730951, 0.0}, {1.4142135623730951, 0.0}}},
    {"(x − 1)(x − 2)…(x − 12) − 1",
     {479001599, -1486442880, 1931559552, -1414014888, 657206836, -206070150, 44990231, -6926634, 749463, -55770, 2717,
      -78, 1},
     {{0.9999999749478935, 0.0}, {2.000000275573339, 0.0}, {2.999998622136562, 0.0}, {4.000004133612998, 0.0},
      {4.999991732839056, 0.0}, {6.000011574096403, 0.0}, {6.999988425903597, 0.0}, {8.000008267160943, 0.0},
      {8.999995866387003, 0.0}, {10.000001377863438, 0.0}, {10.999999724426662, 0.0}, {12.000000025052106, 0.0}}},
    // A rational root exactly halfway between two doubles, which the
    // eigenvalues divide out before: still its exact value, rounded to even.
    {"(2^53·x − 2^53 − 1)(x² + x + 1)", {-(kTwo53 + 1), -1, -1, kTwo53},
     {{-0.5, -0.8660254037844386}, {-0.5, 0.8660254037844386}, {1.0, 0.0}}},
    {"(2^53·x − 2^53 − 3)(x² + x + 1)", {-(kTwo53 + 3), -3, -3, kTwo53},
     {{-0.5, -0.8660254037844386}, {-0.5, 0.8660254037844386}, {1.0000000000000004, 0.0}}},
};

class CertifiedRootsTest : public ::testing::TestWithParam<RootsCase> {};

TEST_P(CertifiedRootsTest, EachPartIsTheNearestDoubleFromAnyStart) {
    const RootsCase& c = GetParam();
    const std::size_t n = c.coefficients.size() - 1;
    EXPECT_EQ(sorted(certified_roots(c.coefficients, poor_starts(n))), c.roots);
    EXPECT_EQ(sorted(certified_roots(c.coefficients, {})), c.roots);  // none given: its own starts
    EXPECT_EQ(sorted(certified_roots(c.coefficients, c.roots)), c.roots);
}

INSTANTIATE_TEST_SUITE_P(Polynomials, CertifiedRootsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CertifiedRoots, TheRefinementStopsOnRequest) {
    // x^60 + x − 3: the exact work before the iteration polls less than
    // twice, a sweep of the iteration several times.
    std::vector<mpz_class> p(61, 0);
    p[0] = -3;
    p[1] = 1;
    p[60] = 1;
    int questions = 0;
    StopRequest stop_at_third = [&] { return ++questions == 3; };
    StopRequestScope scope(&stop_at_third);
    EXPECT_THROW(certified_roots(p, {}), StopRequested);
    EXPECT_EQ(questions, 3);
}

}  // namespace
}  // namespace zentrope
