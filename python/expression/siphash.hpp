#pragma once
// SipHash-1-3 (one compression round per 8-byte block, three finalisation
// rounds).  With fixed keys the digest of a text is the same in every
// process and run, which is what expression hashes need.

#include <cstdint>
#include <string_view>

namespace zentrope::py {

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data) noexcept;

}  // namespace zentrope::py
