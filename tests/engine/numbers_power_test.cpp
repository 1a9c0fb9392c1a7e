// Powers of two numbers: the computed value lies within its stated error
// bound of the exact one, which the rounding to the nearest double relies
// on, and the logarithm of a base next to 1 keeps the places of q - 1.  A
// long double pair rounds to the nearest double once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/expression/numbers_power.hpp"

namespace zentrope {
namespace {

Number rational(const mpz_class& numerator, const mpz_class& denominator) {
    mpq_class q(numerator, denominator);
    q.canonicalize();
    if (q.get_den() == 1 && q.get_num().fits_slong_p()) return Number::integer(q.get_num().get_si());
    return Number::from_big_rational(BigRational{q.get_num(), q.get_den(), true});
}

mpq_class exact_of(long double v) {
    const double high = static_cast<double>(v);
    return mpq_class(high) + mpq_class(static_cast<double>(v - high));  // the rest has at most 11 bits
}

mpq_class exact_of(const Number& n) {
    if (n.is_float()) return mpq_class(n.as_float());
    if (n.is_integer()) return mpq_class(static_cast<long>(n.as_integer()));
    return mpq_class(n.as_rational().numer, n.as_rational().denom);
}

mpq_class power_of(mpq_class q, unsigned long k) {
    mpz_class numerator, denominator;
    mpz_pow_ui(numerator.get_mpz_t(), q.get_num_mpz_t(), k);
    mpz_pow_ui(denominator.get_mpz_t(), q.get_den_mpz_t(), k);
    return mpq_class(numerator, denominator);
}

// Whether |base|^(a/c) lies between v·(1 - error) and v·(1 + error): for
// a > 0, (v·(1 - error))^c <= |base|^a <= (v·(1 + error))^c.
::testing::AssertionResult within_its_bound(const Number& base, const Number& exponent) {
    std::optional<PowerValue> power = numbers_power_value(base, exponent);
    if (!power) return ::testing::AssertionFailure() << "no value";
    mpq_class value = exact_of(power->value.mantissa.hi) + exact_of(power->value.mantissa.lo);
    const std::int64_t e = power->value.exponent;
    if (e >= 0)
        mpq_mul_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
    else
        mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
    value = abs(value);
    const mpq_class error = exact_of(power->error);
    mpq_class q = abs(exact_of(base));
    const mpq_class x = exact_of(exponent);
    mpz_class a = x.get_num();
    if (sgn(a) < 0) {
        q = 1 / q;
        a = -a;
    }
    const unsigned long c = x.get_den().get_ui();
    const mpq_class target = power_of(q, a.get_ui());
    const mpq_class low = power_of(value * (1 - error), c), high = power_of(value * (1 + error), c);
    if (low <= target && target <= high) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "outside the bound " << static_cast<double>(power->error);
}

TEST(NumbersPower, LiesWithinItsErrorBound) {
    std::mt19937_64 random(20261216);
    auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    for (int i = 0; i < 300; ++i) {
        // A fraction of 30-bit parts to a fraction a/c whose power lies
        // inside the double range, through the logarithm.
        const Number base = rational(mpz_class(static_cast<long>(draw(1, 1 << 30))), draw(1, 1 << 30));
        const double size = std::fabs(std::log(static_cast<double>(exact_of(base).get_d())));
        const long c = static_cast<long>(draw(2, 9));
        const long a = static_cast<long>(draw(1, static_cast<std::int64_t>(650 * c / std::max(size, 0.01))));
        if (exact_of(base) == 1) continue;
        EXPECT_TRUE(within_its_bound(base, rational(draw(0, 1) ? a : -a, c))) << i;
        // A float to a whole power, by repeated squaring.
        const double x = std::ldexp(static_cast<double>(draw(1, std::int64_t{1} << 53)), -53) + 0.5;
        EXPECT_TRUE(within_its_bound(Number::float_value(x), Number::integer(draw(-3000, 3000)))) << i;
    }
}

TEST(NumbersPower, TheLogarithmNextToOneKeepsTheDifference) {
    // ln(1 ± 2^-k) = ±2^-k - 2^-2k/2 ± ...: to about 2^-110 of itself for
    // every k the long doubles reach, where the leading 128 bits of
    // 1 ± 2^-k read as 1 beyond k = 128.
    for (long k : {100L, 130L, 1000L, 16000L}) {
        for (int sign : {1, -1}) {
            mpz_class denominator = 1;
            denominator <<= static_cast<mp_bitcnt_t>(k);
            const LongDoublePair log = log_of(mpq_class(denominator + sign, denominator));
            const long double scaled = std::ldexp(log.hi, static_cast<int>(k)) + std::ldexp(log.lo, static_cast<int>(k));
            const long double expected = sign - std::ldexp(0.5L, static_cast<int>(-k));
            EXPECT_LE(std::fabs(scaled - expected), 0x1p-62L) << k << " " << sign;
        }
    }
}

struct PairRounding {
    LongDoublePair pair;
    double nearest;
};

// Where hi lies on a midpoint between two doubles, lo says on which side
// the value lies; only at an exact tie is the even double taken.
TEST(LongDoublePairs, RoundToTheNearestDoubleOnce) {
    const long double denorm = std::numeric_limits<double>::denorm_min();
    const PairRounding cases[] = {
        {{1 + 0x1p-53L, 0x1p-80L}, 1 + 0x1p-52},
        {{1 + 0x1p-53L, -0x1p-80L}, 1.0},
        {{1 + 0x1p-53L, 0}, 1.0},
        {{1 + 0x3p-53L, 0}, 1 + 0x1p-51},
        {{-(1 + 0x1p-53L), -0x1p-80L}, -(1 + 0x1p-52)},
        // Below a power of two the doubles lie twice as close.
        {{1 - 0x1p-54L, 0x1p-90L}, 1.0},
        {{1 - 0x1p-54L, -0x1p-90L}, 1 - 0x1p-53},
        {{1 + 0x1p-60L, -0x1p-70L}, 1.0},
        // Among the subnormals, and next to 0.
        {{denorm / 2, std::ldexp(denorm, -70)}, std::numeric_limits<double>::denorm_min()},
        {{denorm / 2, -std::ldexp(denorm, -70)}, 0.0},
        {{3 * denorm / 2, 0}, 2 * std::numeric_limits<double>::denorm_min()},
    };
    for (const PairRounding& c : cases)
        EXPECT_EQ(nearest_double(c.pair), c.nearest) << static_cast<double>(c.pair.hi) << " " << c.pair.lo;
}

}  // namespace
}  // namespace zentrope
