#include "formatter/latex/functions.hpp"

#include <array>
#include <cstdio>

namespace zentrope::latex {
namespace {

struct NamedOperator {
    std::string_view name;
    // Whether LaTeX has the command \name; the others are written with
    // \operatorname, since \sech or \erf do not exist.
    bool is_latex_command;
};

// The names written as an upright operator before their argument list.
constexpr std::array<NamedOperator, 41> kLatexFunctionNames{{
    {"sin", true},      {"cos", true},      {"tan", true},      {"cot", true},      {"sec", true},
    {"csc", true},      {"arcsin", true},   {"arccos", true},   {"arctan", true},   {"arccot", false},
    {"arcsec", false},  {"arccsc", false},  {"sinh", true},     {"cosh", true},     {"tanh", true},
    {"coth", true},     {"sech", false},    {"csch", false},    {"arcsinh", false}, {"arccosh", false},
    {"arctanh", false}, {"arccoth", false}, {"arcsech", false}, {"arccsch", false}, {"ln", true},
    {"lg", true},       {"erf", false},     {"erfc", false},    {"min", true},      {"max", true},
    {"gcd", true},      {"lcm", false},     {"det", true},      {"dim", true},      {"ker", true},
    {"hom", true},      {"arg", true},      {"deg", true},      {"lim", true},      {"sup", true},
    {"inf", true},
}};

const NamedOperator* find_named_operator(std::string_view name) {
    for (const NamedOperator& entry : kLatexFunctionNames)
        if (entry.name == name) return &entry;
    return nullptr;
}

void append_operator(std::string& out, const NamedOperator& entry) {
    if (entry.is_latex_command) {
        out += '\\';
        out += entry.name;
    } else {
        out += "\\operatorname{";
        out += entry.name;
        out += '}';
    }
}

// Special functions written as a letter with the first argument as index.
std::string_view indexed_letter(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"bessel_j_indexed", "J"},        {"bessel_y_indexed", "Y"},
        {"laguerre_indexed", "L"},        {"hermite_indexed", "H"},
        {"legendre_p_indexed", "P"},      {"legendre_q_indexed", "Q"},
        {"chebyshev_first_indexed", "T"},
    };
    for (const auto& [function, letter] : table)
        if (function == name) return letter;
    return {};
}

// Names that take one argument into a fixed wrapper: prefix a1 suffix.
struct Wrapper {
    std::string_view name;
    std::string_view prefix;
    std::string_view suffix;
};
constexpr Wrapper kWrappers[] = {
    {"exp", "\\exp(", ")"},
    {"abs", "|", "|"},
    {"gamma", "\\Gamma(", ")"},
    {"psi", "\\psi(", ")"},
    {"digamma", "\\psi(", ")"},
    {"eta", "\\eta(", ")"},
    {"riemann_zeta", "\\zeta(", ")"},
    {"conjugate", "\\overline{", "}"},
    {"vector", "\\vec{", "}"},
    {"gradient", "\\nabla ", ""},
    {"divergence", "\\nabla \\cdot ", ""},
    {"curl", "\\nabla \\times ", ""},
    {"laplacian", "\\nabla^2 ", ""},
};

const Wrapper* find_wrapper(std::string_view name) {
    for (const Wrapper& w : kWrappers)
        if (w.name == name) return &w;
    return nullptr;
}

bool is_name_character(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Valid in math mode as written: letters, digits, primes and non-ASCII
// letters, with at most one underscore, which must be followed by a letter
// or digit (x_1_2 is a double subscript, x_ lacks its subscript).
bool is_math_mode_name(std::string_view name) {
    bool seen_underscore = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (is_name_character(c) || c == '\'') continue;
        if (c != '_' || seen_underscore || i + 1 == name.size() ||
            !is_name_character(static_cast<unsigned char>(name[i + 1])))
            return false;
        seen_underscore = true;
    }
    return true;
}

void append_text_escaped(std::string& out, std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '_': out += "\\_"; break;
            case '&': out += "\\&"; break;
            case '%': out += "\\%"; break;
            case '$': out += "\\$"; break;
            case '#': out += "\\#"; break;
            case '{': out += "\\{"; break;
            case '}': out += "\\}"; break;
            case '\\': out += "\\textbackslash{}"; break;
            case '^': out += "\\textasciicircum{}"; break;
            case '~': out += "\\textasciitilde{}"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "%02x", c);
                    out += "\\textbackslash{}x";
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
}

class FunctionWriter {
public:
    FunctionWriter(std::string& out, const LaTeXContext& context, std::uint64_t depth)
        : out_(out), context_(context), arg_depth_(depth + 1) {}

    MaybeError call(std::string_view name, const ExprList& args) {
        const std::size_t n = args.size();
        if (name == "sqrt" && n == 2) return emit("\\sqrt[", args[1], "]{", args[0], "}");
        if (name == "sqrt" && n >= 1) return emit("\\sqrt{", args[0], "}");
        if (name == "log" && n == 1) return emit("\\log(", args[0], ")");
        if (name == "log" && n == 2) return emit("\\log_{", args[1], "}(", args[0], ")");
        if (name == "log") return listed("\\log", args);
        if (const Wrapper* w = find_wrapper(name); w && n >= 1) return emit(w->prefix, args[0], w->suffix);
        if (name == "factorial") return n == 1 ? factorial(args[0], "!") : listed("\\text{factorial}", args);
        if (name == "double_factorial")
            return n == 1 ? factorial(args[0], "!!") : listed("\\text{double\\_factorial}", args);
        if (name == "integrate")
            return n == 2 ? emit("\\int ", args[0], " \\, d", args[1], "") : listed("\\int", args);
        if (name == "derivative" && (n == 2 || n == 3)) return derivative(args);
        if (name == "sum")
            return n == 4 ? emit("\\sum_{", args[1], "=", args[2], "}^{", args[3], "} ", args[0], "")
                          : listed("\\sum", args);
        if (std::string_view letter = indexed_letter(name); !letter.empty() && n >= 2) return indexed(letter, args);
        if (const NamedOperator* op = find_named_operator(name)) {
            append_operator(out_, *op);
            return n ? arguments(args) : std::nullopt;
        }
        // Any other name, and the special names above called without the
        // argument their form needs: the name, then the argument list if any.
        append_name(out_, name);
        return n ? arguments(args) : std::nullopt;
    }

private:
    std::string& out_;
    const LaTeXContext& context_;
    const std::uint64_t arg_depth_;

    MaybeError arg(const Expression& e) { return write(out_, e, context_, arg_depth_); }

    // Writes literal pieces and arguments alternately, in text order.
    template <typename... Rest>
    MaybeError emit(std::string_view text, const Expression& e, Rest&&... rest) {
        out_ += text;
        if (auto error = arg(e)) return error;
        return emit(std::forward<Rest>(rest)...);
    }
    MaybeError emit(std::string_view text) {
        out_ += text;
        return std::nullopt;
    }

    // "(" the arguments joined by ", " ")".
    MaybeError arguments(const ExprList& args) {
        out_ += '(';
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) out_ += ", ";
            if (auto error = arg(args[i])) return error;
        }
        out_ += ')';
        return std::nullopt;
    }

    MaybeError listed(std::string_view head, const ExprList& args) {
        out_ += head;
        return arguments(args);
    }

    // n!, with a compound n bracketed: (x + 1)! rather than x + 1!.
    MaybeError factorial(const Expression& operand, std::string_view mark) {
        const bool parenthesised = needs_grouping(operand);
        if (parenthesised) out_ += "\\left(";
        if (auto error = arg(operand)) return error;
        if (parenthesised) out_ += "\\right)";
        out_ += mark;
        return std::nullopt;
    }

    // derivative(f, t) and derivative(f, t, n): d/dt f, d^n/dt^n f.
    MaybeError derivative(const ExprList& args) {
        std::string variable;
        if (auto error = write(variable, args[1], context_, arg_depth_)) return error;
        if (args.size() == 2 || args[2].is_integer(1)) {
            out_ += "\\frac{d}{d" + variable + "} ";
            return arg(args[0]);
        }
        std::string order;
        if (auto error = write(order, args[2], context_, arg_depth_)) return error;
        out_ += "\\frac{d^{" + order + "}}{d" + variable + "^{" + order + "}} ";
        return arg(args[0]);
    }

    // J_n(x), J_{10}(x): the first argument is the index.
    MaybeError indexed(std::string_view letter, const ExprList& args) {
        std::string index;
        if (auto error = write(index, args[0], context_, arg_depth_)) return error;
        out_ += letter;
        out_ += '_';
        if (index.size() == 1) {
            out_ += index;
        } else {
            out_ += '{';
            out_ += index;
            out_ += '}';
        }
        out_ += '(';
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (i > 1) out_ += ", ";
            if (auto error = arg(args[i])) return error;
        }
        out_ += ')';
        return std::nullopt;
    }
};

class CalculusWriter {
public:
    CalculusWriter(std::string& out, const LaTeXContext& context, std::uint64_t depth)
        : out_(out), context_(context), child_(depth + 1) {}

    MaybeError operator()(const CalculusData::Derivative& d) {
        if (d.order == 1) {
            out_ += "\\frac{d}{d";
            append_name(out_, *d.variable.name);
            out_ += "} ";
        } else {
            const std::string order = std::to_string(d.order);
            out_ += "\\frac{d";
            append_script(out_, '^', order);
            out_ += "}{d";
            append_name(out_, *d.variable.name);
            append_script(out_, '^', order);
            out_ += "} ";
        }
        return child(d.expression);
    }

    MaybeError operator()(const CalculusData::Integral& i) {
        out_ += "\\int";
        if (i.bounds) {
            std::string lower, upper;
            if (auto error = write(lower, i.bounds->first, context_, child_)) return error;
            if (auto error = write(upper, i.bounds->second, context_, child_)) return error;
            append_script(out_, '_', lower);
            append_script(out_, '^', upper);
        }
        out_ += ' ';
        if (auto error = child(i.integrand)) return error;
        out_ += " d";
        append_name(out_, *i.variable.name);
        return std::nullopt;
    }

    MaybeError operator()(const CalculusData::Limit& l) {
        // The expression is formatted before the point although written after it.
        std::string expression;
        if (auto error = write(expression, l.expression, context_, child_)) return error;
        out_ += "\\lim_{";
        append_name(out_, *l.variable.name);
        out_ += "\\to ";
        // A one-sided mark on a power needs braces: {x^2}^+, not x^2^+.
        const bool braced = l.direction != LimitDirection::Both && l.point.is_pow();
        if (braced) out_ += '{';
        if (auto error = child(l.point)) return error;
        if (braced) out_ += '}';
        if (l.direction == LimitDirection::Left) out_ += "^-";
        if (l.direction == LimitDirection::Right) out_ += "^+";
        out_ += "} ";
        out_ += expression;
        return std::nullopt;
    }

    MaybeError operator()(const CalculusData::Sum& s) {
        return series("\\sum_{", s.variable, s.start, s.end, s.expression);
    }
    MaybeError operator()(const CalculusData::Product& p) {
        return series("\\prod_{", p.variable, p.start, p.end, p.expression);
    }

private:
    std::string& out_;
    const LaTeXContext& context_;
    const std::uint64_t child_;

    MaybeError child(const Expression& e) { return write(out_, e, context_, child_); }

    MaybeError series(std::string_view head, const Symbol& variable, const Expression& start, const Expression& end,
                      const Expression& body) {
        out_ += head;
        append_name(out_, *variable.name);
        out_ += '=';
        if (auto error = child(start)) return error;
        out_ += "}^{";
        if (auto error = child(end)) return error;
        out_ += "} ";
        return child(body);
    }
};

}  // namespace

MaybeError format_function(std::string& out, std::string_view name, const ExprList& args,
                           const LaTeXContext& context, std::uint64_t depth) {
    if (auto error = check_formatting_depth(depth)) return error;
    if (auto error = check_formatting_terms(args.size())) return error;
    return FunctionWriter(out, context, depth).call(name, args);
}

MaybeError format_calculus(std::string& out, const CalculusData& data, const LaTeXContext& context,
                           std::uint64_t depth) {
    return std::visit(CalculusWriter(out, context, depth), data.value);
}

std::optional<std::string> function_command(std::string_view name) {
    if (name == "log" || name == "exp") return "\\" + std::string(name);
    const NamedOperator* op = find_named_operator(name);
    if (!op) return std::nullopt;
    std::string head;
    append_operator(head, *op);
    return head;
}

void append_name(std::string& out, std::string_view name) {
    if (is_math_mode_name(name)) {
        out += name;
        return;
    }
    out += "\\text{";
    append_text_escaped(out, name);
    out += '}';
}

}  // namespace zentrope::latex
