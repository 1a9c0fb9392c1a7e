#pragma once
// LaTeX math-mode text of an expression, for to_latex, the notebook hook and
// the LaTeX of explanation steps.  One line, no trailing newline.  Function
// calls and calculus nodes are written by latex/functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expression/expression_fwd.hpp"
#include "formatter/formatting_error.hpp"

namespace zentrope {

struct LaTeXContext {
    // Encloses every sum in \left( ... \right).
    bool wrap_sums = false;
};

// `e` rendered as the node at `depth` below the root of a larger rendering.
FormatResult to_latex_with_depth(const Expression& e, const LaTeXContext& context, std::uint64_t depth);
// `e` as a root, with the default options.
FormatResult to_latex(const Expression& e);

// For the texts of explanation steps, which never fail: the LaTeX of `e` as
// a root, or `fallback` (or the plain display) when the formatter reports
// an error.
std::string latex_or(const Expression& e, std::string_view fallback);
std::string latex_or_display(const Expression& e);

namespace latex {

// One LaTeX rendering in progress: the buffer it appends to, the options, and
// where the first error goes.  The writers return false once they have
// recorded an error; whatever they appended is then to be discarded.
struct Rendering {
    std::string& out;
    const LaTeXContext& context;
    FormattingFailure& failure;

    // The same rendering into another buffer, for text that must be inspected
    // or written after something formatted later.
    Rendering into(std::string& text) const { return {text, context, failure}; }
};

// Appends the LaTeX of `e`, a node at `depth`.
bool write(const Rendering& r, const Expression& e, std::uint64_t depth);

// The power base^exponent of a Pow node at `depth`.
bool format_power(const Rendering& r, const Expression& base, const Expression& exponent, std::uint64_t depth);

// Whether `e` must be enclosed in \left( ... \right) before a "!" or a
// superscript, so that the mark applies to the whole of it: sums, products,
// relations, complex values, calculus forms and numbers with a minus sign.
bool needs_grouping(const Expression& e);

// Appends a sub- or superscript (`mark` is '_' or '^'): one character bare
// ("x^2"), anything longer or a lone minus in braces ("x^{10}", "x^{-1}").
void append_script(std::string& out, char mark, std::string_view text);

}  // namespace latex
}  // namespace zentrope
