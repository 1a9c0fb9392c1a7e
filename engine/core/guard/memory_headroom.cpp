#include "core/guard/memory_headroom.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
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

// What a cgroup's memory limit leaves: "max" or a huge number means none.
std::uint64_t cgroup_headroom(const char* limit_file, const char* usage_file) {
    std::array<char, 64> limit_buffer, usage_buffer;
    std::optional<std::string_view> limit_text = read_small_file(limit_file, limit_buffer);
    if (!limit_text) return kUnlimited;
    std::optional<std::uint64_t> limit = leading_number(*limit_text);
    if (!limit || *limit >= (std::uint64_t{1} << 62)) return kUnlimited;
    std::optional<std::string_view> usage_text = read_small_file(usage_file, usage_buffer);
    std::optional<std::uint64_t> usage = usage_text ? leading_number(*usage_text) : std::nullopt;
    return usage ? left_under(*limit, *usage) : kUnlimited;
}

std::uint64_t container_headroom() {
    return std::min(cgroup_headroom("/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"),
                    cgroup_headroom("/sys/fs/cgroup/memory/memory.limit_in_bytes",
                                    "/sys/fs/cgroup/memory/memory.usage_in_bytes"));
}

}  // namespace

std::uint64_t memory_headroom() {
    return std::min({limits_headroom(), machine_headroom(), container_headroom()});
}

}  // namespace zentrope
