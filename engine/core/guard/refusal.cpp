#include "core/guard/refusal.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "core/guard/memory_headroom.hpp"

namespace zentrope {

namespace {

constexpr const char* kByteUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};

// A size in the largest unit of which it is 1 or more (bytes below 1 KiB).
struct ScaledSize {
    double value;
    std::size_t unit;
};

ScaledSize scaled_size(double bytes) {
    ScaledSize size{bytes, 0};
    while (size.value >= 1024 && size.unit + 1 < std::size(kByteUnits)) {
        size.value /= 1024;
        ++size.unit;
    }
    return size;
}

// Whole bytes, KiB and MiB; a tenth for the larger units.
int usual_decimals(std::size_t unit) { return unit <= 2 ? 0 : 1; }

// Room for the largest double in YiB with 20 decimals.
constexpr std::size_t kSizeTextBytes = 400;

std::string size_text(double value, std::size_t unit, int decimals) {
    char text[kSizeTextBytes];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, kByteUnits[unit]);
    return text;
}

// The size byte_text shows, in bytes: what a reader takes it for.
double shown_bytes(double bytes) {
    const ScaledSize size = scaled_size(bytes);
    char number[kSizeTextBytes];
    std::snprintf(number, sizeof number, "%.*f", usual_decimals(size.unit), size.value);
    return std::strtod(number, nullptr) * std::pow(1024.0, static_cast<double>(size.unit));
}

}  // namespace

std::string byte_text(double bytes) {
    const ScaledSize size = scaled_size(bytes);
    return size_text(size.value, size.unit, usual_decimals(size.unit));
}

std::pair<std::string, std::string> byte_texts_apart(double need, double room) {
    if (!(need > room) || shown_bytes(need) > shown_bytes(room)) return {byte_text(need), byte_text(room)};
    // Rounded alike ("9 MiB" and "9 MiB", or "1024 MiB" and "1.0 GiB"): both
    // in the need's unit, with the decimals that tell them apart.
    const ScaledSize size = scaled_size(need);
    const double scale = std::pow(1024.0, static_cast<double>(size.unit));
    for (int decimals = usual_decimals(size.unit) + 1; decimals <= 20; ++decimals) {
        std::string need_text = size_text(need / scale, size.unit, decimals);
        std::string room_text = size_text(room / scale, size.unit, decimals);
        if (need_text != room_text) return {std::move(need_text), std::move(room_text)};
    }
    return {byte_text(need), byte_text(room)};  // not reached: two doubles differ within 20 decimals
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

// "<need>, more than the <room> this process can still allocate", the
// need shown larger than the room.
std::string need_beyond_room(double need, double room) {
    auto [need_text, room_text] = byte_texts_apart(need, room);
    return need_text + ", more than the " + room_text + " this process can still allocate";
}

}  // namespace

void ensure_memory_for(std::string_view operation, std::string_view what, double bytes) {
    const double room = room_for_allocation(bytes);
    if (bytes <= room) return;
    throw Refused(std::string(operation) + " needs " + std::string(what) + ": at least " +
                  need_beyond_room(bytes, room));
}

double ensure_room_for_more(std::string_view work, double bytes, std::string_view what) {
    const double room = room_for_allocation(bytes);
    if (bytes <= room) return room;
    auto [need_text, room_text] = byte_texts_apart(bytes, room);
    throw Refused(std::string(work) + " needs about " + need_text + " " + std::string(what) + ", more than the " +
                  room_text + " this process can still allocate");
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
    throw Refused(work + " needs about " + need_beyond_room(bytes, room));
}

}  // namespace detail
}  // namespace zentrope
