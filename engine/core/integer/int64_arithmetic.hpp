#pragma once
// Arithmetic on signed 64-bit integers that must hold for every value,
// INT64_MIN included, whose magnitude 2^63 has no signed 64-bit form.

#include <cstdint>

namespace zentrope {

// |v| as an unsigned value, where |INT64_MIN| = 2^63 fits.
inline std::uint64_t unsigned_magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Greatest common divisor of |a| and |b| (0 for 0 and 0), by Euclid's
// algorithm on the magnitudes, so 2^63 is a possible result.
std::uint64_t gcd_of_magnitudes(std::int64_t a, std::int64_t b);

// Greatest common divisor of |a| and |b| (gcd(0, 0) = 0).  Safe for
// INT64_MIN: when the true result is 2^63, which does not fit, it returns
// INT64_MIN (the only case with a negative result).
std::int64_t gcd_i64(std::int64_t a, std::int64_t b);

}  // namespace zentrope
