/*
 * Converts a Python dict into a SubstitutionMap, checking each key as text and each value as a
 * PyExpression in the dict's iteration order, and stops at the first entry that fails.
 */
#include "expression/substitution_argument.hpp"

#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"

namespace zentrope::py {

std::optional<SubstitutionMap> substitution_map_argument(PyObject* value, const char* parameter) {
    if (!PyDict_Check(value)) {
        set_argument_type_error(value, parameter, "PyDict");
        return std::nullopt;
    }
    SubstitutionMap map;
    map.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(value)));
    Py_ssize_t position = 0;
    PyObject *key, *item;
    while (PyDict_Next(value, &position, &key, &item)) {
        std::optional<std::string_view> name = text_argument(key, parameter);
        if (!name) return std::nullopt;
        std::optional<Expression> expression = expression_argument(item, parameter);
        if (!expression) return std::nullopt;
        // The name is copied into a `std::string` because the view refers to the key's own buffer.
        // `insert_or_assign` keeps the last value if a name repeats.
        map.insert_or_assign(std::string(*name), std::move(*expression));
    }
    return map;
}

}  // namespace zentrope::py
