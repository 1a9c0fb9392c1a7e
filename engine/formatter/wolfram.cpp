#include "formatter/wolfram.hpp"

#include <cmath>
#include <optional>
#include <string_view>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/guard/depth_guard.hpp"
#include "formatter/matrix_rows.hpp"
#include "functions/registry/function_id.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope {
namespace {

std::string_view relation_head(RelationType type) {
    static constexpr std::string_view heads[] = {"Equal",   "Unequal",      "Less",       "LessEqual",
                                                 "Greater", "GreaterEqual", "TildeEqual", "Tilde",
                                                 "Proportional", "Congruent"};
    return heads[static_cast<int>(type)];
}

// The Wolfram-language symbols, which are the variant names but for minus
// infinity, which the language writes -Infinity.
std::string_view constant_name(MathConstant c) {
    static constexpr std::string_view names[] = {"Pi",        "E",           "I",          "Infinity",
                                                 "-Infinity", "Undefined", "GoldenRatio", "EulerGamma",
                                                 "TribonacciConstant"};
    return names[static_cast<int>(c)];
}

// A double as the language reads it back: its shortest round-trip digits,
// with ".0" after a whole value ("3.0": a bare "3" is the exact integer), the
// infinities as Infinity and -Infinity, and a NaN as Undefined (it has no
// value).
void append_float(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "Undefined";
    } else if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
    } else {
        const std::size_t start = out.size();
        append_positional_float(out, value);
        if (out.find('.', start) == std::string::npos) out += ".0";
    }
}

// A fraction as Times[numerator, Power[denominator, -1]]; over 1, the numerator.
void append_rational(std::string& out, const BigRational& r) {
    const bool flip = sgn(r.denom) < 0;  // the sign goes on the numerator
    const mpz_class numer = flip ? mpz_class(-r.numer) : r.numer;
    const mpz_class denom = flip ? mpz_class(-r.denom) : r.denom;
    if (denom == 1) {
        out += decimal_text(numer);
        return;
    }
    out += "Times[";
    out += decimal_text(numer);
    out += ", Power[";
    out += decimal_text(denom);
    out += ", -1]]";
}

// The calls whose head is Log: they are written as the Wolfram language reads
// Log[x] (natural) and Log[b, x] (to base b).  Other argument counts have no
// Log form that means the same and keep their own names.
enum class LogarithmForm { None, Natural, Decimal, ToBase };

LogarithmForm logarithm_form(FunctionId f, std::size_t arguments) {
    if (f == FunctionId::Ln && arguments == 1) return LogarithmForm::Natural;
    if (f == FunctionId::Log && arguments == 1) return LogarithmForm::Decimal;
    if (f == FunctionId::Log && arguments == 2) return LogarithmForm::ToBase;
    return LogarithmForm::None;
}

std::string_view call_head(FunctionId f, std::string_view name) {
    // Only the Log forms above take the registry's "Log".
    if (f == FunctionId::Ln || f == FunctionId::Log) return name;
    // The failure value undefined() is Undefined[]: the bare word would read
    // back as the constant.
    if (f == FunctionId::Undefined) return "Undefined";
    return wolfram_head(f).value_or(name);
}

// Appends to one buffer and returns false at the first error, which it
// records in `failure`; the caller then discards the buffer.  Every level of
// a deep tree stacks one `write` and one handler, so both stay lean: the
// handler of each kind of node (and of numbers) stays out of line, keeping
// `write`'s frame to what all kinds need, and `write` is never inlined into
// a handler, which would put its frame there a second time.
class WolframWriter {
public:
    WolframWriter(std::string& out, const WolframContext& context, FormattingFailure& failure)
        : out_(out), context_(context), failure_(failure) {}

    [[gnu::noinline]] bool write(const Expression& e, std::uint64_t depth) {
        if (!failure_.depth_within_limit(depth)) return false;
        check_stack_depth();
        const std::uint64_t child = depth + 1;
        switch (e.kind()) {
            case ExprKind::Number: number(e.as_number()); return true;
            case ExprKind::Symbol: out_ += *e.as_symbol().name; return true;
            case ExprKind::Add: return sum(e.operands(), child);
            case ExprKind::Mul: return product(e.operands(), child);
            case ExprKind::Pow: return head_pair("Power", e.base(), e.exponent(), child);
            case ExprKind::Function: return call(e, depth + 2);
            case ExprKind::Constant: out_ += constant_name(e.as_constant()); return true;
            case ExprKind::Set: return set(e.operands(), child);
            case ExprKind::Complex: return head_pair("Complex", e.as_complex().real, e.as_complex().imag, child);
            case ExprKind::Matrix: return matrix(e.as_matrix(), child);
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                return head_pair(relation_head(r.relation_type), r.left, r.right, child);
            }
            case ExprKind::Piecewise: return piecewise(e.as_piecewise(), child);
            case ExprKind::Interval: return interval(e.as_interval(), child);
            case ExprKind::Calculus: return calculus(e.as_calculus(), child);
            case ExprKind::MethodCall: return method_call(e.as_method_call(), depth);
        }
        return true;
    }

private:
    std::string& out_;
    const WolframContext& context_;
    FormattingFailure& failure_;

    // Renders into a separate buffer, for text written in another order than
    // it is formatted.
    bool render(const Expression& e, std::uint64_t depth, std::string& text) {
        return WolframWriter(text, context_, failure_).write(e, depth);
    }

    [[gnu::noinline]] void number(const Number& n) {
        if (n.is_rational())
            append_rational(out_, n.as_rational());
        else if (n.is_float())
            append_float(out_, n.as_float());
        else
            append_display_number(out_, n);
    }

    bool write_list(const ExprList& items, std::uint64_t depth) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ", ";
            if (!write(items[i], depth)) return false;
        }
        return true;
    }

    // head[a, b].
    bool head_pair(std::string_view head, const Expression& a, const Expression& b, std::uint64_t depth) {
        out_ += head;
        out_ += '[';
        if (!write(a, depth)) return false;
        out_ += ", ";
        if (!write(b, depth)) return false;
        out_ += ']';
        return true;
    }

    bool head_list(std::string_view head, const ExprList& items, std::uint64_t depth) {
        out_ += head;
        out_ += '[';
        if (!write_list(items, depth)) return false;
        out_ += ']';
        return true;
    }

    // A one-operand sum or product stands for its operand, one level deeper.
    [[gnu::noinline]] bool sum(const ExprList& terms, std::uint64_t depth) {
        if (!failure_.terms_within_limit(terms.size())) return false;
        if (terms.size() == 1) return write(terms[0], depth);
        if (terms.size() == 2) {
            if (const Expression* negated = as_negation(terms[1]))
                return head_pair("Subtract", terms[0], *negated, depth);
        }
        return head_list("Plus", terms, depth);
    }

    [[gnu::noinline]] bool product(const ExprList& factors, std::uint64_t depth) {
        if (!failure_.terms_within_limit(factors.size())) return false;
        if (factors.size() == 1) return write(factors[0], depth);
        if (const Expression* denominator = quotient_denominator(factors))
            return head_pair("Divide", factors[0], *denominator, depth);
        return head_list("Times", factors, depth);
    }

    [[gnu::noinline]] bool set(const ExprList& elements, std::uint64_t depth) {
        if (!failure_.terms_within_limit(elements.size())) return false;
        out_ += '{';
        if (!write_list(elements, depth)) return false;
        out_ += '}';
        return true;
    }

    // {{1, 2}, {3, 4}}, a list of rows.
    [[gnu::noinline]] bool matrix(const Matrix& m, std::uint64_t depth) {
        return write_matrix_rows(out_, failure_, m, '{', '}',
                                 [&](const Expression& entry) { return write(entry, depth); });
    }

    // Interval[{a, b}]: the language's intervals are closed, so open ends
    // have no form of their own.
    [[gnu::noinline]] bool interval(const IntervalData& i, std::uint64_t depth) {
        out_ += "Interval[{";
        if (!write(i.start, depth)) return false;
        out_ += ", ";
        if (!write(i.end, depth)) return false;
        out_ += "}]";
        return true;
    }

    // Arguments sit two levels below the call.
    [[gnu::noinline]] bool call(const Expression& e, std::uint64_t argument_depth) {
        const ExprList& args = e.function_args();
        if (!failure_.terms_within_limit(args.size())) return false;
        const FunctionId f = e.function_id();
        switch (logarithm_form(f, args.size())) {
            case LogarithmForm::Natural: return head_list("Log", args, argument_depth);
            case LogarithmForm::Decimal:
                out_ += "Log[10, ";
                if (!write(args[0], argument_depth)) return false;
                out_ += ']';
                return true;
            case LogarithmForm::ToBase: return logarithm_to_base(args[0], args[1], argument_depth);
            case LogarithmForm::None: break;
        }
        // f[] even without arguments: a bare f would read back as a symbol.
        return head_list(call_head(f, e.function_name()), args, argument_depth);
    }

    // "log"(x, b) is Log[b, x]; the value is formatted first, as it comes first in the call.
    bool logarithm_to_base(const Expression& value, const Expression& base, std::uint64_t depth) {
        std::string value_text;
        if (!render(value, depth, value_text)) return false;
        out_ += "Log[";
        if (!write(base, depth)) return false;
        out_ += ", ";
        out_ += value_text;
        out_ += ']';
        return true;
    }

    // Piecewise[{values}, {conditions}]; each condition is formatted before its value.
    [[gnu::noinline]] bool piecewise(const PiecewiseData& p, std::uint64_t depth) {
        std::string values, conditions;
        for (const auto& [condition, value] : p.pieces) {
            if (!values.empty()) {
                values += ", ";
                conditions += ", ";
            }
            if (!WolframWriter(conditions, context_, failure_).write(condition, depth)) return false;
            if (!WolframWriter(values, context_, failure_).write(value, depth)) return false;
        }
        if (p.default_value) {
            if (!p.pieces.empty()) {
                values += ", ";
                conditions += ", ";
            }
            if (!WolframWriter(values, context_, failure_).write(*p.default_value, depth)) return false;
            conditions += "True";
        }
        out_ += "Piecewise[{";
        out_ += values;
        out_ += "}, {";
        out_ += conditions;
        out_ += "}]";
        return true;
    }

    [[gnu::noinline]] bool calculus(const CalculusData& c, std::uint64_t depth) {
        return std::visit([&](const auto& form) { return calculus_form(form, depth); }, c.value);
    }

    bool calculus_form(const CalculusData::Derivative& d, std::uint64_t depth) {
        out_ += "D[";
        if (!write(d.expression, depth)) return false;
        out_ += d.order == 1 ? ", " : ", {";
        out_ += d.variable.text();
        if (d.order != 1) {
            out_ += ", ";
            out_ += std::to_string(d.order);
            out_ += '}';
        }
        out_ += ']';
        return true;
    }

    bool calculus_form(const CalculusData::Integral& i, std::uint64_t depth) {
        out_ += "Integrate[";
        if (!write(i.integrand, depth)) return false;
        out_ += ", ";
        if (!i.bounds) {
            out_ += i.variable.text();
            out_ += ']';
            return true;
        }
        return range_spec(i.variable, i.bounds->first, i.bounds->second, depth);
    }

    bool calculus_form(const CalculusData::Limit& l, std::uint64_t depth) {
        out_ += "Limit[";
        if (!write(l.expression, depth)) return false;
        out_ += ", ";
        out_ += l.variable.text();
        out_ += " -> ";
        if (!write(l.point, depth)) return false;
        out_ += ']';
        return true;
    }

    bool calculus_form(const CalculusData::Sum& s, std::uint64_t depth) {
        return iterated("Sum[", s.expression, s.variable, s.start, s.end, depth);
    }
    bool calculus_form(const CalculusData::Product& p, std::uint64_t depth) {
        return iterated("Product[", p.expression, p.variable, p.start, p.end, depth);
    }

    bool iterated(std::string_view head, const Expression& body, const Symbol& variable,
                        const Expression& start, const Expression& end, std::uint64_t depth) {
        out_ += head;
        if (!write(body, depth)) return false;
        out_ += ", ";
        return range_spec(variable, start, end, depth);
    }

    // "{x, a, b}]": the iterator that closes an integral, sum or product.
    bool range_spec(const Symbol& variable, const Expression& start, const Expression& end,
                          std::uint64_t depth) {
        out_ += '{';
        out_ += variable.text();
        out_ += ", ";
        if (!write(start, depth)) return false;
        out_ += ", ";
        if (!write(end, depth)) return false;
        out_ += "}]";
        return true;
    }

    // The object and the arguments all one level below the call.
    [[gnu::noinline]] bool method_call(const MethodCallData& m, std::uint64_t depth) {
        if (!write(m.object, depth + 1)) return false;
        out_ += '.';
        out_ += m.method_name;
        out_ += '[';
        if (!write_list(m.args, depth + 1)) return false;
        out_ += ']';
        return true;
    }
};

}  // namespace

FormatResult to_wolfram_with_depth(const Expression& e, const WolframContext& context, std::uint64_t depth) {
    std::string text;
    if (depth == 0) {
        FormattingFailure failure(e, OutputFormat::Wolfram);
        const bool written = WolframWriter(text, context, failure).write(e, depth);
        return failure.result(written, std::move(text));
    }
    FormattingFailure failure;
    if (!WolframWriter(text, context, failure).write(e, depth)) return failure.take();
    return text;
}

FormatResult to_wolfram(const Expression& e) { return to_wolfram_with_depth(e, WolframContext{}, 0); }

}  // namespace zentrope
