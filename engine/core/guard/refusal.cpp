#include "core/guard/refusal.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <limits>

#include "core/guard/memory_headroom.hpp"

namespace zentrope {

std::string byte_text(double bytes) {
    char text[64];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f bytes", bytes);
        return text;
    }
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
    std::size_t unit = 0;
    double value = bytes / 1024;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    // Whole KiB and MiB; a tenth for the larger units.
    std::snprintf(text, sizeof text, unit < 2 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string count_text(double count) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", count);
    return text;
}

namespace {

// What the process can still allocate, read as far as it takes to tell
// whether `bytes` fit; no allocation exceeds PTRDIFF_MAX, also where
// nothing else limits it.
double room_for_allocation(double bytes) {
    return std::min(static_cast<double>(memory_headroom_for(bytes)),
                    static_cast<double>(std::numeric_limits<std::ptrdiff_t>::max()));
}

std::string more_than_room(double room) {
    return ", more than the " + byte_text(room) + " this process can still allocate";
}

}  // namespace

void ensure_memory_for(std::string_view operation, std::string_view what, double bytes) {
    const double room = room_for_allocation(bytes);
    if (bytes <= room) return;
    throw Refused(std::string(operation) + " needs " + std::string(what) + ": at least " + byte_text(bytes) +
                  more_than_room(room));
}

double ensure_room_for_more(std::string_view work, double bytes, std::string_view what) {
    const double room = room_for_allocation(bytes);
    if (bytes <= room) return room;
    throw Refused(std::string(work) + " needs about " + byte_text(bytes) + " " + std::string(what) +
                  more_than_room(room));
}

void refuse_as_run_out_of_memory(std::string_view work, std::string_view what, std::string_view when) {
    const double room = room_for_allocation(std::numeric_limits<double>::infinity());
    throw Refused(std::string(work) + " needs more " + std::string(what) + " than the " + byte_text(room) +
                  " this process can still allocate: memory ran out " + std::string(when));
}

void ensure_time_for_text(std::string_view operation, std::string_view what, double bytes) {
    if (bytes <= kLongestStreamedText) return;
    throw Refused(std::string(operation) + " needs " + std::string(what) + ": at least " + byte_text(bytes) +
                  ", more than the " + byte_text(kLongestStreamedText) +
                  " of text that can be written in about a second");
}

namespace detail {

void refuse_unless_room(double bytes, const std::string& work) {
    const double room = room_for_allocation(bytes);
    if (bytes <= room) return;
    throw Refused(work + " needs about " + byte_text(bytes) + more_than_room(room));
}

}  // namespace detail
}  // namespace zentrope
