/*
 * Computes SipHash-1-3 over text that may arrive in pieces. The constructor mixes the two keys
 * into the four state words. `update` cuts the bytes into 8-byte little-endian blocks and
 * compresses each whole block; the leftover bytes wait in `tail_` until the next piece completes
 * them. `finish` compresses the tail together with the length byte, runs the three final rounds
 * and folds the state into one word. Call `update` any number of times, then `finish` once,
 * because `finish` changes the state; `siphash13` makes that sequence for a single text.
 */
#include "expression/siphash.hpp"

#include <bit>
#include <cstring>

namespace zentrope::py {
namespace {

// Little-endian read of up to 8 bytes.
std::uint64_t load_le(const unsigned char* bytes, std::size_t count) noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

// A whole block: one load where the machine is little-endian.
std::uint64_t load_block(const unsigned char* bytes) noexcept {
    // `memcpy` reads the 8 bytes whatever their alignment and gives the same value as
    // `load_le(bytes, 8)` on a little-endian machine.
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    } else {
        return load_le(bytes, 8);
    }
}

}  // namespace

SipHash13::SipHash13(std::uint64_t k0, std::uint64_t k1) noexcept
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHash13::round() noexcept {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
}

// The block is XORed into `v3_` before the round and into `v0_` after it.
void SipHash13::compress(std::uint64_t block) noexcept {
    v3_ ^= block;
    round();
    v0_ ^= block;
}

void SipHash13::update(std::string_view piece) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t size = piece.size();
    length_ += size;
    // Complete the block begun by the last piece.
    while (tail_size_ && tail_size_ < 8 && size) {
        tail_[tail_size_++] = *bytes++;
        --size;
    }
    if (tail_size_ == 8) {
        compress(load_block(tail_));
        tail_size_ = 0;
    }
    for (; size >= 8; bytes += 8, size -= 8) compress(load_block(bytes));
    for (; size; --size) tail_[tail_size_++] = *bytes++;
}

std::uint64_t SipHash13::finish() noexcept {
    // The last block carries the remaining bytes and the length's low byte.
    compress(load_le(tail_, tail_size_) | (static_cast<std::uint64_t>(length_) << 56));
    v2_ ^= 0xff;
    for (int i = 0; i < 3; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
}

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data) noexcept {
    SipHash13 hash(k0, k1);
    hash.update(data);
    return hash.finish();
}

}  // namespace zentrope::py
