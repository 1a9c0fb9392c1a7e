#include "formatter/simple.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {
namespace {

using MaybeError = std::optional<FormattingError>;

std::string_view relation_symbol(RelationType type, bool use_unicode) {
    static constexpr std::string_view ascii[] = {"=", "!=", "<", "<=", ">", ">=", "~=", "~", "prop", "cong"};
    return use_unicode ? relation_unicode_symbol(type) : ascii[static_cast<int>(type)];
}

std::string_view constant_text(MathConstant c) {
    static constexpr std::string_view texts[] = {"π", "e", "i", "∞", "-∞", "undefined", "φ", "γ", "T"};
    return texts[static_cast<int>(c)];
}

void append_fixed_float(std::string& out, double value, std::uint16_t digits) {
    if (!std::isfinite(value)) {
        append_positional_float(out, value);
        return;
    }
    // Integer part of at most 309 digits, sign, point and the requested digits.
    std::vector<char> buffer(std::size_t{320} + digits);
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                static_cast<int>(digits));
    out.append(buffer.data(), result.ptr);
}

// Sets, complex values, matrices and calculus nodes print as "unknown".
bool renders_as_unknown(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Set:
        case ExprKind::Complex:
        case ExprKind::Matrix:
        case ExprKind::Calculus: return true;
        default: return false;
    }
}

Binding simple_binding(const Expression& e) { return renders_as_unknown(e) ? Binding::Atom : binding_of(e); }

// Appends to one buffer; the caller discards it when an error comes back.
class SimpleWriter {
public:
    SimpleWriter(std::string& out, const SimpleContext& context) : out_(out), context_(context) {}

    MaybeError write(const Expression& e, std::uint64_t depth) {
        if (auto error = check_formatting_depth(depth)) return error;
        check_stack_depth();
        const std::uint64_t child = depth + 1;
        switch (e.kind()) {
            case ExprKind::Number: number(e.as_number()); return std::nullopt;
            case ExprKind::Symbol: out_ += *e.as_symbol().name; return std::nullopt;
            case ExprKind::Add: return sum(e.operands(), child);
            case ExprKind::Mul: return product(e.operands(), child);
            case ExprKind::Pow: return power(e.base(), e.exponent(), child);
            case ExprKind::Function: return call(e.function_name(), e.function_args(), child);
            case ExprKind::Constant: out_ += constant_text(e.as_constant()); return std::nullopt;
            case ExprKind::Set:
            case ExprKind::Complex:
            case ExprKind::Matrix:
            case ExprKind::Calculus: out_ += "unknown"; return std::nullopt;
            case ExprKind::Relation: return relation(e.as_relation(), child);
            case ExprKind::Piecewise: return piecewise(e.as_piecewise(), child);
            case ExprKind::Interval: return interval(e.as_interval(), child);
            case ExprKind::MethodCall: return method_call(e.as_method_call(), child);
        }
        return std::nullopt;
    }

private:
    std::string& out_;
    const SimpleContext& context_;

    MaybeError write_grouped(const Expression& e, std::uint64_t depth, bool parenthesised) {
        if (parenthesised) out_ += '(';
        if (auto error = write(e, depth)) return error;
        if (parenthesised) out_ += ')';
        return std::nullopt;
    }

    MaybeError write_list(const ExprList& items, std::uint64_t depth) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ", ";
            if (auto error = write(items[i], depth)) return error;
        }
        return std::nullopt;
    }

    // Renders into a separate buffer, for text that must be inspected or
    // placed after something formatted later.
    std::variant<std::string, FormattingError> render(const Expression& e, std::uint64_t depth) {
        std::string text;
        if (auto error = SimpleWriter(text, context_).write(e, depth)) return *error;
        return text;
    }

    void number(const Number& n) {
        if (n.is_float() && context_.float_precision)
            append_fixed_float(out_, n.as_float(), *context_.float_precision);
        else
            append_display_number(out_, n);
    }

    MaybeError sum(const ExprList& terms, std::uint64_t depth) {
        if (auto error = check_formatting_terms(terms.size())) return error;
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Expression* negated = i ? as_negation(terms[i]) : nullptr;
            if (negated) {
                out_ += " - ";
                const bool parenthesised = needs_parentheses_after_minus(simple_binding(*negated));
                if (auto error = write_grouped(*negated, depth, parenthesised)) return error;
                continue;
            }
            if (i) out_ += " + ";
            if (auto error = write_grouped(terms[i], depth, needs_parentheses_as_term(simple_binding(terms[i]))))
                return error;
        }
        return std::nullopt;
    }

    MaybeError product(const ExprList& factors, std::uint64_t depth) {
        if (auto error = check_formatting_terms(factors.size())) return error;
        if (const Expression* denominator = quotient_denominator(factors)) {
            if (auto error =
                    write_grouped(factors[0], depth, needs_parentheses_as_numerator(simple_binding(factors[0]))))
                return error;
            out_ += " / ";
            return write_grouped(*denominator, depth, needs_parentheses_as_denominator(simple_binding(*denominator)));
        }
        const std::string_view separator = context_.use_unicode ? " × " : " * ";
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (i) out_ += separator;
            if (auto error = write_grouped(factors[i], depth, needs_parentheses_as_factor(simple_binding(factors[i]))))
                return error;
        }
        return std::nullopt;
    }

    MaybeError power(const Expression& base, const Expression& exponent, std::uint64_t depth) {
        if (auto error = write_grouped(base, depth, needs_parentheses_as_base(simple_binding(base)))) return error;
        auto rendered = render(exponent, depth);
        if (auto* error = std::get_if<FormattingError>(&rendered)) return std::move(*error);
        const std::string& text = std::get<std::string>(rendered);
        const bool parenthesised = (!text.empty() && text[0] == '-') || text.find(' ') != std::string::npos ||
                                   needs_parentheses_as_exponent(simple_binding(exponent));
        out_ += '^';
        if (parenthesised) out_ += '(';
        out_ += text;
        if (parenthesised) out_ += ')';
        return std::nullopt;
    }

    MaybeError call(const std::string& name, const ExprList& args, std::uint64_t depth) {
        out_ += name;
        if (args.empty()) return std::nullopt;
        if (auto error = check_formatting_terms(args.size())) return error;
        out_ += '(';
        if (auto error = write_list(args, depth)) return error;
        out_ += ')';
        return std::nullopt;
    }

    MaybeError relation(const RelationData& r, std::uint64_t depth) {
        if (auto error = write_grouped(r.left, depth, needs_parentheses_as_term(simple_binding(r.left)))) return error;
        out_ += ' ';
        out_ += relation_symbol(r.relation_type, context_.use_unicode);
        out_ += ' ';
        return write_grouped(r.right, depth, needs_parentheses_as_term(simple_binding(r.right)));
    }

    MaybeError piecewise(const PiecewiseData& p, std::uint64_t depth) {
        out_ += '{';
        for (std::size_t i = 0; i < p.pieces.size(); ++i) {
            if (i) out_ += ", ";
            // The value is printed first but the condition is formatted first.
            auto condition = render(p.pieces[i].first, depth);
            if (auto* error = std::get_if<FormattingError>(&condition)) return std::move(*error);
            if (auto error = write(p.pieces[i].second, depth)) return error;
            out_ += " if ";
            out_ += std::get<std::string>(condition);
        }
        if (p.default_value) {
            if (!p.pieces.empty()) out_ += ", ";
            if (auto error = write(*p.default_value, depth)) return error;
            out_ += " otherwise";
        }
        out_ += '}';
        return std::nullopt;
    }

    MaybeError interval(const IntervalData& i, std::uint64_t depth) {
        out_ += i.start_inclusive ? '[' : '(';
        if (auto error = write(i.start, depth)) return error;
        out_ += ", ";
        if (auto error = write(i.end, depth)) return error;
        out_ += i.end_inclusive ? ']' : ')';
        return std::nullopt;
    }

    MaybeError method_call(const MethodCallData& m, std::uint64_t depth) {
        if (auto error = write_grouped(m.object, depth, simple_binding(m.object) != Binding::Atom)) return error;
        out_ += '.';
        out_ += m.method_name;
        out_ += '(';
        if (auto error = write_list(m.args, depth)) return error;
        out_ += ')';
        return std::nullopt;
    }
};

}  // namespace

FormatResult to_simple_with_depth(const Expression& e, const SimpleContext& context, std::uint64_t depth) {
    std::string text;
    if (auto error = SimpleWriter(text, context).write(e, depth)) return std::move(*error);
    return text;
}

FormatResult to_simple(const Expression& e) { return to_simple_with_depth(e, SimpleContext{}, 0); }

}  // namespace zentrope
