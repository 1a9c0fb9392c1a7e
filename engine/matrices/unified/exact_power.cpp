#include "matrices/unified/exact_power.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"

namespace zentrope {

double power_bits_at_least(const mpq_class& t, std::uint64_t m, std::uint64_t n, std::uint64_t size) {
    if (sgn(t) == 0 || size == 0) return 0;
    const double powers = static_cast<double>(n) / static_cast<double>(m);
    const double log_size = std::log2(static_cast<double>(size));
    const double log_denominator = log2_magnitude(t.get_den());
    // log2 of |t|/size: positive when the spectral radius exceeds 1.
    const double radius = log2_magnitude(t.get_num()) - log_denominator - log_size;
    const double magnitude = radius > 0 ? powers * radius - log_size : 0;
    return std::max(magnitude, powers * log_denominator);
}

std::variant<RationalMatrix, PowerTooLarge, NoInverse> exact_matrix_power(const RationalMatrix& a, std::int64_t n) {
    RationalMatrix square = a;
    if (n < 0) {
        std::optional<RationalMatrix> inverse = rational_inverse(a);
        if (!inverse) return NoInverse{};
        square = std::move(*inverse);
    }
    // |n| without overflow, also for the least 64-bit integer.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::optional<RationalMatrix> result;  // the identity until a factor comes
    std::uint64_t power = 1;               // square = a^power (or its inverse's)
    for (std::uint64_t remaining = magnitude; remaining > 0;) {
        // Checked at every square before its products: the trace of a
        // higher square bounds the spectral radius more closely.
        const double bits = power_bits_at_least(rational_trace(square), power, magnitude, a.rows);
        if (!room_for_bits(kGmpWorkspaceFactor * bits)) return PowerTooLarge{bits};
        if (remaining & 1) result = result ? rational_product(*result, square) : square;
        remaining >>= 1;
        if (remaining == 0) break;
        square = rational_product(square, square);
        power <<= 1;
    }
    return result ? std::move(*result) : rational_identity(a.rows);
}

}  // namespace zentrope
