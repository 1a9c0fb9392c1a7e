#include "formatter/latex/expressions.hpp"

#include <cctype>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/guard/depth_guard.hpp"
#include "formatter/latex/functions.hpp"
#include "matrices/unified/matrix.hpp"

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

[[gnu::noinline]] void append_number(std::string& out, const Number& n) {
    if (!n.is_rational()) {
        append_display_number(out, n);
        return;
    }
    const BigRational& r = n.as_rational();
    const bool flip = sgn(r.denom) < 0;
    const mpz_class numer = flip ? mpz_class(-r.numer) : r.numer;
    const mpz_class denom = flip ? mpz_class(-r.denom) : r.denom;
    if (denom == 1) {
        out += decimal_text(numer);
        return;
    }
    out += "\\frac{";
    out += decimal_text(numer);
    out += "}{";
    out += decimal_text(denom);
    out += '}';
}

[[gnu::noinline]] void append_symbol(std::string& out, const Symbol& s) {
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

// An exponent written with a leading minus: -1, -0.5, \frac{-1}{2}, -2 \cdot y.
// \sin^{-1}(x) is the inverse function to every reader (and to our parser),
// so such a power of a call is written as a power of the bracketed call.
bool written_negative(std::string_view exponent_text) {
    return exponent_text.starts_with('-') || exponent_text.starts_with("\\frac{-");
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

bool write_grouped(const Rendering& r, const Expression& e, std::uint64_t depth, bool parenthesised) {
    if (parenthesised) r.out += "\\left(";
    if (!write(r, e, depth)) return false;
    if (parenthesised) r.out += "\\right)";
    return true;
}

bool write_list(const Rendering& r, const ExprList& items, std::uint64_t depth) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) r.out += ", ";
        if (!write(r, items[i], depth)) return false;
    }
    return true;
}

// Every level of a deep tree stacks one `write` and one handler, so both
// stay lean: the handlers of the compound kinds (and of numbers and symbols
// above) stay out of line, keeping `write`'s frame to what all kinds need,
// and `write` is never inlined into a handler, which would put its frame
// there a second time.

[[gnu::noinline]] bool sum(const Rendering& r, const ExprList& terms, std::uint64_t depth) {
    if (!r.failure.terms_within_limit(terms.size())) return false;
    if (r.context.wrap_sums) r.out += "\\left(";
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const Expression* negated = i ? as_negation(terms[i]) : nullptr;
        if (negated) {
            // x - (a + b) keeps its brackets, or it would read x - a + b.
            r.out += " - ";
            if (!write_grouped(r, *negated, depth, negated->is_add() || negated->is(ExprKind::Relation))) return false;
            continue;
        }
        if (i) r.out += " + ";
        if (!write(r, terms[i], depth)) return false;
    }
    if (r.context.wrap_sums) r.out += "\\right)";
    return true;
}

[[gnu::noinline]] bool product(const Rendering& r, const ExprList& factors, std::uint64_t depth) {
    if (!r.failure.terms_within_limit(factors.size())) return false;
    if (const Expression* denominator = quotient_denominator(factors)) {
        r.out += "\\frac{";
        if (!write(r, factors[0], depth)) return false;
        r.out += "}{";
        if (!write(r, *denominator, depth)) return false;
        r.out += '}';
        return true;
    }
    // "2\pi"; but -\infty keeps its operator, or 2 times it would read 2 - ∞.
    const bool juxtapose = factors.size() == 2 && factors[0].is_number() && factors[1].is_constant() &&
                           factors[1].as_constant() != MathConstant::NegativeInfinity;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        if (i && !juxtapose) r.out += " \\cdot ";
        if (!write_grouped(r, factors[i], depth, factors[i].is_add())) return false;
    }
    return true;
}

[[gnu::noinline]] bool set(const Rendering& r, const ExprList& elements, std::uint64_t depth) {
    r.out += "\\{";
    if (!write_list(r, elements, depth)) return false;
    r.out += "\\}";
    return true;
}

// The entries are counted before any is read: a huge identity is a small value.
[[gnu::noinline]] bool matrix(const Rendering& r, const Matrix& m, std::uint64_t depth) {
    const auto [rows, cols] = m.dimensions();
    if (!r.failure.entries_within_limit(rows, cols)) return false;
    r.out += "\\begin{pmatrix} ";
    for (std::uint64_t i = 0; i < rows; ++i) {
        if (i) r.out += " \\\\ ";
        for (std::uint64_t j = 0; j < cols; ++j) {
            if (j) r.out += " & ";
            if (!write(r, m.get_element(i, j), depth)) return false;
        }
    }
    r.out += " \\end{pmatrix}";
    return true;
}

[[gnu::noinline]] bool relation(const Rendering& r, const RelationData& relation, std::uint64_t depth) {
    if (!write(r, relation.left, depth)) return false;
    r.out += ' ';
    r.out += relation_text(relation.relation_type);
    r.out += ' ';
    return write(r, relation.right, depth);
}

[[gnu::noinline]] bool piecewise(const Rendering& r, const PiecewiseData& p, std::uint64_t depth) {
    r.out += "\\begin{cases} ";
    for (std::size_t i = 0; i < p.pieces.size(); ++i) {
        if (i) r.out += " \\\\ ";
        // The value is written first but the condition is formatted first.
        std::string condition;
        if (!write(r.into(condition), p.pieces[i].first, depth)) return false;
        if (!write(r, p.pieces[i].second, depth)) return false;
        r.out += " & \\text{if } ";
        r.out += condition;
    }
    if (p.default_value) {
        if (!p.pieces.empty()) r.out += " \\\\ ";
        if (!write(r, *p.default_value, depth)) return false;
        r.out += " & \\text{otherwise}";
    }
    r.out += " \\end{cases}";
    return true;
}

[[gnu::noinline]] bool interval(const Rendering& r, const IntervalData& i, std::uint64_t depth) {
    r.out += i.start_inclusive ? '[' : '(';
    if (!write(r, i.start, depth)) return false;
    r.out += ", ";
    if (!write(r, i.end, depth)) return false;
    r.out += i.end_inclusive ? ']' : ')';
    return true;
}

[[gnu::noinline]] bool complex(const Rendering& r, const ComplexData& c, std::uint64_t depth) {
    if (!write(r, c.real, depth)) return false;
    r.out += " + ";
    // The i applies to the whole part: 3 + (1 + x)i, not 3 + 1 + xi
    // (a signed number reads right as it is: 3 + -4i).
    if (is_compound(c.imag)) {
        r.out += "\\left(";
        if (!write(r, c.imag, depth)) return false;
        r.out += "\\right) i";
        return true;
    }
    if (!write(r, c.imag, depth)) return false;
    // After a command (\pi) the i needs a space, or it reads \pii.
    if (ends_with_control_word(r.out)) r.out += ' ';
    r.out += 'i';
    return true;
}

[[gnu::noinline]] bool method_call(const Rendering& r, const MethodCallData& m, std::uint64_t depth) {
    const bool parenthesised = needs_grouping(m.object) || m.object.is_pow();
    if (!write_grouped(r, m.object, depth, parenthesised)) return false;
    r.out += '.';
    append_name(r.out, m.method_name);
    r.out += '(';
    if (!write_list(r, m.args, depth)) return false;
    r.out += ')';
    return true;
}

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

[[gnu::noinline]] bool write(const Rendering& r, const Expression& e, std::uint64_t depth) {
    if (!r.failure.depth_within_limit(depth)) return false;
    check_stack_depth();
    const std::uint64_t child = depth + 1;
    switch (e.kind()) {
        case ExprKind::Number: append_number(r.out, e.as_number()); return true;
        case ExprKind::Symbol: append_symbol(r.out, e.as_symbol()); return true;
        case ExprKind::Add: return sum(r, e.operands(), child);
        case ExprKind::Mul: return product(r, e.operands(), child);
        case ExprKind::Pow: return format_power(r, e.base(), e.exponent(), depth);
        case ExprKind::Function: return format_function(r, e.function_name(), e.function_args(), child);
        case ExprKind::Constant: r.out += constant_text(e.as_constant()); return true;
        case ExprKind::Set: return set(r, e.operands(), child);
        case ExprKind::Complex: return complex(r, e.as_complex(), child);
        case ExprKind::Matrix: return matrix(r, e.as_matrix(), child);
        case ExprKind::Relation: return relation(r, e.as_relation(), child);
        case ExprKind::Piecewise: return piecewise(r, e.as_piecewise(), child);
        case ExprKind::Interval: return interval(r, e.as_interval(), child);
        case ExprKind::Calculus: return format_calculus(r, e.as_calculus(), depth);
        case ExprKind::MethodCall: return method_call(r, e.as_method_call(), child);
    }
    return true;
}

bool format_power(const Rendering& r, const Expression& base, const Expression& exponent, std::uint64_t depth) {
    const std::uint64_t child = depth + 1;
    if (is_exact_one_half(exponent)) {
        r.out += "\\sqrt{";
        if (!write(r, base, child)) return false;
        r.out += '}';
        return true;
    }
    if (takes_function_power_form(base)) {
        // The call sits at depth + 1 and its argument two levels below it, as
        // when the call is written on its own.
        if (!r.failure.depth_within_limit(child) || !r.failure.depth_within_limit(child + 1)) return false;
        std::string power;
        if (!write(r.into(power), exponent, child)) return false;
        if (written_negative(power)) {
            if (!write_grouped(r, base, child, true)) return false;
            append_script(r.out, '^', power);
            return true;
        }
        r.out += *function_command(base.function_name());
        r.out += "^{";
        r.out += power;
        r.out += "}(";
        if (!write(r, base.function_args()[0], child + 2)) return false;
        r.out += ')';
        return true;
    }
    // A power of a power, of a negative number or of a call must be bracketed:
    // x^y^z is not LaTeX, -3^2 reads as -(3^2), and f(x, y)^2 or \nabla x^2
    // would put the exponent on the last argument.  A bare operator such as
    // \sin is bracketed under a negative exponent, like its calls above.
    // Base and exponent sit at the same depth, so writing the exponent first
    // changes no error.
    std::string text;
    const bool bare_operator =
        base.is_function() && base.function_args().empty() && function_command(base.function_name());
    if (bare_operator && !write(r.into(text), exponent, child)) return false;
    const bool parenthesised = needs_grouping(base) || base.is_pow() ||
                               (base.is_function() && !base.function_args().empty()) ||
                               (bare_operator && written_negative(text));
    if (!write_grouped(r, base, child, parenthesised)) return false;
    if (!bare_operator && !write(r.into(text), exponent, child)) return false;
    std::string_view superscript = text;
    // A set as exponent drops its \{ \} delimiters.
    if (exponent.is(ExprKind::Set) && superscript.size() >= 4)
        superscript = superscript.substr(2, superscript.size() - 4);
    append_script(r.out, '^', superscript);
    return true;
}

}  // namespace latex

FormatResult to_latex_with_depth(const Expression& e, const LaTeXContext& context, std::uint64_t depth) {
    std::string text;
    if (depth == 0) {
        FormattingFailure failure(e, OutputFormat::LaTeX);
        const bool written = latex::write(latex::Rendering{text, context, failure}, e, depth);
        return failure.result(written, std::move(text));
    }
    FormattingFailure failure;
    if (!latex::write(latex::Rendering{text, context, failure}, e, depth)) return failure.take();
    return text;
}

FormatResult to_latex(const Expression& e) { return to_latex_with_depth(e, LaTeXContext{}, 0); }

std::string latex_or(const Expression& e, std::string_view fallback) {
    FormatResult latex = to_latex(e);
    if (auto* text = std::get_if<std::string>(&latex)) return std::move(*text);
    return std::string(fallback);
}

std::string latex_or_display(const Expression& e) {
    FormatResult latex = to_latex(e);
    if (auto* text = std::get_if<std::string>(&latex)) return std::move(*text);
    return fmt_display(e);
}

}  // namespace zentrope
