#pragma once
// Makes an explanation step from a template of the message registry:
//
//     std::optional<Step> step =
//         MessageBuilder::new_(MessageCategory::Calculus, MessageType::ConstantRule, 0)
//             .with_param("constant", "5")
//             .build();
//
// The step's title is the template's; its description is the template's
// content with every "{name}" replaced by the value given for that name.
// Placeholders without a value stay as written, braces included.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "educational/message_registry.hpp"
#include "educational/step.hpp"

namespace zentrope {

class MessageBuilder {
public:
    // A builder for the template under this key, without parameters.
    // (Named with a trailing underscore: `new` is reserved.)
    static MessageBuilder new_(MessageCategory category, MessageType message_type, std::uint8_t variant);

    // Sets the value of one placeholder; a name given again keeps the last value.
    MessageBuilder with_param(std::string_view name, std::string_view value) &&;

    // The step, or nothing when the registry has no template under the key.
    // The step has rule "Custom", no LaTeX and the expression 0; the
    // parameters are applied in the order they were first given.
    std::optional<Step> build() &&;

    const MessageKey& key() const { return key_; }

private:
    explicit MessageBuilder(MessageKey key) : key_(key) {}

    MessageKey key_;
    // One entry per name, in the order of the first with_param for it.
    std::vector<std::pair<std::string, std::string>> params_;
};

}  // namespace zentrope
