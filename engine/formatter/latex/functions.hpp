#pragma once
// LaTeX of function calls (by name and argument count) and of calculus nodes.
// Every sub-expression is written back through latex::write.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expression/expression.hpp"
#include "formatter/latex/expressions.hpp"

namespace zentrope::latex {

// A call `name(args)`; `depth` is the Function node's depth plus one, and
// every argument is formatted one level below that.
bool format_function(const Rendering& r, std::string_view name, const ExprList& args, std::uint64_t depth);

// A calculus node at `depth`, whose children are formatted at depth + 1.  The
// caller has checked the depth.
bool format_calculus(const Rendering& r, const CalculusData& data, std::uint64_t depth);

// The LaTeX operator a one-argument call of `name` is written with, such as
// "\sin", "\log" or "\operatorname{sech}"; a power of such a call takes the
// form \sin^{2}(x).  Absent for names written otherwise.
std::optional<std::string> function_command(std::string_view name);

// Appends a symbol, function or method name: unchanged when it is valid in
// math mode ("x", "alpha", "x_1", "bessel_j"), otherwise as upright text with
// LaTeX's special characters escaped ("\text{legendre\_p\_indexed}").
void append_name(std::string& out, std::string_view name);

// The names whose calls are written in a form of their own rather than as
// the name and its argument list: roots, logarithms, the wrappers (|x|,
// \exp(x), ...), factorials, the calculus calls and the indexed functions.
std::vector<std::string_view> names_with_own_form();

// How many arguments of a call, first ones first, its LaTeX form writes at
// least: all, but the first one or two where the form leaves the others out
// (\sqrt{x}, |x|, \exp(x) called with more).
std::size_t arguments_written(const Expression& call);

}  // namespace zentrope::latex
