#include "core/polynomial/finite_field/long_division.hpp"

#include <algorithm>

#include "core/guard/stop_request.hpp"
#include "core/polynomial/finite_field/convolution_sum.hpp"

namespace zentrope::finite_field {

using modular::u128;
using modular::u64;

namespace {

// The low coefficients for a quotient of two digits, by far the most common
// shape inside Euclid's algorithm: r[k] + n1 * b[k - 1] + n0 * b[k] with the
// negated digits n0, n1.  Three terms below p < 2^63 cannot overflow 128 bits.
void subtract_two_digits(u64* r, const u64* b, std::size_t db, u64 n0, u64 n1, const modular::Divisor& shared) {
    const modular::Divisor divisor = shared;  // a copy: stores to r cannot alias it
    const u64 p = divisor.modulus();
    if (p < (u64{1} << 31)) {
        // The sum stays below 2^63: one 64-bit word, reduced by Barrett's
        // method with m = floor((2^64 - 1) / p), which leaves it below 2p.
        const u64 m = ~u64{0} / p;
        auto reduce = [&](u64 x) {
            u64 q = static_cast<u64>((static_cast<u128>(x) * m) >> 64);
            u64 y = x - q * p;
            return std::min(y, y - p);
        };
        r[0] = reduce(r[0] + n0 * b[0]);
        for (std::size_t k = 1; k < db; ++k) r[k] = reduce(r[k] + n1 * b[k - 1] + n0 * b[k]);
        return;
    }
    // Each sum is below 2p^2 + p < p * 2^64; its terms are scaled up front
    // (r[k] and the digits stay below 2^64 when scaled).
    const unsigned scale = divisor.scale();
    n0 <<= scale;
    n1 <<= scale;
    r[0] = divisor.reduce_scaled((r[0] << scale) + static_cast<u128>(n0) * b[0]);
    for (std::size_t k = 1; k < db; ++k) {
        u128 acc = (r[k] << scale) + static_cast<u128>(n1) * b[k - 1] + static_cast<u128>(n0) * b[k];
        r[k] = divisor.reduce_scaled(acc);
    }
}

}  // namespace

void long_division(std::vector<u64>& r, std::span<const u64> b, u64 inverse, const modular::Divisor& divisor,
                   u64* quotient) {
    const u64 p = divisor.modulus();
    const std::size_t db = b.size() - 1;
    const std::size_t digits = r.size() - db;
    ConvolutionSum sum(divisor);
    // The digits negated, so every coefficient is a sum of products.
    std::vector<u64> negated(digits);
    for (std::size_t i = digits; i-- > 0;) {
        const std::size_t k = i + db;
        poll_stop_request(1 + (std::min(digits, k + 1) - (i + 1)) / kProductsPerPoll);
        // Coefficient k less the products of the digits found so far.
        u64 top = sum(r[k], negated.data(), b.data(), k, i + 1, std::min(digits, k + 1));
        u64 d = divisor.mul(top, inverse);
        if (quotient) quotient[i] = d;
        negated[i] = d == 0 ? 0 : p - d;
        r[k] = modular::add(top, divisor.mul(negated[i], b[db]), p);
    }
    if (db == 0) return;  // no coefficient lies below the divisor's degree
    if (digits == 2 && p < (u64{1} << 63)) {
        subtract_two_digits(r.data(), b.data(), db, negated[0], negated[1], divisor);
        return;
    }
    for (std::size_t k = 0; k < db; ++k) {
        poll_stop_request(1 + std::min(digits, k + 1) / kProductsPerPoll);
        r[k] = sum(r[k], negated.data(), b.data(), k, 0, std::min(digits, k + 1));
    }
}

}  // namespace zentrope::finite_field
