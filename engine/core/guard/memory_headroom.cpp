#include "core/guard/memory_headroom.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zentrope {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// A small file of /proc or /sys read whole into `buffer`; nothing when it
// cannot be opened.
template <std::size_t N>
std::optional<std::string_view> read_small_file(const char* path, std::array<char, N>& buffer) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t total = 0;
    while (total < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + total, buffer.size() - total);
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return std::string_view(buffer.data(), total);
}

// The decimal number at the start of `text` after any blanks; nothing when
// there is none.
std::optional<std::uint64_t> leading_number(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    if (std::from_chars(text.data() + start, text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
    return value;
}

std::uint64_t left_under(std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; }

// The process's address-space size and its data size (data + stack), from
// /proc/self/statm (in pages: size resident shared text lib data).
struct ProcessSize {
    std::uint64_t address_space = 0;
    std::uint64_t data = 0;
};

std::optional<ProcessSize> process_size() {
    std::array<char, 256> buffer;
    std::optional<std::string_view> text = read_small_file("/proc/self/statm", buffer);
    if (!text) return std::nullopt;
    std::array<std::uint64_t, 6> fields{};
    const char* next = text->data();
    const char* end = next + text->size();
    for (std::uint64_t& field : fields) {
        while (next < end && *next == ' ') ++next;
        auto [after, error] = std::from_chars(next, end, field);
        if (error != std::errc()) return std::nullopt;
        next = after;
    }
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return ProcessSize{fields[0] * page, fields[5] * page};
}

// The soft limit of a resource; nothing when there is none.
std::optional<std::uint64_t> soft_limit(int resource) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return limit.rlim_cur;
}

// What RLIMIT_AS and RLIMIT_DATA leave; /proc is read only when one is set.
std::uint64_t limits_headroom() {
    std::optional<std::uint64_t> address_space = soft_limit(RLIMIT_AS);
    std::optional<std::uint64_t> data = soft_limit(RLIMIT_DATA);
    if (!address_space && !data) return kUnlimited;
    std::optional<ProcessSize> size = process_size();
    if (!size) return kUnlimited;
    return std::min(address_space ? left_under(*address_space, size->address_space) : kUnlimited,
                    data ? left_under(*data, size->data) : kUnlimited);
}

// The kB value of a line "Name:   value kB" of /proc/meminfo.
std::optional<std::uint64_t> meminfo_value(std::string_view text, std::string_view name) {
    std::size_t at = text.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    std::optional<std::uint64_t> kb = leading_number(text.substr(at + name.size()));
    if (!kb) return std::nullopt;
    return *kb * 1024;
}

// Free and reclaimable memory plus free swap.
std::uint64_t machine_headroom() {
    std::array<char, 8192> buffer;
    std::optional<std::string_view> text = read_small_file("/proc/meminfo", buffer);
    if (!text) return kUnlimited;
    std::optional<std::uint64_t> available = meminfo_value(*text, "\nMemAvailable:");
    if (!available) return kUnlimited;
    return *available + meminfo_value(*text, "\nSwapFree:").value_or(0);
}

// The names of a cgroup version's files: its limit, its usage, and the key
// of memory.stat that counts file pages the kernel can drop before it
// fails an allocation (usage counts them too).
struct CgroupFiles {
    const char* limit;
    const char* usage;
    const char* reclaimable;
};
constexpr CgroupFiles kVersion2{"memory.max", "memory.current", "inactive_file"};
constexpr CgroupFiles kVersion1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// The number of the line "key number" of a memory.stat text.
std::optional<std::uint64_t> stat_value(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.starts_with(key) && line.substr(key.size()).starts_with(' '))
            return leading_number(line.substr(key.size()));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return std::nullopt;
}

// What the memory limit of the group in `directory` leaves: "max" or a huge
// number means none.
std::uint64_t cgroup_headroom(const std::string& directory, const CgroupFiles& files) {
    std::array<char, 64> limit_buffer, usage_buffer;
    std::optional<std::string_view> limit_text = read_small_file((directory + files.limit).c_str(), limit_buffer);
    if (!limit_text) return kUnlimited;
    std::optional<std::uint64_t> limit = leading_number(*limit_text);
    if (!limit || *limit >= (std::uint64_t{1} << 62)) return kUnlimited;
    std::optional<std::string_view> usage_text = read_small_file((directory + files.usage).c_str(), usage_buffer);
    std::optional<std::uint64_t> usage = usage_text ? leading_number(*usage_text) : std::nullopt;
    if (!usage) return *limit;
    std::array<char, 8192> stat_buffer;
    std::optional<std::string_view> stat = read_small_file((directory + "memory.stat").c_str(), stat_buffer);
    const std::uint64_t reclaimable = stat ? stat_value(*stat, files.reclaimable).value_or(0) : 0;
    return left_under(*limit, *usage - std::min(*usage, reclaimable));
}

// The path of the process's group in one hierarchy of /proc/self/cgroup
// ("ID:CONTROLLERS:PATH" lines): v2's line has the ID 0 and no controllers,
// v1's memory controller is named among the controllers of its line.
std::optional<std::string_view> group_path(std::string_view self_cgroup, bool unified) {
    while (!self_cgroup.empty()) {
        const std::size_t end = self_cgroup.find('\n');
        std::string_view line = self_cgroup.substr(0, end);
        self_cgroup = end == std::string_view::npos ? std::string_view() : self_cgroup.substr(end + 1);
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (unified) {
            if (id == "0" && controllers.empty()) return path;
            continue;
        }
        for (std::string_view rest = controllers; !rest.empty();) {
            const std::size_t comma = rest.find(',');
            if (rest.substr(0, comma) == "memory") return path;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return std::nullopt;
}

// The least room that the limits of the group at `path` under `root` and
// of each group above it leave.  A directory of the path that is not there
// (the hierarchy is mounted from the container's own group, whose path
// outside the container /proc still shows) is skipped: the mount's root
// itself is always read.
std::uint64_t least_room_up_the_tree(const std::string& root, std::string_view path, const CgroupFiles& files) {
    std::uint64_t room = kUnlimited;
    std::string group(path);
    while (!group.empty() && group.back() == '/') group.pop_back();
    for (;;) {
        // A path that leads out of the mount (a group outside this cgroup
        // namespace shows as "/../...") names no directory under it.
        if (group.find("/..") == std::string::npos) room = std::min(room, cgroup_headroom(root + group + "/", files));
        if (group.empty()) return room;
        const std::size_t parent = group.rfind('/');
        group.resize(parent == std::string::npos ? 0 : parent);
    }
}

std::uint64_t container_headroom() {
    std::array<char, 4096> buffer;
    // Unreadable, the roots of both hierarchies are still read.
    const std::string_view self_cgroup = read_small_file("/proc/self/cgroup", buffer).value_or("0::/\n1:memory:/\n");
    // v2 with its memory controller is mounted at /sys/fs/cgroup (beside v1
    // it is mounted at /sys/fs/cgroup/unified, where v1 holds the memory
    // controller).
    return cgroup_headroom_from(self_cgroup, "/sys/fs/cgroup", "/sys/fs/cgroup/memory");
}

// Memory freed inside the allocator and kept there for reuse: glibc gives
// little of it back to the system (a heap shrinks only from its top, and
// space it mapped when the heap could not grow stays mapped), so after a
// large computation is freed the process's size, its resident memory and
// its group's usage stay where they were, though the next computation
// allocates from that memory first.  Counted as room, so that the call
// after one that ran out of memory is not refused for memory that is free.
// (Its free blocks may be scattered: one buffer larger than the largest of
// them needs new memory all the same, and fails as MemoryError when there
// is none; a big number, whose memory GMP cannot do without, asks
// memory_headroom_for_block instead.)
std::uint64_t allocator_free_bytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return ::mallinfo2().fordblks;
#else
    return 0;
#endif
}

std::uint64_t system_headroom() { return std::min({limits_headroom(), machine_headroom(), container_headroom()}); }

std::uint64_t with_allocator_free_bytes(std::uint64_t system_room) {
    const std::uint64_t free_inside = allocator_free_bytes();
    return system_room > kUnlimited - free_inside ? kUnlimited : system_room + free_inside;
}

// Whether one block of `bytes` can be had now.
bool block_can_be_allocated(double bytes) {
    void* block = std::malloc(static_cast<std::size_t>(bytes));
    std::free(block);
    return block != nullptr;
}

}  // namespace

std::uint64_t cgroup_headroom_from(std::string_view self_cgroup, const std::string& unified_root,
                                   const std::string& memory_root) {
    std::uint64_t room = kUnlimited;
    if (std::optional<std::string_view> path = group_path(self_cgroup, true))
        room = std::min(room, least_room_up_the_tree(unified_root, *path, kVersion2));
    if (std::optional<std::string_view> path = group_path(self_cgroup, false))
        room = std::min(room, least_room_up_the_tree(memory_root, *path, kVersion1));
    return room;
}

std::uint64_t memory_headroom_for(double bytes) {
    const std::uint64_t system_room = system_headroom();
    if (system_room == kUnlimited || static_cast<double>(system_room) >= bytes) return system_room;
    return with_allocator_free_bytes(system_room);
}

std::uint64_t memory_headroom_for_block(double bytes) {
    const std::uint64_t system_room = system_headroom();
    if (system_room == kUnlimited || static_cast<double>(system_room) >= bytes) return system_room;
    const std::uint64_t room = with_allocator_free_bytes(system_room);
    if (static_cast<double>(room) < bytes) return room;
    return block_can_be_allocated(bytes) ? room : system_room;
}

std::uint64_t memory_headroom() { return memory_headroom_for(std::numeric_limits<double>::infinity()); }

}  // namespace zentrope
