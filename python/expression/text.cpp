// Parsing and rendering of PyExpression: parse, parse_with_config, the
// formatting methods, str, repr and the notebook hook _repr_latex_.

#include "expression/text.hpp"

#include <mutex>
#include <shared_mutex>
#include <variant>

#include "core/expression/structural_text.hpp"
#include "core/guard/refusal.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "expression/printing_config.hpp"
#include "formatter/latex/expressions.hpp"
#include "formatter/simple.hpp"
#include "formatter/wolfram.hpp"
#include "functions/registry/function_registry.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/one_time.hpp"
#include "parser/parser.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<1> kParse{"parse", {"input"}};
constexpr Parameters<2> kParseWithConfig{"parse_with_config", {"input", "enable_implicit_multiplication"}};

// The formatting methods never raise: an error becomes its message as text.
std::string text_or_error(FormatResult result) {
    if (auto* error = std::get_if<FormattingError>(&result)) return "Error: " + error->fmt_display();
    return std::get<std::string>(std::move(result));
}

std::string to_latex_string(const Expression& expression) {
    return text_or_error(to_latex_with_depth(expression, LaTeXContext{}, 0));
}

PyObject* new_str(const std::string& text) {
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// Renders the receiver with `render` into a new str.
template <typename Render>
PyObject* rendered(PyObject* self, Render render) {
    return guarded([&]() -> PyObject* {
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        return new_str(render(*receiver));
    });
}

}  // namespace

std::optional<Expression> parse_or_value_error(std::string_view text, bool implicit_multiplication) {
    ParseResult result = Parser::parse(text, ParserConfig{implicit_multiplication});
    if (auto* error = std::get_if<ParseError>(&result)) {
        std::string message = "Parse error: " + error->message();
        PyErr_SetString(PyExc_ValueError, message.c_str());
        return std::nullopt;
    }
    return std::get<Expression>(std::move(result));
}

// The parser's result is already canonical: it is not simplified again.
PyObject* expression_parse(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kParse, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> input = text_argument((*bound)[0], "input");
        if (!input) return nullptr;
        std::optional<Expression> parsed = parse_or_value_error(*input);
        return parsed ? wrap_expression(std::move(*parsed)) : nullptr;
    });
}

PyObject* expression_parse_with_config(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kParseWithConfig, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> input = text_argument((*bound)[0], "input");
        if (!input) return nullptr;
        std::optional<bool> implicit = bool_argument((*bound)[1], "enable_implicit_multiplication");
        if (!implicit) return nullptr;
        std::optional<Expression> parsed = parse_or_value_error(*input, *implicit);
        return parsed ? wrap_expression(std::move(*parsed)) : nullptr;
    });
}

std::string to_simple_string(const Expression& expression) {
    return text_or_error(to_simple_with_depth(expression, SimpleContext{}, 0));
}

PyObject* expression_to_latex(PyObject* self, PyObject*) { return rendered(self, to_latex_string); }
PyObject* expression_to_simple(PyObject* self, PyObject*) { return rendered(self, to_simple_string); }

// Function heads come from the registry, built here first if need be so that
// the wait for it happens without the interpreter lock.
PyObject* expression_to_wolfram(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        build_once_without_interpreter_lock(FunctionRegistry::is_built, FunctionRegistry::ensure_built);
        return rendered(self, [](const Expression& e) { return text_or_error(to_wolfram(e)); });
    });
}
PyObject* expression_str(PyObject* self) { return rendered(self, to_simple_string); }
PyObject* expression_repr(PyObject* self) {
    return rendered(self, [](const Expression& e) { return "PyExpression(" + to_simple_string(e) + ")"; });
}

namespace {

// The structural text that the notebook shows in place of LaTeX that
// cannot be written; absent when it would take too long to write or could
// not be held (a graph of shared subtrees can stand for gigabytes).
std::optional<std::string> structural_text_to_show(const Expression& e) {
    std::string text;
    try {
        stream_measured_structural_text(
            e, [&](std::string_view piece) { text += piece; },
            [](std::uint64_t size) {
                ensure_time_for_text("the notebook's text", "the structural text", static_cast<double>(size));
                ensure_memory_for("the notebook's text", "the structural text", 3.0 * static_cast<double>(size));
            });
    } catch (const Refused&) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

// LaTeX between dollar signs for notebooks, or None when init_printing
// turned LaTeX off or the text cannot be held in memory.  Another
// formatting failure shows the structural text instead, or None when that
// is too long.
PyObject* expression_repr_latex(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::shared_lock<std::shared_mutex> reading(printing_config.lock);
        if (!printing_config.config.use_latex) Py_RETURN_NONE;
        FormatResult latex = to_latex_with_depth(*receiver, LaTeXContext{}, 0);
        if (auto* text = std::get_if<std::string>(&latex)) return new_str("$" + *text + "$");
        // The structural text is longer still than a LaTeX text too large
        // for memory: the notebook shows the plain text instead, which
        // tells why.
        if (std::get<FormattingError>(latex).kind() == FormattingError::Kind::MemoryLimitExceeded) Py_RETURN_NONE;
        std::optional<std::string> shown = structural_text_to_show(*receiver);
        if (!shown) Py_RETURN_NONE;
        return new_str("${" + *shown + "}$");
    });
}

}  // namespace zentrope::py
