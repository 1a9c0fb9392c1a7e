#include "expression/calculus_arguments.hpp"

#include "kit/owned_ref.hpp"

namespace zentrope::py {

std::optional<Symbol> variable_argument(PyObject* value, const char* parameter) {
    std::optional<std::string_view> name = text_argument(value, parameter);
    if (!name) return std::nullopt;
    return Symbol::new_(*name);
}

std::optional<std::vector<Symbol>> variable_list_argument(PyObject* value, const char* parameter) {
    if (PyUnicode_Check(value) || !PySequence_Check(value)) {
        set_argument_type_error(value, parameter, "Sequence");
        return std::nullopt;
    }
    Py_ssize_t count = PySequence_Size(value);
    if (count < 0) return std::nullopt;
    std::vector<Symbol> variables;
    variables.reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        OwnedRef item = OwnedRef::steal(PySequence_GetItem(value, i));
        if (!item) return std::nullopt;
        std::optional<Symbol> variable = variable_argument(item.get(), parameter);
        if (!variable) return std::nullopt;
        variables.push_back(std::move(*variable));
    }
    return variables;
}

}  // namespace zentrope::py
