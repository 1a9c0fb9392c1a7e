/*
 * Finds the FunctionId of a name at run time without searching the whole table. At compile time it
 * checks that kNames follows the id order and that every name after None starts with a lowercase
 * letter. It then sorts the ids by group (length, then first letter) into kOrdered and records
 * each group's range in kSlices. A lookup computes the name's group, takes its slice and compares
 * only the remaining bytes of those few names.
 */
#include "core/expression/function_identity.hpp"

#include <algorithm>

namespace zentrope {
namespace {

using function_ids::kNames;

// index_of relies on each id's entry sitting at its own index, so function_name(id) reads the
// right row.
constexpr bool table_follows_the_ids() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (index_of(kNames[i].id) != i) return false;
    return true;
}
static_assert(table_follows_the_ids(), "the identity table must list the ids in their order");

constexpr std::size_t kLetters = 26;

constexpr std::size_t longest_name() {
    std::size_t longest = 0;
    for (const FunctionIdName& f : kNames) longest = std::max(longest, f.name.size());
    return longest;
}
constexpr std::size_t kLongestName = longest_name();

constexpr bool names_start_with_a_letter() {
    // Starts at 1 because None's name is empty and is never looked up.
    for (std::size_t i = 1; i < kNames.size(); ++i) {
        const std::string_view name = kNames[i].name;
        if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
    }
    return true;
}
static_assert(names_start_with_a_letter(), "the lookup groups names by a first letter a-z");

// The ids of one length and first letter are kOrdered[begin, end).
struct Slice {
    std::uint8_t begin = 0;
    std::uint8_t end = 0;
};

// Needs a non-empty name. For example, "sin" gives 3·26 + 18 = 96, a different group from "sinh"
// (4·26 + 18).
constexpr std::size_t group_of(std::string_view name) {
    return name.size() * kLetters + static_cast<std::size_t>(name[0] - 'a');
}

// Every id but None, ordered by length, then first letter.
constexpr std::array<FunctionId, kFunctionIdCount - 1> kOrdered = [] {
    std::array<FunctionId, kFunctionIdCount - 1> ids{};
    for (std::size_t i = 1; i < kNames.size(); ++i) ids[i - 1] = kNames[i].id;
    // The sort keeps each group contiguous, so one [begin, end) range per group is enough.
    std::sort(ids.begin(), ids.end(), [](FunctionId a, FunctionId b) {
        return group_of(function_name(a)) < group_of(function_name(b));
    });
    return ids;
}();

constexpr std::array<Slice, (kLongestName + 1) * kLetters> kSlices = [] {
    std::array<Slice, (kLongestName + 1) * kLetters> slices{};
    for (std::size_t i = 0; i < kOrdered.size(); ++i) {
        Slice& slice = slices[group_of(function_name(kOrdered[i]))];
        // The first id met in a group sets begin; each later one only extends end.
        if (slice.begin == slice.end) slice.begin = static_cast<std::uint8_t>(i);
        slice.end = static_cast<std::uint8_t>(i + 1);
    }
    return slices;
}();

// Whether two names of the same length and first letter agree in the rest.
bool same_rest(std::string_view a, std::string_view b) {
    // Index 0 is skipped: the slice already matched length and first letter.
    for (std::size_t i = 1; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

FunctionId function_id(std::string_view name) noexcept {
    // These guards keep group_of inside kSlices. A name such as "Sin" gets None here.
    if (name.empty() || name.size() > kLongestName || name[0] < 'a' || name[0] > 'z') return FunctionId::None;
    const Slice slice = kSlices[group_of(name)];
    for (std::size_t i = slice.begin; i < slice.end; ++i)
        if (same_rest(function_name(kOrdered[i]), name)) return kOrdered[i];
    return FunctionId::None;
}

}  // namespace zentrope
