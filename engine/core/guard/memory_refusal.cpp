/*
 * Formats byte counts in decimal units and refuses, with a MemoryRefusal naming the operation, the
 * size asked for and the headroom left, any request larger than memory_headroom().
 */
#include "core/guard/memory_refusal.hpp"

#include <cstdio>

#include "core/guard/memory_headroom.hpp"

namespace zentrope {

std::string byte_count_text(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    int unit = -1;
    // Divides by 1000 until the value is below 1000, stopping at EB: 1024 bytes gives "1.0 KB" and
    // UINT64_MAX about "18.4 EB".
    while (value >= 1000 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

void ensure_memory_for(std::string_view operation, std::string_view what, std::uint64_t bytes) {
    const std::uint64_t headroom = memory_headroom();
    // A headroom of UINT64_MAX means nothing limits the process, so every request passes.
    if (bytes <= headroom) return;
    std::string message(operation);
    message += " needs ";
    message += what;
    message += ": at least ";
    message += byte_count_text(bytes);
    message += ", more than the ";
    message += byte_count_text(headroom);
    message += " that memory can still hold";
    throw MemoryRefusal(std::move(message));
}

}  // namespace zentrope
