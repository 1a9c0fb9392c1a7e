#include "formatter/latex/expressions.hpp"

#include <cctype>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/guard/depth_guard.hpp"
#include "formatter/latex/functions.hpp"

namespace zentrope {
namespace latex {
namespace {

std::string_view constant_text(MathConstant c) {
    static constexpr std::string_view texts[] = {"\\pi",   "e",           "i",      "\\infty",  "-\\infty",
                                                 "\\text{undefined}", "\\phi", "\\gamma", "\\alpha_3"};
    return texts[static_cast<int>(c)];
}

std::string_view relation_text(RelationType type) {
    static constexpr std::string_view texts[] = {"=",        "\\neq",   "<",   "\\leq",    ">",
                                                 "\\geq",    "\\approx", "\\sim", "\\propto", "\\cong"};
    return texts[static_cast<int>(type)];
}

void append_number(std::string& out, const Number& n) {
    if (!n.is_rational()) {
        append_display_number(out, n);
        return;
    }
    const BigRational& r = n.as_rational();
    const bool flip = sgn(r.denom) < 0;
    const mpz_class numer = flip ? mpz_class(-r.numer) : r.numer;
    const mpz_class denom = flip ? mpz_class(-r.denom) : r.denom;
    if (denom == 1) {
        out += numer.get_str();
        return;
    }
    out += "\\frac{";
    out += numer.get_str();
    out += "}{";
    out += denom.get_str();
    out += '}';
}

void append_symbol(std::string& out, const Symbol& s) {
    switch (s.symbol_type) {
        case SymbolType::Matrix:
            out += "\\mathbf{";
            append_name(out, *s.name);
            out += '}';
            return;
        case SymbolType::Operator:
            out += "\\hat{";
            append_name(out, *s.name);
            out += '}';
            return;
        default: append_name(out, *s.name); return;
    }
}

bool is_exact_one_half(const Expression& e) {
    if (!e.is_number() || !e.as_number().is_rational()) return false;
    const BigRational& r = e.as_number().as_rational();
    return r.numer == 1 && r.denom == 2;
}

// Whether the text ends in a command name such as \pi, which a following
// letter would run into.
bool ends_with_control_word(std::string_view text) {
    std::size_t k = text.size();
    while (k > 0 && std::isalpha(static_cast<unsigned char>(text[k - 1]))) --k;
    return k < text.size() && k > 0 && text[k - 1] == '\\';
}

// A power of a one-argument call of a named operator reads \sin^{2}(x).
bool takes_function_power_form(const Expression& base) {
    return base.is_function() && base.function_args().size() == 1 && function_command(base.function_name());
}

// Sums, products, relations, complex values and calculus forms: what a
// mark after them (i, "!", a superscript) would not apply to as a whole.
bool is_compound(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Relation:
        case ExprKind::Complex:
        case ExprKind::Calculus: return true;
        default: return false;
    }
}

class LatexWriter {
public:
    LatexWriter(std::string& out, const LaTeXContext& context) : out_(out), context_(context) {}

    MaybeError node(const Expression& e, std::uint64_t depth) {
        if (auto error = check_formatting_depth(depth)) return error;
        check_stack_depth();
        const std::uint64_t child = depth + 1;
        switch (e.kind()) {
            case ExprKind::Number: append_number(out_, e.as_number()); return std::nullopt;
            case ExprKind::Symbol: append_symbol(out_, e.as_symbol()); return std::nullopt;
            case ExprKind::Add: return sum(e.operands(), child);
            case ExprKind::Mul: return product(e.operands(), child);
            case ExprKind::Pow: return format_power(out_, e.base(), e.exponent(), context_, depth);
            case ExprKind::Function:
                return format_function(out_, e.function_name(), e.function_args(), context_, child);
            case ExprKind::Constant: out_ += constant_text(e.as_constant()); return std::nullopt;
            case ExprKind::Set:
                out_ += "\\{";
                if (auto error = list(e.operands(), child)) return error;
                out_ += "\\}";
                return std::nullopt;
            case ExprKind::Complex: return complex(e.as_complex(), child);
            case ExprKind::Matrix: return matrix(e.as_matrix(), child);
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                if (auto error = node(r.left, child)) return error;
                out_ += ' ';
                out_ += relation_text(r.relation_type);
                out_ += ' ';
                return node(r.right, child);
            }
            case ExprKind::Piecewise: return piecewise(e.as_piecewise(), child);
            case ExprKind::Interval: {
                const IntervalData& i = e.as_interval();
                out_ += i.start_inclusive ? '[' : '(';
                if (auto error = node(i.start, child)) return error;
                out_ += ", ";
                if (auto error = node(i.end, child)) return error;
                out_ += i.end_inclusive ? ']' : ')';
                return std::nullopt;
            }
            case ExprKind::Calculus: return format_calculus(out_, e.as_calculus(), context_, depth);
            case ExprKind::MethodCall: return method_call(e.as_method_call(), child);
        }
        return std::nullopt;
    }

    MaybeError grouped(const Expression& e, std::uint64_t depth, bool parenthesised) {
        if (parenthesised) out_ += "\\left(";
        if (auto error = node(e, depth)) return error;
        if (parenthesised) out_ += "\\right)";
        return std::nullopt;
    }

private:
    std::string& out_;
    const LaTeXContext& context_;

    MaybeError list(const ExprList& items, std::uint64_t depth) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ", ";
            if (auto error = node(items[i], depth)) return error;
        }
        return std::nullopt;
    }

    MaybeError sum(const ExprList& terms, std::uint64_t depth) {
        if (auto error = check_formatting_terms(terms.size())) return error;
        if (context_.wrap_sums) out_ += "\\left(";
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Expression* negated = i ? as_negation(terms[i]) : nullptr;
            if (negated) {
                // x - (a + b) keeps its brackets, or it would read x - a + b.
                out_ += " - ";
                if (auto error = grouped(*negated, depth, negated->is_add() || negated->is(ExprKind::Relation)))
                    return error;
                continue;
            }
            if (i) out_ += " + ";
            if (auto error = node(terms[i], depth)) return error;
        }
        if (context_.wrap_sums) out_ += "\\right)";
        return std::nullopt;
    }

    MaybeError product(const ExprList& factors, std::uint64_t depth) {
        if (auto error = check_formatting_terms(factors.size())) return error;
        if (const Expression* denominator = quotient_denominator(factors)) {
            out_ += "\\frac{";
            if (auto error = node(factors[0], depth)) return error;
            out_ += "}{";
            if (auto error = node(*denominator, depth)) return error;
            out_ += '}';
            return std::nullopt;
        }
        // "2\pi"; but -\infty keeps its operator, or 2 times it would read 2 - ∞.
        const bool juxtapose = factors.size() == 2 && factors[0].is_number() && factors[1].is_constant() &&
                               factors[1].as_constant() != MathConstant::NegativeInfinity;
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (i && !juxtapose) out_ += " \\cdot ";
            if (auto error = grouped(factors[i], depth, factors[i].is_add())) return error;
        }
        return std::nullopt;
    }

    MaybeError matrix(const Matrix& m, std::uint64_t depth) {
        const auto [rows, cols] = m.dimensions();
        out_ += "\\begin{pmatrix} ";
        for (std::uint64_t i = 0; i < rows; ++i) {
            if (i) out_ += " \\\\ ";
            for (std::uint64_t j = 0; j < cols; ++j) {
                if (j) out_ += " & ";
                if (auto error = node(m.get_element(i, j), depth)) return error;
            }
        }
        out_ += " \\end{pmatrix}";
        return std::nullopt;
    }

    MaybeError piecewise(const PiecewiseData& p, std::uint64_t depth) {
        out_ += "\\begin{cases} ";
        for (std::size_t i = 0; i < p.pieces.size(); ++i) {
            if (i) out_ += " \\\\ ";
            // The value is written first but the condition is formatted first.
            std::string condition;
            if (auto error = LatexWriter(condition, context_).node(p.pieces[i].first, depth)) return error;
            if (auto error = node(p.pieces[i].second, depth)) return error;
            out_ += " & \\text{if } ";
            out_ += condition;
        }
        if (p.default_value) {
            if (!p.pieces.empty()) out_ += " \\\\ ";
            if (auto error = node(*p.default_value, depth)) return error;
            out_ += " & \\text{otherwise}";
        }
        out_ += " \\end{cases}";
        return std::nullopt;
    }

    MaybeError complex(const ComplexData& c, std::uint64_t depth) {
        if (auto error = node(c.real, depth)) return error;
        out_ += " + ";
        // The i applies to the whole part: 3 + (1 + x)i, not 3 + 1 + xi
        // (a signed number reads right as it is: 3 + -4i).
        if (is_compound(c.imag)) {
            out_ += "\\left(";
            if (auto error = node(c.imag, depth)) return error;
            out_ += "\\right) i";
            return std::nullopt;
        }
        if (auto error = node(c.imag, depth)) return error;
        // After a command (\pi) the i needs a space, or it reads \pii.
        if (ends_with_control_word(out_)) out_ += ' ';
        out_ += 'i';
        return std::nullopt;
    }

    MaybeError method_call(const MethodCallData& m, std::uint64_t depth) {
        const bool parenthesised = needs_grouping(m.object) || m.object.is_pow();
        if (auto error = grouped(m.object, depth, parenthesised)) return error;
        out_ += '.';
        append_name(out_, m.method_name);
        out_ += '(';
        if (auto error = list(m.args, depth)) return error;
        out_ += ')';
        return std::nullopt;
    }
};

}  // namespace

bool needs_grouping(const Expression& e) {
    if (e.is_number()) return prints_with_minus(e.as_number());
    if (e.is_constant()) return e.as_constant() == MathConstant::NegativeInfinity;
    return is_compound(e);
}

void append_script(std::string& out, char mark, std::string_view text) {
    out += mark;
    if (text.size() == 1 && text[0] != '-') {
        out += text;
        return;
    }
    out += '{';
    out += text;
    out += '}';
}

MaybeError write(std::string& out, const Expression& e, const LaTeXContext& context, std::uint64_t depth) {
    return LatexWriter(out, context).node(e, depth);
}

MaybeError format_power(std::string& out, const Expression& base, const Expression& exponent,
                        const LaTeXContext& context, std::uint64_t depth) {
    LatexWriter writer(out, context);
    const std::uint64_t child = depth + 1;
    if (is_exact_one_half(exponent)) {
        out += "\\sqrt{";
        if (auto error = writer.node(base, child)) return error;
        out += '}';
        return std::nullopt;
    }
    if (takes_function_power_form(base)) {
        // The call sits at depth + 1 and its argument two levels below it, as
        // when the call is written on its own.
        if (auto error = check_formatting_depth(child)) return error;
        if (auto error = check_formatting_depth(child + 1)) return error;
        out += *function_command(base.function_name());
        out += "^{";
        if (auto error = writer.node(exponent, child)) return error;
        out += "}(";
        if (auto error = writer.node(base.function_args()[0], child + 2)) return error;
        out += ')';
        return std::nullopt;
    }
    // A power of a power, of a negative number or of a call must be bracketed:
    // x^y^z is not LaTeX, -3^2 reads as -(3^2), and f(x, y)^2 or \nabla x^2
    // would put the exponent on the last argument.
    const bool parenthesised = needs_grouping(base) || base.is_pow() ||
                               (base.is_function() && !base.function_args().empty());
    if (auto error = writer.grouped(base, child, parenthesised)) return error;
    std::string text;
    if (auto error = LatexWriter(text, context).node(exponent, child)) return error;
    std::string_view superscript = text;
    // A set as exponent drops its \{ \} delimiters.
    if (exponent.is(ExprKind::Set) && superscript.size() >= 4)
        superscript = superscript.substr(2, superscript.size() - 4);
    append_script(out, '^', superscript);
    return std::nullopt;
}

}  // namespace latex

FormatResult to_latex_with_depth(const Expression& e, const LaTeXContext& context, std::uint64_t depth) {
    std::string text;
    if (auto error = latex::write(text, e, context, depth)) return std::move(*error);
    return text;
}

FormatResult to_latex(const Expression& e) { return to_latex_with_depth(e, LaTeXContext{}, 0); }

}  // namespace zentrope
