// Big numbers and memory: the checks before big-number operations, and the
// reserve behind GMP's allocation functions when malloc fails anyway.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <vector>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/memory_headroom.hpp"
#include "core/guard/refusal.hpp"

namespace zentrope {
namespace {

TEST(BigNumberMemory, SmallOperationsPassAndImpossibleOnesThrow) {
    EXPECT_NO_THROW(ensure_room_for(mpz_class(7), mpz_class("123456789012345678901234567890")));
    EXPECT_NO_THROW(ensure_room_for_result(1e6));
    // Beyond GMP's own limit on one number, and beyond any machine.
    EXPECT_THROW(ensure_room_for_result(1e13), std::bad_alloc);
    EXPECT_THROW(ensure_room_for_decimal(1e12), std::bad_alloc);
    EXPECT_GT(memory_headroom(), std::uint64_t{1} << 20);
}

mpz_class power_of_two(unsigned long bits) {
    mpz_class v;
    mpz_setbit(v.get_mpz_t(), bits);
    return v;
}

// The message of the refusal `check` throws; empty when it throws none.
template <typename Check>
std::string refusal_of(Check check) {
    try {
        check();
    } catch (const Refused& refused) {
        return refused.what();
    }
    return "";
}

TEST(BigNumberMemory, OneOperationBeyondItsCapIsRefusedNamingItsSizeAndBound) {
    // At the caps: the smaller operand of 2^23 bits, 2^26 bits in all.
    const mpz_class smaller_cap = power_of_two((1ul << 23) - 1), big = power_of_two((1ul << 26) - (1ul << 23) - 1);
    EXPECT_NO_THROW(ensure_room_for(smaller_cap, smaller_cap));
    EXPECT_NO_THROW(ensure_room_for(smaller_cap, big));
    EXPECT_NO_THROW(ensure_room_for_decimal(1e7));
    // One limb more.
    const mpz_class beyond = power_of_two(1ul << 23);
    std::string message = refusal_of([&] { ensure_room_for(beyond, beyond); });
    EXPECT_EQ(message, "big-number arithmetic on numbers of 8388672 and 8388672 bits is refused: one operation is "
                       "bounded at 67108864 bits in all and 8388608 bits for the smaller number, so that one step ends "
                       "within about a second and Ctrl-C is not kept waiting");
    message = refusal_of([&] { ensure_room_for(mpq_class(1), power_of_two(1ul << 26)); });
    EXPECT_NE(message.find("numbers of 128 and 67108928 bits is refused"), std::string::npos) << message;
    message = refusal_of([] { ensure_room_for_result(1e8); });
    EXPECT_NE(message.find("a big number of 100000000 bits is refused: one number is bounded at 67108864 bits"),
              std::string::npos)
        << message;
    message = refusal_of([] { ensure_room_for_decimal(1e7 + 1); });
    EXPECT_NE(message.find("decimal text of a number of 10000001 digits is refused"), std::string::npos) << message;
}

TEST(Refusal, ABufferBeyondMemoryIsRefusedNamingTheWork) {
    EXPECT_NO_THROW(ensure_room_for_bytes(1e6, [] { return std::string("small"); }));
    std::string message = refusal_of([] { ensure_room_for_bytes(1e21, [] { return std::string("a table"); }); });
    EXPECT_EQ(message.rfind("a table needs about 867.4 EiB, more than the ", 0), 0u) << message;
    EXPECT_EQ(byte_text(512), "512 bytes");
    EXPECT_EQ(byte_text(64 << 20), "64 MiB");
    EXPECT_EQ(byte_text(1.5 * (1 << 30)), "1.5 GiB");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

std::uint64_t address_space_in_use() {
    unsigned long long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%llu", &pages) != 1) std::abort();
    std::fclose(statm);
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Numbers made without any check until malloc fails: GMP then finishes on
// the reserve instead of ending the process, the next check throws, and once
// the memory is free again the reserve is armed and work resumes.
void exhaust_memory_behind_gmp() {
    install_big_number_allocator();
    const rlim_t limit = address_space_in_use() + (std::uint64_t{96} << 20);
    rlimit as{limit, limit};
    if (setrlimit(RLIMIT_AS, &as) != 0) std::exit(2);
    std::vector<mpz_class> numbers(1000);
    std::size_t made = 0;
    while (!detail::big_number_reserve_spent.load() && made < numbers.size()) {
        mpz_setbit(numbers[made++].get_mpz_t(), 32 << 20);  // 4 MB, unchecked
    }
    if (!detail::big_number_reserve_spent.load()) std::exit(3);
    try {
        ensure_room_for_bits(1);
        std::exit(4);
    } catch (const std::bad_alloc&) {
    }
    numbers = {};
    rearm_big_number_reserve();
    try {
        ensure_room_for_bits(1);
    } catch (const std::bad_alloc&) {
        std::exit(5);
    }
    std::exit(0);
}

TEST(BigNumberMemory, MallocFailingInsideGmpSpendsTheReserve) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    EXPECT_EXIT(exhaust_memory_behind_gmp(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zentrope
