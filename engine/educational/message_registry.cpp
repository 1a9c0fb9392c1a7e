/*
 * Builds the message registry from the five catalogue parts and hands out the one shared instance.
 * BuiltOnce runs init_message_registry on the first call to message_registry.
 */
#include "educational/message_registry.hpp"

#include "core/once/built_once.hpp"
#include "educational/catalogue/message_catalogue.hpp"

namespace zentrope {
namespace {

constinit BuiltOnce<MessageRegistry> registry_cell(init_message_registry);

}  // namespace

MessageRegistry init_message_registry() {
    MessageRegistry registry;
    for (auto part : {catalogue::equation_templates(), catalogue::algebra_templates(),
                      catalogue::calculus_templates(), catalogue::noncommutative_templates(),
                      catalogue::ode_templates()}) {
        for (const catalogue::Entry& entry : part)
            registry.emplace(entry.key, MessageTemplate{entry.title, entry.content, entry.placeholders.view()});
    }
    return registry;
}

const MessageRegistry& message_registry() { return registry_cell.get(); }

bool message_registry_is_built() noexcept { return registry_cell.is_built(); }

}  // namespace zentrope
