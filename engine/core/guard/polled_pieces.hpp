#pragma once
// Long passes over a list of values, polled piece by piece.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/guard/stop_request.hpp"

namespace zentrope {

// About a microsecond of simple work per value (a sum, a product modulo p,
// a butterfly): this many values make one unit of work for the polls.
inline constexpr std::size_t kValuesPerPollUnit = 256;

// Runs body(begin, end) over [0, count) in pieces of 4096 values, each
// after a poll: a pass over the values of a long list (the coefficients of
// a polynomial, the values of a transform) is stopped within a few
// microseconds of work, and costs one poll per piece.
template <typename Body>
void in_polled_pieces(std::size_t count, Body&& body) {
    constexpr std::size_t kPiece = 4096;
    for (std::size_t begin = 0; begin < count; begin += kPiece) {
        const std::size_t end = std::min(count, begin + kPiece);
        poll_stop_request(1 + (end - begin) / kValuesPerPollUnit);
        body(begin, end);
    }
}

// A vector of `count` zeros, filled piece by piece: a fresh block of a few
// hundred megabytes takes a tenth of a second to fill, more in a sanitized
// build.
template <typename T>
std::vector<T> polled_zeros(std::size_t count) {
    std::vector<T> zeros;
    zeros.reserve(count);
    in_polled_pieces(count, [&](std::size_t, std::size_t end) { zeros.resize(end); });
    return zeros;
}

}  // namespace zentrope
