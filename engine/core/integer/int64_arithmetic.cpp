/*
 * Euclid's gcd on unsigned magnitudes, so the 2^63 of INT64_MIN needs no special case.
 */
#include "core/integer/int64_arithmetic.hpp"

namespace zentrope {

std::uint64_t gcd_of_magnitudes(std::int64_t a, std::int64_t b) {
    std::uint64_t x = unsigned_magnitude(a), y = unsigned_magnitude(b);
    // gcd(a, 0) returns |a|, and gcd(0, 0) returns 0.
    while (y != 0) {
        std::uint64_t r = x % y;
        x = y;
        y = r;
    }
    return x;
}

std::int64_t gcd_i64(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(gcd_of_magnitudes(a, b));  // 2^63 wraps to INT64_MIN
}

}  // namespace zentrope
