// Big numbers and memory: the checks before big-number operations, and the
// reserve behind GMP's allocation functions when malloc fails anyway.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/number.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/memory_headroom.hpp"
#include "core/guard/refusal.hpp"
#include "refusal_test_support.hpp"

namespace zentrope {
namespace {

using testing::refusal_of;

TEST(BigNumberMemory, SmallOperationsPassAndImpossibleOnesThrow) {
    EXPECT_NO_THROW(ensure_room_for(mpz_class(7), mpz_class("123456789012345678901234567890")));
    EXPECT_NO_THROW(ensure_room_for_result(1e6));
    // Beyond GMP's own limit on one number, and beyond any machine.
    EXPECT_THROW(ensure_room_for_result(1e13), std::bad_alloc);
    EXPECT_THROW(detail::check_work_slowly({BigWork::DecimalText, 3.33e12}, false), std::bad_alloc);
    EXPECT_GT(memory_headroom(), std::uint64_t{1} << 20);
}

mpz_class power_of_two(unsigned long bits) {
    mpz_class v;
    mpz_setbit(v.get_mpz_t(), bits);
    return v;
}

TEST(BigNumberMemory, OnlyWorkBeyondMemoryOrAnyUseIsRefused) {
    // Far beyond the sizes that were once fixed caps on one operation
    // (2^23 bits for the smaller operand, 10^7 decimal digits).
    const mpz_class big = power_of_two((1ul << 24) - 1);
    EXPECT_NO_THROW(ensure_room_for(big, big));
    EXPECT_NO_THROW(detail::check_work_slowly({BigWork::DecimalRead, 3.33e7}, false));
    // Work that no one can wait for, also where the memory is there.
    EXPECT_LT(beyond_use_seconds(), 600.0);
    EXPECT_GT(estimated_seconds(BigWork::Product, 0x1p36, 0x1p36), beyond_use_seconds());
    EXPECT_FALSE(result_within_reach(1e12));  // 10^(10^12) stays a power at once
    EXPECT_TRUE(result_within_reach(1e7));
    const std::string message =
        refusal_of([] { detail::check_work_slowly({BigWork::Product, 0x1p36, 0x1p36}, false); });
    EXPECT_EQ(message.rfind("a product of numbers of 68719476736 and 68719476736 bits is refused: it would take about ",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(" minutes, beyond any use of one operation (the bound is 5 minutes)"), std::string::npos)
        << message;
}

TEST(BigNumberMemory, ACallInPlaceIsBoundedByTheTimeCtrlCWaits) {
    // A gcd of numbers of 2^26 bits takes tens of seconds in one GMP call:
    // refused in place (the stoppable operations run it).
    const mpz_class big = power_of_two((1ul << 26) - 1);
    std::string message = refusal_of([&] { ensure_room_for(big, big, BigWork::Gcd); });
    EXPECT_EQ(message.rfind("a gcd of numbers of 67108864 and 67108864 bits is refused here: it would take about ", 0),
              0u)
        << message;
    EXPECT_NE(message.find(" in one step that Ctrl-C cannot stop (the bound is 4 s)"), std::string::npos) << message;
    // Their product is short.
    EXPECT_NO_THROW(ensure_room_for(big, big, BigWork::Product));
}

TEST(Refusal, ABufferBeyondMemoryIsRefusedNamingTheWork) {
    EXPECT_NO_THROW(ensure_room_for_bytes(1e6, [] { return std::string("small"); }));
    std::string message = refusal_of([] { ensure_room_for_bytes(1e21, [] { return std::string("a table"); }); });
    EXPECT_EQ(message.rfind("a table needs about 867.4 EiB, more than the ", 0), 0u) << message;
    EXPECT_EQ(byte_text(512), "512 bytes");
    EXPECT_EQ(byte_text(64 << 20), "64 MiB");
    EXPECT_EQ(byte_text(1.5 * (1 << 30)), "1.5 GiB");
}

// The size a text of byte_text's stands for, in bytes.
double bytes_shown(const std::string& text) {
    static const std::vector<std::string> units{"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
    const std::size_t space = text.find(' ');
    const auto unit = std::find(units.begin(), units.end(), text.substr(space + 1));
    EXPECT_NE(unit, units.end()) << text;
    return std::stod(text.substr(0, space)) * std::pow(1024.0, static_cast<double>(unit - units.begin()));
}

TEST(Refusal, ANeedIsShownLargerThanTheRoomItIsRefusedAgainst) {
    constexpr double MiB = 1 << 20, GiB = 1 << 30;
    const struct {
        double need, room;
        const char* need_text;
        const char* room_text;
    } cases[] = {
        {48 * MiB, 6 * MiB, "48 MiB", "6 MiB"},             // apart as usual
        {9.625 * MiB, 9.375 * MiB, "10 MiB", "9 MiB"},      // rounded apart
        {9.375 * MiB, 9.125 * MiB, "9.4 MiB", "9.1 MiB"},   // both "9 MiB" as usual
        {9.0625 * MiB, 9.0546875 * MiB, "9.06 MiB", "9.05 MiB"},  // both "9.1 MiB" too
        {1024.25 * MiB, 1023.75 * MiB, "1.0002 GiB", "0.9998 GiB"},  // "1.0 GiB" and "1024 MiB"
        {2.5 * GiB + 1, 2.5 * GiB, "2.500000001 GiB", "2.500000000 GiB"},
    };
    for (const auto& c : cases) {
        auto [need, room] = byte_texts_apart(c.need, c.room);
        EXPECT_EQ(need, c.need_text) << c.need;
        EXPECT_EQ(room, c.room_text) << c.room;
    }
    // Across the magnitudes, also a room the next double below the need, a
    // byte or a part in a million below it.
    for (double need = 100; need < 1e300; need *= 1.37)
        for (double room : {std::nextafter(need, 0.0), need - 1, need * (1 - 1e-6), need * 0.97, need * 0.5}) {
            if (!(room < need)) continue;  // a byte below 2^53 and more is the need itself
            auto [need_text, room_text] = byte_texts_apart(need, room);
            EXPECT_GT(bytes_shown(need_text), bytes_shown(room_text)) << need_text << " " << room_text;
        }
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

// A big number kept by its owner and copied into a number of an expression
// where the memory is gone (a result of 64 MiB, the process 16 MiB from its
// limit): the copy asks first and is refused, where unasked it would need
// more than the reserve holds and end the process.
void copy_a_big_value_without_its_memory() {
    install_big_number_allocator();
    const mpz_class big = power_of_two(std::uint64_t{1} << 29);
    const mpq_class fraction(big, 3);
    const rlim_t limit = address_space_in_use() + (std::uint64_t{16} << 20);
    rlimit as{limit, limit};
    if (setrlimit(RLIMIT_AS, &as) != 0) std::exit(2);
    if (refusal_of([&] { integer_number(big); }).empty()) std::exit(3);
    if (refusal_of([&] { reduced_number(fraction); }).empty()) std::exit(4);
    std::exit(0);
}

TEST(BigNumberMemory, ACopyOfABigValueAsksForItsMemory) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    EXPECT_EXIT(copy_a_big_value_without_its_memory(), ::testing::ExitedWithCode(0), "");
}

// The same where the memory the allocator holds free would make the copy
// fit, but only in pieces of 256 KiB (every other block of the heap freed):
// one block of the number cannot be had there, and unasked the copy would
// need more than the system and the reserve give.
void copy_a_big_value_beside_scattered_free_memory() {
    install_big_number_allocator();
    const mpz_class big = power_of_two(std::uint64_t{1} << 29);  // 64 MiB
    mallopt(M_MMAP_THRESHOLD, 1 << 20);                          // the pieces come from the heap
    std::vector<void*> pieces(512);
    for (void*& piece : pieces)
        if (!(piece = std::malloc(256 << 10))) std::exit(2);
    for (std::size_t k = 0; k < pieces.size(); k += 2) std::free(pieces[k]);
    const rlim_t limit = address_space_in_use() + (std::uint64_t{16} << 20);
    rlimit as{limit, limit};
    if (setrlimit(RLIMIT_AS, &as) != 0) std::exit(2);
    if (memory_headroom_for(64 << 20) < (std::uint64_t{64} << 20)) std::exit(3);  // the pieces count as room
    if (refusal_of([&] { integer_number(big); }).empty()) std::exit(4);
    std::exit(0);
}

TEST(BigNumberMemory, ACopyOfABigValueIsRefusedWhereFreeMemoryIsInPieces) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    EXPECT_EXIT(copy_a_big_value_beside_scattered_free_memory(), ::testing::ExitedWithCode(0), "");
}

// What GMP allocates while `work` runs, in bytes.
std::size_t gmp_bytes_counted = 0;
void* (*uncounted_allocate)(std::size_t) = nullptr;
void* (*uncounted_reallocate)(void*, std::size_t, std::size_t) = nullptr;
void* counted_allocate(std::size_t bytes) {
    gmp_bytes_counted += bytes;
    return uncounted_allocate(bytes);
}
void* counted_reallocate(void* block, std::size_t old_bytes, std::size_t bytes) {
    gmp_bytes_counted += bytes > old_bytes ? bytes - old_bytes : 0;
    return uncounted_reallocate(block, old_bytes, bytes);
}

template <typename Work>
std::size_t gmp_bytes_allocated_by(Work work) {
    void (*free_block)(void*, std::size_t) = nullptr;
    mp_get_memory_functions(&uncounted_allocate, &uncounted_reallocate, &free_block);
    mp_set_memory_functions(counted_allocate, counted_reallocate, free_block);
    gmp_bytes_counted = 0;
    work();
    mp_set_memory_functions(uncounted_allocate, uncounted_reallocate, free_block);
    return gmp_bytes_counted;
}

// A big result given up by its owner (an rvalue) goes into the number as it
// is: no copy, whose memory may have been taken since the result was made.
TEST(BigNumberMemory, ABigValueGivenUpMovesIntoItsNumber) {
    mpz_class a = power_of_two(1ul << 24), b = power_of_two(1ul << 24) + 1, c = a + 3, d = a + 5;
    const std::size_t bytes = gmp_bytes_allocated_by([&] {
        EXPECT_TRUE(integer_number(std::move(a)).is_big_integer());
        EXPECT_TRUE(reduced_number(fraction_of(std::move(b), 7)).is_rational());
        EXPECT_TRUE(exact_number(fraction_of(std::move(c), 1)).is_big_integer());
        EXPECT_TRUE(reduced_number(fraction_of(std::move(d), 1)).is_big_integer());
    });
    EXPECT_LT(bytes, 1024u);  // a few limbs of denominators, against 2 MiB for one copy
}

}  // namespace
}  // namespace zentrope
