#include "kit/errors.hpp"

#include <exception>
#include <new>

#include "core/guard/depth_guard.hpp"
#include "core/guard/refusal.hpp"

namespace zentrope::py {

void set_error_from_current_exception() noexcept {
    try {
        throw;
    } catch (const Refused& refused) {
        rearm_big_number_reserve();
        set_error(PyExc_MemoryError, refused.what());
    } catch (const std::bad_alloc&) {
        // An allocation failed that no size check foresaw: say so, rather
        // than raise a MemoryError without a word.
        rearm_big_number_reserve();
        set_error(PyExc_MemoryError, "Out of memory: this computation needed more memory than the process could allocate");
    } catch (const DepthLimitExceeded& e) {
        PyErr_SetString(PyExc_RecursionError, e.what());
    } catch (const StopRequested&) {
        // The signal check that asked for the stop left its exception set.
        if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "Unknown internal error");
    }
}

void set_error(PyObject* type, std::string_view message) noexcept {
    PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
    if (!text) return;  // the decoding error is set instead
    PyErr_SetObject(type, text);
    Py_DECREF(text);
}

}  // namespace zentrope::py
