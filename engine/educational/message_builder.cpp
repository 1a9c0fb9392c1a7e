/*
 * Turns a registry template into a Step. new_ fixes the key, and with_param collects name–value
 * pairs on an rvalue so calls chain on a temporary. build looks the key up and substitutes each
 * "{name}" through replace_all. The lookup happens only in build, so a missing template shows up
 * there as an empty optional.
 */
#include "educational/message_builder.hpp"

#include <algorithm>
#include <utility>

namespace zentrope {
namespace {

// Replaces every non-overlapping occurrence of `pattern`, scanning left to
// right; text just inserted is not searched again.
void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
    // An empty pattern would match at every position without advancing.
    if (pattern.empty()) return;
    std::string::size_type at = text.find(pattern);
    if (at == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::string::size_type from = 0;
    for (; at != std::string::npos; at = text.find(pattern, from)) {
        result.append(text, from, at - from).append(replacement);
        // Scanning resumes past the matched pattern, not inside the inserted text; "{x}+{x}" with
        // x = 2 gives "2+2".
        from = at + pattern.size();
    }
    result.append(text, from);
    text = std::move(result);
}

}  // namespace

MessageBuilder MessageBuilder::new_(MessageCategory category, MessageType message_type, std::uint8_t variant) {
    return MessageBuilder(MessageKey{category, message_type, variant});
}

MessageBuilder MessageBuilder::with_param(std::string_view name, std::string_view value) && {
    auto same_name = [&](const auto& param) { return param.first == name; };
    if (auto it = std::find_if(params_.begin(), params_.end(), same_name); it != params_.end())
        it->second.assign(value);
    else
        params_.emplace_back(std::string(name), std::string(value));
    return std::move(*this);
}

std::optional<Step> MessageBuilder::build() && {
    const MessageRegistry& registry = message_registry();
    auto found = registry.find(key_);
    if (found == registry.end()) return std::nullopt;
    const MessageTemplate& message = found->second;
    std::string description(message.content);
    std::string placeholder;
    for (const auto& [name, value] : params_) {
        placeholder.assign("{").append(name).append("}");
        // Each pass runs on the text left by earlier passes, so a value containing another
        // "{name}" can be filled by a later parameter.
        replace_all(description, placeholder, value);
    }
    Step step = Step::new_(message.title, {});
    step.description = std::move(description);
    return step;
}

}  // namespace zentrope
