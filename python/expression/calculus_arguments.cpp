/*
 * Converts Python arguments into symbols: a single name from its str text, and a sequence by
 * applying that same conversion to each item.
 */
#include "expression/calculus_arguments.hpp"

namespace zentrope::py {

std::optional<Symbol> variable_argument(PyObject* value, const char* parameter) {
    std::optional<std::string_view> name = text_argument(value, parameter);
    if (!name) return std::nullopt;
    return Symbol::new_(*name);
}

std::optional<std::vector<Symbol>> variable_list_argument(PyObject* value, const char* parameter) {
    return sequence_argument<Symbol>(value, parameter, variable_argument);
}

}  // namespace zentrope::py
