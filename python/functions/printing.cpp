// init_printing and pprint: the printing settings and printing to Python's
// sys.stdout.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <optional>
#include <string_view>

#include "expression/printing_config.hpp"
#include "expression/py_expression.hpp"
#include "formatter/simple.hpp"
#include "functions/module_functions.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {

// The one printing configuration, initialised at compile time by constinit; init_printing replaces
// it under the exclusive lock, and readers such as _repr_latex_ take the shared lock.
constinit SharedPrintingConfig printing_config{};

namespace {

// No argument is required: each missing one gets the default given where init_printing reads it.
constexpr Parameters<3> kInitPrinting{"init_printing", {"use_latex", "latex_mode", "unicode"}, 0};
constexpr Parameters<2> kPprint{"pprint", {"expr", "use_unicode"}, 1};

// Names match exactly, case included; any other name gives nullopt, which init_printing turns into
// ValueError.
std::optional<LatexMode> latex_mode_named(std::string_view name) {
    if (name == "mathjax") return LatexMode::MathJax;
    if (name == "png") return LatexMode::Png;
    if (name == "svg") return LatexMode::Svg;
    return std::nullopt;
}

// Writes `text` through whatever object sys.stdout is now, then flushes it,
// so redirection and notebook capture see the output.  Errors of sys.stdout
// propagate unchanged.
bool write_to_python_stdout(const std::string& text) {
    // sys and sys.stdout are looked up on every call; each failing step returns false with the
    // error the failing call set, and OwnedRef drops the references on every path.
    OwnedRef sys = OwnedRef::steal(PyImport_ImportModule("sys"));
    if (!sys) return false;
    OwnedRef out = OwnedRef::steal(PyObject_GetAttrString(sys.get(), "stdout"));
    if (!out) return false;
    OwnedRef written = OwnedRef::steal(
        PyObject_CallMethod(out.get(), "write", "s#", text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!written) return false;
    return static_cast<bool>(OwnedRef::steal(PyObject_CallMethod(out.get(), "flush", nullptr)));
}

}  // namespace

PyObject* init_printing_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kInitPrinting, args, nargs, kwnames);
        if (!bound) return nullptr;
        // All three are converted, in parameter order, before any is used.
        std::optional<bool> use_latex = bool_argument_or((*bound)[0], "use_latex", true);
        if (!use_latex) return nullptr;
        std::optional<std::string_view> mode_name = text_argument_or((*bound)[1], "latex_mode", "mathjax");
        if (!mode_name) return nullptr;
        std::optional<bool> unicode = bool_argument_or((*bound)[2], "unicode", true);
        if (!unicode) return nullptr;
        // The mode name is checked only after all three conversions, so a bad unicode value is
        // reported before a bad latex_mode name.
        std::optional<LatexMode> mode = latex_mode_named(*mode_name);
        if (!mode) {
            PyErr_SetString(PyExc_ValueError, "latex_mode must be 'mathjax', 'png', or 'svg'");
            return nullptr;
        }
        // The lock is taken only after every check passes, so a failing call keeps the old
        // settings; the whole config is replaced at once, so a reader never sees a mix of old and
        // new fields.
        std::unique_lock<std::shared_mutex> writing(printing_config.lock);
        printing_config.config = PrintingConfig{*use_latex, *unicode, *mode};
        Py_RETURN_NONE;
    });
}

PyObject* pprint_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kPprint, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> expression = expression_argument((*bound)[0], "expr");
        if (!expression) return nullptr;
        std::optional<bool> use_unicode = bool_argument_or((*bound)[1], "use_unicode", true);
        if (!use_unicode) return nullptr;
        // pprint does not read printing_config: unicode comes from its own argument, and unlike
        // str() a formatting failure raises RuntimeError instead of becoming text.
        FormatResult text = to_simple_with_depth(*expression, SimpleContext{std::nullopt, *use_unicode}, 0);
        if (auto* error = std::get_if<FormattingError>(&text)) {
            std::string message = "Failed to format expression: " + error->fmt_debug();
            PyErr_SetString(PyExc_RuntimeError, message.c_str());
            return nullptr;
        }
        if (!write_to_python_stdout(std::get<std::string>(text) + "\n")) return nullptr;
        Py_RETURN_NONE;
    });
}

}  // namespace zentrope::py
