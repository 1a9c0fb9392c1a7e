#pragma once
// The fixed content of the message registry, one list per subject, written
// as constant data so that it costs nothing until the registry is built.
//
// The conventions every template follows: a title is a short capitalised
// phrase without placeholders and without a final period; a content is two
// to six lines joined by "\n", with no line break at its end; placeholders
// are lower snake_case names in braces (the matrix equations also use the
// matrix names {A}, {B}, {C}, {X}, {Y} and {A_inv}), and the placeholder list
// names each once, in order of first occurrence.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "educational/message_registry.hpp"

namespace zentrope::catalogue {

// A short list of names stored inline, so a catalogue entry is constant data.
class PlaceholderList {
public:
    static constexpr std::size_t kCapacity = 8;

    constexpr PlaceholderList(std::initializer_list<std::string_view> names) {
        // A list too long fails to compile: the catalogue is constant data.
        if (names.size() > kCapacity) throw "too many placeholders";
        for (std::string_view name : names) names_[size_++] = name;
    }
    std::span<const std::string_view> view() const { return {names_.data(), size_}; }

private:
    std::array<std::string_view, kCapacity> names_{};
    std::size_t size_ = 0;
};

struct Entry {
    MessageKey key;
    std::string_view title;
    PlaceholderList placeholders;
    std::string_view content;
};

// Shorthands that keep the entries readable.
using enum MessageCategory;
using T = MessageType;

// Categories 0 to 3: linear, quadratic, system and polynomial equations.
std::span<const Entry> equation_templates();
// Categories 4 and 6: algebra and general advice.
std::span<const Entry> algebra_templates();
// Category 5.
std::span<const Entry> calculus_templates();
// Category 9.
std::span<const Entry> noncommutative_templates();
// Category 10.
std::span<const Entry> ode_templates();

}  // namespace zentrope::catalogue
