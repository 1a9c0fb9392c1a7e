#pragma once
// An index from 64-bit keys (structure hashes) to positions, for finding
// like terms and equal bases among the operands of a long sum or product.
// Several positions may share a key (hashes collide), so a lookup takes a
// test that tells the right one.  One flat table with linear probing: the
// whole index is one allocation, where a hash map of lists takes two per key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentrope {

class KeyIndex {
public:
    // Room for `count` positions.
    explicit KeyIndex(std::size_t count) {
        std::size_t capacity = 16;
        shift_ = 60;
        while (capacity < 2 * count) {
            capacity *= 2;
            --shift_;
        }
        slots_.resize(capacity);
    }

    // The first position filed under `key` for which `is_match(position)`.
    template <typename Match>
    std::optional<std::size_t> find(std::uint64_t key, Match&& is_match) const {
        for (std::size_t i = home(key); slots_[i].used; i = next(i))
            if (slots_[i].key == key && is_match(slots_[i].position)) return slots_[i].position;
        return std::nullopt;
    }

    // Files `position` under `key`; at most `count` positions in all.
    void insert(std::uint64_t key, std::size_t position) {
        std::size_t i = home(key);
        while (slots_[i].used) i = next(i);
        slots_[i] = {key, position, true};
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::size_t position = 0;
        bool used = false;
    };

    // Fibonacci hashing: the top bits of key·2^64/φ.
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

    std::vector<Slot> slots_;
    unsigned shift_;
};

}  // namespace zentrope
