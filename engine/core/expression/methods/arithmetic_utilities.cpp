#include "core/expression/methods/arithmetic_utilities.hpp"

namespace zentrope {

std::int64_t gcd_i64(std::int64_t a, std::int64_t b) {
    // Work on magnitudes as unsigned values, where |INT64_MIN| = 2^63 fits.
    auto magnitude = [](std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); };
    std::uint64_t x = magnitude(a), y = magnitude(b);
    while (y != 0) {
        std::uint64_t r = x % y;
        x = y;
        y = r;
    }
    return static_cast<std::int64_t>(x);  // 2^63 wraps to INT64_MIN
}

}  // namespace zentrope
