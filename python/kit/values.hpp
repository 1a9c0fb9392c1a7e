#pragma once
// New Python values built from engine data.

#include <cstddef>
#include <string_view>

#include "kit/owned_ref.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// A new str holding `text` (UTF-8); nullptr with the exception set on failure.
inline PyObject* new_str(std::string_view text) {
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// A new list of `count` items, the i-th the new reference `item(i)`; nullptr
// with the exception set as soon as one item fails.
template <typename Item>
PyObject* new_list(std::size_t count, Item item) {
    OwnedRef list = OwnedRef::steal(PyList_New(static_cast<Py_ssize_t>(count)));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* value = item(i);
        if (!value) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), value);
    }
    return list.release();
}

}  // namespace zentrope::py
