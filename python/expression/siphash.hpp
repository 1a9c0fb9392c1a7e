#pragma once
// SipHash-1-3 (one compression round per 8-byte block, three finalisation
// rounds).  With fixed keys the digest of a text is the same in every
// process and run, which is what expression hashes need.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zentrope::py {

// The digest of a text given in pieces: the same as of the pieces joined.
class SipHash13 {
public:
    SipHash13(std::uint64_t k0, std::uint64_t k1) noexcept;
    void update(std::string_view piece) noexcept;
    std::uint64_t finish() noexcept;

private:
    void compress(std::uint64_t block) noexcept;
    void round() noexcept;

    std::uint64_t v0_, v1_, v2_, v3_;
    unsigned char tail_[8];  // the bytes after the last whole block
    std::size_t tail_size_ = 0;
    std::size_t length_ = 0;
};

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data) noexcept;

}  // namespace zentrope::py
