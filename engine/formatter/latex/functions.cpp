/*
 * Turns function calls and calculus nodes into LaTeX, writing every sub-expression back through
 * latex::write one level below its parent. format_function checks the depth and the argument
 * count, then FunctionWriter::call picks a form by name and argument count: a layout of its own
 * (root, logarithm, wrapper, factorial, integral, derivative, sum, indexed letter), an upright
 * operator from kLatexFunctionNames, or else the name through append_name followed by its argument
 * list. format_calculus hands the node's variant to CalculusWriter. Text that must be inspected,
 * or written after something formatted later, is rendered into a side buffer with Rendering::into,
 * which keeps the same options and failure record. function_command, names_with_own_form and
 * arguments_written answer questions from the same tables.
 */
#include "formatter/latex/functions.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zentrope::latex {
namespace {

// A name from the operator table and how it is written: as its own command or inside
// \operatorname.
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

// Linear search of the table; returns null for a name not listed, such as "sinc", which then falls
// through to the other forms.
const NamedOperator* find_named_operator(std::string_view name) {
    for (const NamedOperator& entry : kLatexFunctionNames)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Writes only the operator head, with no space or argument after it: "sin" gives "\sin", "sech"
// gives "\operatorname{sech}". The caller appends "(" directly, giving "\sin(x)".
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
constexpr std::pair<std::string_view, std::string_view> kIndexedLetters[] = {
    {"bessel_j_indexed", "J"},        {"bessel_y_indexed", "Y"},
    {"laguerre_indexed", "L"},        {"hermite_indexed", "H"},
    {"legendre_p_indexed", "P"},      {"legendre_q_indexed", "Q"},
    {"chebyshev_first_indexed", "T"},
};

// Returns an empty view for a name not listed; call() tests for emptiness, so such a name falls
// through to the later forms.
std::string_view indexed_letter(std::string_view name) {
    for (const auto& [function, letter] : kIndexedLetters)
        if (function == name) return letter;
    return {};
}

// Names that take one argument into a fixed wrapper: prefix a1 suffix.
struct Wrapper {
    std::string_view name;
    std::string_view prefix;
    std::string_view suffix;
};
// Only the first argument goes between prefix and suffix, and any further ones are dropped, which
// arguments_written reports. With an empty suffix the argument simply follows the prefix:
// gradient(f) gives "\nabla f".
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

// Every byte from 0x80 up counts, so the bytes of a UTF-8 encoded letter pass through unchanged;
// they are not checked further.
bool is_name_character(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Valid in math mode as written: letters, digits, primes and non-ASCII
// letters, with at most one underscore, which must be followed by a letter
// or digit (x_1_2 is a double subscript, x_ lacks its subscript).
bool is_math_mode_name(std::string_view name) {
    // Examples: "x_1" and "f'" pass; "x_1_2" fails at its second underscore; "x_" fails because
    // the underscore is last; "x__1" fails because the underscore is followed by another
    // underscore.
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

// Escapes the characters that \text{} treats as special. Control bytes and DEL become a backslash,
// "x" and two hex digits, so a tab (0x09) is written as "\textbackslash{}x09". Bytes from 0x80 up
// are copied as they are.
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

// Writes one call. Every argument is written at one level below the depth it was given.
class FunctionWriter {
public:
    FunctionWriter(const Rendering& r, std::uint64_t depth) : r_(r), arg_depth_(depth + 1) {}

    // The tests run in order, and an earlier one shadows a later one: a name-and-count form first,
    // then the wrappers, factorials, calculus calls, sums, indexed letters and table operators,
    // and finally the plain name. A special name called with the wrong number of arguments reaches
    // the fallback, so abs() gives "abs" and bessel_j_indexed(x) gives
    // "\text{bessel\_j\_indexed}(x)".
    bool call(std::string_view name, const ExprList& args) {
        const std::size_t n = args.size();
        // The second argument is the degree: sqrt(8, 3) gives "\sqrt[3]{8}". With one argument, or
        // with three or more, only the first is written.
        if (name == "sqrt" && n == 2) return emit("\\sqrt[", args[1], "]{", args[0], "}");
        if (name == "sqrt" && n >= 1) return emit("\\sqrt{", args[0], "}");
        if (name == "log" && n == 1) return emit("\\log(", args[0], ")");
        // log(x, b) gives "\log_{b}(x)". Any other count lists every argument after "\log", so
        // log() gives "\log()".
        if (name == "log" && n == 2) return emit("\\log_{", args[1], "}(", args[0], ")");
        if (name == "log") return listed("\\log", args);
        if (const Wrapper* w = find_wrapper(name); w && n >= 1) return emit(w->prefix, args[0], w->suffix);
        if (name == "factorial") return n == 1 ? factorial(args[0], "!") : listed("\\text{factorial}", args);
        if (name == "double_factorial")
            return n == 1 ? factorial(args[0], "!!") : listed("\\text{double\\_factorial}", args);
        // integrate(f, x) gives "\int f \, dx". The trailing "" is needed because emit must end on
        // a text piece.
        if (name == "integrate")
            return n == 2 ? emit("\\int ", args[0], " \\, d", args[1], "") : listed("\\int", args);
        if (name == "derivative" && (n == 2 || n == 3)) return derivative(args);
        // sum(f, k, a, b) gives "\sum_{k=a}^{b} f"; any other count is listed after "\sum".
        if (name == "sum")
            return n == 4 ? emit("\\sum_{", args[1], "=", args[2], "}^{", args[3], "} ", args[0], "")
                          : listed("\\sum", args);
        if (std::string_view letter = indexed_letter(name); !letter.empty() && n >= 2) return indexed(letter, args);
        // A table operator is followed by its arguments with no space: "\sin(x)". Called with no
        // arguments it leaves the bare command.
        if (const NamedOperator* op = find_named_operator(name)) {
            append_operator(r_.out, *op);
            return n ? arguments(args) : true;
        }
        // Any other name, and the special names above called without the
        // argument their form needs: the name, then the argument list if any.
        append_name(r_.out, name);
        return n ? arguments(args) : true;
    }

private:
    // Held by reference. format_function builds and uses the writer within a single expression, so
    // the Rendering outlives it.
    const Rendering& r_;
    const std::uint64_t arg_depth_;

    bool arg(const Expression& e) { return write(r_, e, arg_depth_); }

    // Writes literal pieces and arguments alternately, in text order.
    template <typename... Rest>
    bool emit(std::string_view text, const Expression& e, Rest&&... rest) {
        r_.out += text;
        if (!arg(e)) return false;
        return emit(std::forward<Rest>(rest)...);
    }
    bool emit(std::string_view text) {
        r_.out += text;
        return true;
    }

    // "(" the arguments joined by ", " ")".
    bool arguments(const ExprList& args) {
        r_.out += '(';
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) r_.out += ", ";
            if (!arg(args[i])) return false;
        }
        r_.out += ')';
        return true;
    }

    bool listed(std::string_view head, const ExprList& args) {
        r_.out += head;
        return arguments(args);
    }

    // n!, with a compound n bracketed: (x + 1)! rather than x + 1!.
    bool factorial(const Expression& operand, std::string_view mark) {
        const bool parenthesised = needs_grouping(operand);
        if (parenthesised) r_.out += "\\left(";
        if (!arg(operand)) return false;
        if (parenthesised) r_.out += "\\right)";
        r_.out += mark;
        return true;
    }

    // derivative(f, t) and derivative(f, t, n): d/dt f, d^n/dt^n f.
    bool derivative(const ExprList& args) {
        std::string variable;
        if (!write(r_.into(variable), args[1], arg_depth_)) return false;
        if (args.size() == 2 || args[2].is_integer(1)) {
            r_.out += "\\frac{d}{d" + variable + "} ";
            return arg(args[0]);
        }
        std::string order;
        if (!write(r_.into(order), args[2], arg_depth_)) return false;
        // A variable that ends in its own superscript is grouped: d{x^2}^{n},
        // since dx^2^{n} is a double superscript.
        if (args[1].is_pow()) variable = "{" + variable + "}";
        r_.out += "\\frac{d^{" + order + "}}{d" + variable + "^{" + order + "}} ";
        return arg(args[0]);
    }

    // J_n(x), J_{10}(x): the first argument is the index.
    bool indexed(std::string_view letter, const ExprList& args) {
        std::string index;
        if (!write(r_.into(index), args[0], arg_depth_)) return false;
        r_.out += letter;
        r_.out += '_';
        if (index.size() == 1) {
            r_.out += index;
        } else {
            r_.out += '{';
            r_.out += index;
            r_.out += '}';
        }
        r_.out += '(';
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (i > 1) r_.out += ", ";
            if (!arg(args[i])) return false;
        }
        r_.out += ')';
        return true;
    }
};

// A visitor with one operator() for each kind of calculus node; children are written one level
// below the node.
class CalculusWriter {
public:
    CalculusWriter(const Rendering& r, std::uint64_t depth) : r_(r), child_(depth + 1) {}

    // Order 1 gives "\frac{d}{dx} f". Order 3 gives "\frac{d^3}{dx^3} f", and order 12 gives
    // "\frac{d^{12}}{dx^{12}} f", because append_script braces anything longer than one character.
    bool operator()(const CalculusData::Derivative& d) {
        if (d.order == 1) {
            r_.out += "\\frac{d}{d";
            append_name(r_.out, *d.variable.name);
            r_.out += "} ";
        } else {
            const std::string order = std::to_string(d.order);
            r_.out += "\\frac{d";
            append_script(r_.out, '^', order);
            r_.out += "}{d";
            append_name(r_.out, *d.variable.name);
            append_script(r_.out, '^', order);
            r_.out += "} ";
        }
        return child(d.expression);
    }

    // The bounds are rendered into buffers so append_script can choose between bare and braced
    // forms: bounds 0 and 10 give "\int_0^{10} f dx". The lower bound is formatted before the
    // upper one. Without bounds the result is "\int f dx".
    bool operator()(const CalculusData::Integral& i) {
        r_.out += "\\int";
        if (i.bounds) {
            std::string lower, upper;
            if (!write(r_.into(lower), i.bounds->first, child_)) return false;
            if (!write(r_.into(upper), i.bounds->second, child_)) return false;
            append_script(r_.out, '_', lower);
            append_script(r_.out, '^', upper);
        }
        r_.out += ' ';
        if (!child(i.integrand)) return false;
        r_.out += " d";
        append_name(r_.out, *i.variable.name);
        return true;
    }

    // A right-hand limit at 0 gives "\lim_{x\to 0^+} f". A two-sided limit adds no mark and no
    // braces.
    bool operator()(const CalculusData::Limit& l) {
        // The expression is formatted before the point although written after it.
        std::string expression;
        if (!write(r_.into(expression), l.expression, child_)) return false;
        r_.out += "\\lim_{";
        append_name(r_.out, *l.variable.name);
        r_.out += "\\to ";
        // A one-sided mark on a power needs braces: {x^2}^+, not x^2^+.
        const bool braced = l.direction != LimitDirection::Both && l.point.is_pow();
        if (braced) r_.out += '{';
        if (!child(l.point)) return false;
        if (braced) r_.out += '}';
        if (l.direction == LimitDirection::Left) r_.out += "^-";
        if (l.direction == LimitDirection::Right) r_.out += "^+";
        r_.out += "} ";
        r_.out += expression;
        return true;
    }

    bool operator()(const CalculusData::Sum& s) {
        return series("\\sum_{", s.variable, s.start, s.end, s.expression);
    }
    bool operator()(const CalculusData::Product& p) {
        return series("\\prod_{", p.variable, p.start, p.end, p.expression);
    }

private:
    const Rendering& r_;
    const std::uint64_t child_;

    bool child(const Expression& e) { return write(r_, e, child_); }

    // Shared by sums and products. Start and end are always braced, so the result is
    // "\sum_{k=1}^{n} f" whatever their length.
    bool series(std::string_view head, const Symbol& variable, const Expression& start, const Expression& end,
                      const Expression& body) {
        r_.out += head;
        append_name(r_.out, *variable.name);
        r_.out += '=';
        if (!child(start)) return false;
        r_.out += "}^{";
        if (!child(end)) return false;
        r_.out += "} ";
        return child(body);
    }
};

}  // namespace

// Both limits are checked before anything is appended, so a call over a limit adds no text.
bool format_function(const Rendering& r, std::string_view name, const ExprList& args, std::uint64_t depth) {
    if (!r.failure.depth_within_limit(depth) || !r.failure.terms_within_limit(args.size())) return false;
    return FunctionWriter(r, depth).call(name, args);
}

// std::visit calls the CalculusWriter overload for the alternative that the variant holds.
bool format_calculus(const Rendering& r, const CalculusData& data, std::uint64_t depth) {
    return std::visit(CalculusWriter(r, depth), data.value);
}

// log and exp are not in the operator table, but call() writes their one-argument forms as
// "\log(x)" and "\exp(x)", so they are answered here first.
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

// Seven names are listed by hand; the rest are read from kWrappers and kIndexedLetters, so adding
// an entry to either table lists it here as well.
std::vector<std::string_view> names_with_own_form() {
    std::vector<std::string_view> names{"sqrt", "log", "factorial", "double_factorial", "integrate", "derivative",
                                        "sum"};
    for (const Wrapper& w : kWrappers) names.push_back(w.name);
    for (const auto& [name, letter] : kIndexedLetters) names.push_back(name);
    return names;
}

// sqrt(a, b, c) counts 1 and sqrt(a, b) counts 2; a wrapper counts at most 1, and abs() counts 0.
// derivative with three arguments counts 2 whatever its order, since the count is a lower bound.
// Every other call counts all its arguments.
std::size_t arguments_written(const Expression& call) {
    const std::string_view name = call.function_name();
    const std::size_t n = call.function_args().size();
    if (name == "sqrt") return n == 2 ? 2 : std::min<std::size_t>(n, 1);
    if (name == "derivative" && n == 3) return 2;  // an order of 1 is not written
    if (find_wrapper(name) != nullptr) return std::min<std::size_t>(n, 1);
    return n;
}

}  // namespace zentrope::latex
