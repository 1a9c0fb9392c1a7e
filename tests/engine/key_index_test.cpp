// The index that finds like terms and equal bases by structure hash.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "simplify/arithmetic/helpers/key_index.hpp"

namespace zentrope {
namespace {

// Against a multimap, with few distinct keys (many collisions, long probe
// runs that wrap around the table's end) and many.
TEST(KeyIndex, FindsThePositionFiledUnderAKeyThatMatches) {
    for (std::uint64_t distinct_keys : {3u, 1000u}) {
        std::mt19937_64 random(distinct_keys);
        std::multimap<std::uint64_t, std::size_t> reference;
        constexpr std::size_t kCount = 500;
        KeyIndex index(kCount);
        std::vector<std::uint64_t> keys;
        for (std::size_t position = 0; position < kCount; ++position) {
            const std::uint64_t key = random() % distinct_keys * 0x9E3779B97F4A7C15ull;
            keys.push_back(key);
            index.insert(key, position);
            reference.emplace(key, position);
        }
        for (std::size_t wanted = 0; wanted < kCount; ++wanted) {
            // Only `wanted` matches among the positions filed under its key.
            EXPECT_EQ(index.find(keys[wanted], [&](std::size_t p) { return p == wanted; }), wanted);
            std::size_t filed = 0;
            index.find(keys[wanted], [&](std::size_t) { return ++filed, false; });
            EXPECT_EQ(filed, reference.count(keys[wanted]));
        }
        EXPECT_FALSE(index.find(12345, [](std::size_t) { return true; }));
    }
}

}  // namespace
}  // namespace zentrope
