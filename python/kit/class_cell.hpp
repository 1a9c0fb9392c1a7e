#pragma once
// A class of the module: its type object is created from a spec once per
// process, on first use, and kept until the process ends.

#include "kit/python.hpp"

namespace zentrope::py {

class ClassCell {
public:
    explicit constexpr ClassCell(PyType_Spec& spec) noexcept : spec_(&spec) {}
    ClassCell(const ClassCell&) = delete;
    ClassCell& operator=(const ClassCell&) = delete;

    // The type object, created on the first call.  Absent with the Python
    // exception set when creation fails (a later call tries again).
    PyTypeObject* get() noexcept {
        if (!type_) type_ = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(spec_));
        return type_;
    }
    // The type object once `get` has succeeded (module start-up does that
    // before any instance can be asked for).
    PyTypeObject* existing() const noexcept { return type_; }

private:
    PyType_Spec* spec_;
    PyTypeObject* type_ = nullptr;
};

}  // namespace zentrope::py
