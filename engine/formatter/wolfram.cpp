#include "formatter/wolfram.hpp"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope {
namespace {

using MaybeError = std::optional<FormattingError>;

std::string_view relation_head(RelationType type) {
    static constexpr std::string_view heads[] = {"Equal",   "Unequal",      "Less",       "LessEqual",
                                                 "Greater", "GreaterEqual", "TildeEqual", "Tilde",
                                                 "Proportional", "Congruent"};
    return heads[static_cast<int>(type)];
}

// The variant names, which are also the Wolfram-language symbols.
std::string_view constant_name(MathConstant c) {
    static constexpr std::string_view names[] = {"Pi",        "E",           "I",          "Infinity",
                                                 "NegativeInfinity", "Undefined", "GoldenRatio", "EulerGamma",
                                                 "TribonacciConstant"};
    return names[static_cast<int>(c)];
}

// A fraction as Times[numerator, Power[denominator, -1]]; over 1, the numerator.
void append_rational(std::string& out, const BigRational& r) {
    const bool flip = sgn(r.denom) < 0;  // the sign goes on the numerator
    const mpz_class numer = flip ? mpz_class(-r.numer) : r.numer;
    const mpz_class denom = flip ? mpz_class(-r.denom) : r.denom;
    if (denom == 1) {
        out += numer.get_str();
        return;
    }
    out += "Times[";
    out += numer.get_str();
    out += ", Power[";
    out += denom.get_str();
    out += ", -1]]";
}

// The calls whose head is Log: they are written as the Wolfram language reads
// Log[x] (natural) and Log[b, x] (to base b).  Other argument counts have no
// Log form that means the same and keep their own names.
enum class LogarithmForm { None, Natural, Decimal, ToBase };

LogarithmForm logarithm_form(std::string_view name, std::size_t arguments) {
    if (name == "ln" && arguments == 1) return LogarithmForm::Natural;
    if (name == "log" && arguments == 1) return LogarithmForm::Decimal;
    if (name == "log" && arguments == 2) return LogarithmForm::ToBase;
    return LogarithmForm::None;
}

std::string_view call_head(std::string_view name) {
    if (name == "ln" || name == "log") return name;  // only the Log forms above take the registry's "Log"
    return wolfram_head(name).value_or(name);
}

// Appends to one buffer; the caller discards it when an error comes back.
class WolframWriter {
public:
    WolframWriter(std::string& out, const WolframContext& context) : out_(out), context_(context) {}

    MaybeError write(const Expression& e, std::uint64_t depth) {
        if (auto error = check_formatting_depth(depth)) return error;
        check_stack_depth();
        const std::uint64_t child = depth + 1;
        switch (e.kind()) {
            case ExprKind::Number: number(e.as_number()); return std::nullopt;
            case ExprKind::Symbol: out_ += *e.as_symbol().name; return std::nullopt;
            case ExprKind::Add: return sum(e.operands(), child);
            case ExprKind::Mul: return product(e.operands(), child);
            case ExprKind::Pow: return head_call("Power", {&e.base(), &e.exponent()}, child);
            case ExprKind::Function: return call(e.function_name(), e.function_args(), depth + 2);
            case ExprKind::Constant: out_ += constant_name(e.as_constant()); return std::nullopt;
            case ExprKind::Set: return set(e.operands(), child);
            case ExprKind::Complex: return head_call("Complex", {&e.as_complex().real, &e.as_complex().imag}, child);
            case ExprKind::Matrix: out_ += "matrix"; return std::nullopt;
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                return head_call(relation_head(r.relation_type), {&r.left, &r.right}, child);
            }
            case ExprKind::Piecewise: return piecewise(e.as_piecewise(), child);
            case ExprKind::Interval: out_ += "interval"; return std::nullopt;
            case ExprKind::Calculus: return calculus(e.as_calculus(), child);
            case ExprKind::MethodCall: return method_call(e.as_method_call(), depth);
        }
        return std::nullopt;
    }

private:
    std::string& out_;
    const WolframContext& context_;

    // Renders into a separate buffer, for text written in another order than
    // it is formatted.
    std::variant<std::string, FormattingError> render(const Expression& e, std::uint64_t depth) {
        std::string text;
        if (auto error = WolframWriter(text, context_).write(e, depth)) return *error;
        return text;
    }

    void number(const Number& n) {
        if (n.is_rational())
            append_rational(out_, n.as_rational());
        else
            append_display_number(out_, n);
    }

    MaybeError write_list(const ExprList& items, std::uint64_t depth) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ", ";
            if (auto error = write(items[i], depth)) return error;
        }
        return std::nullopt;
    }

    // head[a, b, ...] of the given operands.
    MaybeError head_call(std::string_view head, std::initializer_list<const Expression*> operands,
                         std::uint64_t depth) {
        out_ += head;
        out_ += '[';
        bool first = true;
        for (const Expression* operand : operands) {
            if (!first) out_ += ", ";
            first = false;
            if (auto error = write(*operand, depth)) return error;
        }
        out_ += ']';
        return std::nullopt;
    }

    MaybeError head_list(std::string_view head, const ExprList& items, std::uint64_t depth) {
        out_ += head;
        out_ += '[';
        if (auto error = write_list(items, depth)) return error;
        out_ += ']';
        return std::nullopt;
    }

    // A one-operand sum or product stands for its operand, one level deeper.
    MaybeError sum(const ExprList& terms, std::uint64_t depth) {
        if (auto error = check_formatting_terms(terms.size())) return error;
        if (terms.size() == 1) return write(terms[0], depth);
        if (terms.size() == 2) {
            if (const Expression* negated = as_negation(terms[1]))
                return head_call("Subtract", {&terms[0], negated}, depth);
        }
        return head_list("Plus", terms, depth);
    }

    MaybeError product(const ExprList& factors, std::uint64_t depth) {
        if (auto error = check_formatting_terms(factors.size())) return error;
        if (factors.size() == 1) return write(factors[0], depth);
        if (const Expression* denominator = quotient_denominator(factors))
            return head_call("Divide", {&factors[0], denominator}, depth);
        return head_list("Times", factors, depth);
    }

    MaybeError set(const ExprList& elements, std::uint64_t depth) {
        if (auto error = check_formatting_terms(elements.size())) return error;
        out_ += '{';
        if (auto error = write_list(elements, depth)) return error;
        out_ += '}';
        return std::nullopt;
    }

    // Arguments sit two levels below the call.
    MaybeError call(const std::string& name, const ExprList& args, std::uint64_t argument_depth) {
        if (auto error = check_formatting_terms(args.size())) return error;
        switch (logarithm_form(name, args.size())) {
            case LogarithmForm::Natural: return head_call("Log", {&args[0]}, argument_depth);
            case LogarithmForm::Decimal:
                out_ += "Log[10, ";
                if (auto error = write(args[0], argument_depth)) return error;
                out_ += ']';
                return std::nullopt;
            case LogarithmForm::ToBase: return logarithm_to_base(args[0], args[1], argument_depth);
            case LogarithmForm::None: break;
        }
        const std::string_view head = call_head(name);
        if (args.empty()) {
            out_ += head;
            return std::nullopt;
        }
        return head_list(head, args, argument_depth);
    }

    // "log"(x, b) is Log[b, x]; the value is formatted first, as it comes first in the call.
    MaybeError logarithm_to_base(const Expression& value, const Expression& base, std::uint64_t depth) {
        auto value_text = render(value, depth);
        if (auto* error = std::get_if<FormattingError>(&value_text)) return std::move(*error);
        out_ += "Log[";
        if (auto error = write(base, depth)) return error;
        out_ += ", ";
        out_ += std::get<std::string>(value_text);
        out_ += ']';
        return std::nullopt;
    }

    // Piecewise[{values}, {conditions}]; each condition is formatted before its value.
    MaybeError piecewise(const PiecewiseData& p, std::uint64_t depth) {
        std::string values, conditions;
        for (const auto& [condition, value] : p.pieces) {
            if (!values.empty()) {
                values += ", ";
                conditions += ", ";
            }
            if (auto error = WolframWriter(conditions, context_).write(condition, depth)) return error;
            if (auto error = WolframWriter(values, context_).write(value, depth)) return error;
        }
        if (p.default_value) {
            if (!p.pieces.empty()) {
                values += ", ";
                conditions += ", ";
            }
            if (auto error = WolframWriter(values, context_).write(*p.default_value, depth)) return error;
            conditions += "True";
        }
        out_ += "Piecewise[{";
        out_ += values;
        out_ += "}, {";
        out_ += conditions;
        out_ += "}]";
        return std::nullopt;
    }

    MaybeError calculus(const CalculusData& c, std::uint64_t depth) {
        return std::visit([&](const auto& form) { return calculus_form(form, depth); }, c.value);
    }

    MaybeError calculus_form(const CalculusData::Derivative& d, std::uint64_t depth) {
        out_ += "D[";
        if (auto error = write(d.expression, depth)) return error;
        out_ += d.order == 1 ? ", " : ", {";
        out_ += d.variable.text();
        if (d.order != 1) {
            out_ += ", ";
            out_ += std::to_string(d.order);
            out_ += '}';
        }
        out_ += ']';
        return std::nullopt;
    }

    MaybeError calculus_form(const CalculusData::Integral& i, std::uint64_t depth) {
        out_ += "Integrate[";
        if (auto error = write(i.integrand, depth)) return error;
        out_ += ", ";
        if (!i.bounds) {
            out_ += i.variable.text();
            out_ += ']';
            return std::nullopt;
        }
        return range_spec(i.variable, i.bounds->first, i.bounds->second, depth);
    }

    MaybeError calculus_form(const CalculusData::Limit& l, std::uint64_t depth) {
        out_ += "Limit[";
        if (auto error = write(l.expression, depth)) return error;
        out_ += ", ";
        out_ += l.variable.text();
        out_ += " -> ";
        if (auto error = write(l.point, depth)) return error;
        out_ += ']';
        return std::nullopt;
    }

    MaybeError calculus_form(const CalculusData::Sum& s, std::uint64_t depth) {
        return iterated("Sum[", s.expression, s.variable, s.start, s.end, depth);
    }
    MaybeError calculus_form(const CalculusData::Product& p, std::uint64_t depth) {
        return iterated("Product[", p.expression, p.variable, p.start, p.end, depth);
    }

    MaybeError iterated(std::string_view head, const Expression& body, const Symbol& variable,
                        const Expression& start, const Expression& end, std::uint64_t depth) {
        out_ += head;
        if (auto error = write(body, depth)) return error;
        out_ += ", ";
        return range_spec(variable, start, end, depth);
    }

    // "{x, a, b}]": the iterator that closes an integral, sum or product.
    MaybeError range_spec(const Symbol& variable, const Expression& start, const Expression& end,
                          std::uint64_t depth) {
        out_ += '{';
        out_ += variable.text();
        out_ += ", ";
        if (auto error = write(start, depth)) return error;
        out_ += ", ";
        if (auto error = write(end, depth)) return error;
        out_ += "}]";
        return std::nullopt;
    }

    MaybeError method_call(const MethodCallData& m, std::uint64_t depth) {
        if (auto error = write(m.object, depth + 1)) return error;
        auto args = wolfram::format_children(m.args, context_, depth);
        if (auto* error = std::get_if<FormattingError>(&args)) return std::move(*error);
        out_ += '.';
        out_ += m.method_name;
        out_ += '[';
        const auto& texts = std::get<std::vector<std::string>>(args);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) out_ += ", ";
            out_ += texts[i];
        }
        out_ += ']';
        return std::nullopt;
    }
};

}  // namespace

FormatResult to_wolfram_with_depth(const Expression& e, const WolframContext& context, std::uint64_t depth) {
    std::string text;
    if (auto error = WolframWriter(text, context).write(e, depth)) return std::move(*error);
    return text;
}

FormatResult to_wolfram(const Expression& e) { return to_wolfram_with_depth(e, WolframContext{}, 0); }

namespace wolfram {

std::variant<std::vector<std::string>, FormattingError> format_children(const ExprList& items,
                                                                        const WolframContext& context,
                                                                        std::uint64_t parent_depth) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const Expression& item : items) {
        FormatResult text = to_wolfram_with_depth(item, context, parent_depth + 1);
        if (auto* error = std::get_if<FormattingError>(&text)) return std::move(*error);
        texts.push_back(std::get<std::string>(std::move(text)));
    }
    return texts;
}

}  // namespace wolfram
}  // namespace zentrope
