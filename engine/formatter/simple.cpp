/*
 * Produces the plain one-line text of an expression, for example "x^(n + 1) / 2".
 * SimpleWriter::write checks the depth and the stack, then sends each kind of node to its own
 * handler; each handler writes its children back through write, one level deeper, and stops at the
 * first recorded error. Brackets are decided from each operand's binding through binding_of and
 * the needs_parentheses_* helpers. Sums and complex values turn a negated operand into a
 * subtraction. to_simple_with_depth runs one writer and turns its outcome into a FormatResult.
 */
#include "formatter/simple.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/guard/depth_guard.hpp"
#include "formatter/matrix_rows.hpp"

namespace zentrope {
namespace {

// The ASCII table is indexed by the enumerator's value, so its ten entries follow the order of
// RelationType.
std::string_view relation_symbol(RelationType type, bool use_unicode) {
    static constexpr std::string_view ascii[] = {"=", "!=", "<", "<=", ">", ">=", "~=", "~", "prop", "cong"};
    return use_unicode ? relation_unicode_symbol(type) : ascii[static_cast<int>(type)];
}

// Indexed by the enumerator's value. π and ∞ are written this way whatever use_unicode says.
std::string_view constant_text(MathConstant c) {
    static constexpr std::string_view texts[] = {"π", "e", "i", "∞", "-∞", "undefined", "φ", "γ", "T"};
    return texts[static_cast<int>(c)];
}

// std::to_chars in fixed notation with exactly `digits` places: 2.5 with 3 digits gives "2.500".
// Infinities and NaN have no fixed form and go through append_positional_float.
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

// Appends to one buffer and returns false at the first error, which it
// records in `failure`; the caller then discards the buffer.  Every level of
// a deep tree stacks one `write` and one handler, so both stay lean: the
// handler of each kind of node (and of numbers) stays out of line, keeping
// `write`'s frame to what all kinds need, and `write` is never inlined into
// a handler, which would put its frame there a second time.
class SimpleWriter {
public:
    SimpleWriter(std::string& out, const SimpleContext& context, FormattingFailure& failure)
        : out_(out), context_(context), failure_(failure) {}

    // The depth is checked before anything is appended. Numbers, symbols and constants are leaves
    // and return true directly; every other kind passes depth + 1 to its handler. A kind outside
    // the switch writes nothing and succeeds.
    [[gnu::noinline]] bool write(const Expression& e, std::uint64_t depth) {
        if (!failure_.depth_within_limit(depth)) return false;
        check_stack_depth();
        const std::uint64_t child = depth + 1;
        switch (e.kind()) {
            case ExprKind::Number: number(e.as_number()); return true;
            case ExprKind::Symbol: out_ += *e.as_symbol().name; return true;
            case ExprKind::Add: return sum(e.operands(), child);
            case ExprKind::Mul: return product(e.operands(), child);
            case ExprKind::Pow: return power(e.base(), e.exponent(), child);
            case ExprKind::Function: return call(e.function_name(), e.function_args(), child);
            case ExprKind::Constant: out_ += constant_text(e.as_constant()); return true;
            case ExprKind::Set: return set(e.operands(), child);
            case ExprKind::Complex: return complex(e.as_complex(), child);
            case ExprKind::Matrix: return matrix(e.as_matrix(), child);
            case ExprKind::Calculus: return calculus(e.as_calculus(), child);
            case ExprKind::Relation: return relation(e.as_relation(), child);
            case ExprKind::Piecewise: return piecewise(e.as_piecewise(), child);
            case ExprKind::Interval: return interval(e.as_interval(), child);
            case ExprKind::MethodCall: return method_call(e.as_method_call(), child);
        }
        return true;
    }

private:
    std::string& out_;
    const SimpleContext& context_;
    FormattingFailure& failure_;

    // Wraps the operand in "(" and ")" only when the caller's binding test asks for it.
    bool write_grouped(const Expression& e, std::uint64_t depth, bool parenthesised) {
        if (parenthesised) out_ += '(';
        if (!write(e, depth)) return false;
        if (parenthesised) out_ += ')';
        return true;
    }

    bool write_list(const ExprList& items, std::uint64_t depth) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ", ";
            if (!write(items[i], depth)) return false;
        }
        return true;
    }

    // Renders into a separate buffer, for text that must be inspected or
    // placed after something formatted later.
    bool render(const Expression& e, std::uint64_t depth, std::string& text) {
        return SimpleWriter(text, context_, failure_).write(e, depth);
    }

    // float_precision applies only to floats, so 0.1 with precision 2 gives "0.10". Integers, and
    // every number when no precision is set, go through append_display_number.
    [[gnu::noinline]] void number(const Number& n) {
        if (n.is_float() && context_.float_precision)
            append_fixed_float(out_, n.as_float(), *context_.float_precision);
        else
            append_display_number(out_, n);
    }

    // The first term is never turned into a subtraction. A later term that as_negation recognises
    // is written after " - " with the bracketing used after a minus, so the terms x and -(a + b)
    // give "x - (a + b)".
    [[gnu::noinline]] bool sum(const ExprList& terms, std::uint64_t depth) {
        if (!failure_.terms_within_limit(terms.size())) return false;
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Expression* negated = i ? as_negation(terms[i]) : nullptr;
            if (negated) {
                out_ += " - ";
                const bool parenthesised = needs_parentheses_after_minus(binding_of(*negated));
                if (!write_grouped(*negated, depth, parenthesised)) return false;
                continue;
            }
            if (i) out_ += " + ";
            if (!write_grouped(terms[i], depth, needs_parentheses_as_term(binding_of(terms[i])))) return false;
        }
        return true;
    }

    // When quotient_denominator finds a denominator, only the first factor and that denominator
    // are written, as "a / b". Otherwise the factors are joined by " * ", or by " × " when
    // use_unicode is set.
    [[gnu::noinline]] bool product(const ExprList& factors, std::uint64_t depth) {
        if (!failure_.terms_within_limit(factors.size())) return false;
        if (const Expression* denominator = quotient_denominator(factors)) {
            if (!write_grouped(factors[0], depth, needs_parentheses_as_numerator(binding_of(factors[0]))))
                return false;
            out_ += " / ";
            return write_grouped(*denominator, depth, needs_parentheses_as_denominator(binding_of(*denominator)));
        }
        const std::string_view separator = context_.use_unicode ? " × " : " * ";
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (i) out_ += separator;
            if (!write_grouped(factors[i], depth, needs_parentheses_as_factor(binding_of(factors[i]))))
                return false;
        }
        return true;
    }

    // The exponent is rendered first so its text can be inspected: a leading minus or any space
    // brackets it, giving "x^(-1)" and "x^(n + 1)", while "x^2" stays bare.
    [[gnu::noinline]] bool power(const Expression& base, const Expression& exponent, std::uint64_t depth) {
        if (!write_grouped(base, depth, needs_parentheses_as_base(binding_of(base)))) return false;
        std::string text;
        if (!render(exponent, depth, text)) return false;
        const bool parenthesised = (!text.empty() && text[0] == '-') || text.find(' ') != std::string::npos ||
                                   needs_parentheses_as_exponent(binding_of(exponent));
        out_ += '^';
        if (parenthesised) out_ += '(';
        out_ += text;
        if (parenthesised) out_ += ')';
        return true;
    }

    // A call with no arguments is only its name, with no "()". The count is checked only when
    // there are arguments to write.
    [[gnu::noinline]] bool call(const std::string& name, const ExprList& args, std::uint64_t depth) {
        out_ += name;
        if (args.empty()) return true;
        if (!failure_.terms_within_limit(args.size())) return false;
        out_ += '(';
        if (!write_list(args, depth)) return false;
        out_ += ')';
        return true;
    }

    // An empty set gives "{}".
    [[gnu::noinline]] bool set(const ExprList& elements, std::uint64_t depth) {
        if (!failure_.terms_within_limit(elements.size())) return false;
        out_ += '{';
        if (!write_list(elements, depth)) return false;
        out_ += '}';
        return true;
    }

    // "1 + 2*i", "0.5 - 1.5*i", "x + (y + 1)*i": the unit is written tight to
    // its factor, which is bracketed unless it is a power or an atom, so that
    // the whole reads as one sum.  A negative factor is subtracted, as in a
    // sum.  The real part is formatted first.
    [[gnu::noinline]] bool complex(const ComplexData& c, std::uint64_t depth) {
        if (!write_grouped(c.real, depth, needs_parentheses_as_term(binding_of(c.real)))) return false;
        std::string factor;
        Binding binding;
        if (const Expression* negated = as_negation(c.imag)) {
            out_ += " - ";
            if (!render(*negated, depth, factor)) return false;
            binding = binding_of(*negated);
        } else {
            if (!render(c.imag, depth, factor)) return false;
            binding = binding_of(c.imag);
            // The number's text begins with its minus sign. The sign is moved into the " - " and
            // erased from the factor, so an imaginary part of -1.5 gives "x - 1.5*i".
            if (c.imag.is_number() && prints_with_minus(c.imag.as_number())) {
                // Its magnitude binds as an atom, or as a product when it is a fraction.
                out_ += " - ";
                factor.erase(0, 1);
                if (binding == Binding::Negative) binding = Binding::Atom;
            } else {
                out_ += " + ";
            }
        }
        // Bindings that compare at or below Binding::Negative are bracketed: "x + (y + 1)*i".
        const bool parenthesised = binding <= Binding::Negative;
        if (parenthesised) out_ += '(';
        out_ += factor;
        if (parenthesised) out_ += ')';
        out_ += "*i";
        return true;
    }

    // "[[1, 2], [3, 4]]".
    [[gnu::noinline]] bool matrix(const Matrix& m, std::uint64_t depth) {
        return write_matrix_rows(out_, failure_, m, '[', ']',
                                 [&](const Expression& entry) { return write(entry, depth); });
    }

    // The call that names the node, its arguments one level below it.
    [[gnu::noinline]] bool calculus(const CalculusData& c, std::uint64_t depth) {
        // `named` is kept in a local so that the name and arguments call() reads remain alive
        // while it writes them.
        const Expression named = calculus_as_call(c);
        return call(named.function_name(), named.function_args(), depth);
    }

    // Each side is bracketed as a term would be in a sum, so "x = y + 1" needs no brackets.
    [[gnu::noinline]] bool relation(const RelationData& r, std::uint64_t depth) {
        if (!write_grouped(r.left, depth, needs_parentheses_as_term(binding_of(r.left)))) return false;
        out_ += ' ';
        out_ += relation_symbol(r.relation_type, context_.use_unicode);
        out_ += ' ';
        return write_grouped(r.right, depth, needs_parentheses_as_term(binding_of(r.right)));
    }

    // Gives "{x if x > 0, 0 otherwise}". With no pieces and no default the result is "{}"; with
    // only a default there is no leading comma.
    [[gnu::noinline]] bool piecewise(const PiecewiseData& p, std::uint64_t depth) {
        out_ += '{';
        for (std::size_t i = 0; i < p.pieces.size(); ++i) {
            if (i) out_ += ", ";
            // The value is printed first but the condition is formatted first.
            std::string condition;
            if (!render(p.pieces[i].first, depth, condition)) return false;
            if (!write(p.pieces[i].second, depth)) return false;
            out_ += " if ";
            out_ += condition;
        }
        if (p.default_value) {
            if (!p.pieces.empty()) out_ += ", ";
            if (!write(*p.default_value, depth)) return false;
            out_ += " otherwise";
        }
        out_ += '}';
        return true;
    }

    // Gives, for example, "[0, 1)" for an interval closed at its start and open at its end.
    [[gnu::noinline]] bool interval(const IntervalData& i, std::uint64_t depth) {
        out_ += i.start_inclusive ? '[' : '(';
        if (!write(i.start, depth)) return false;
        out_ += ", ";
        if (!write(i.end, depth)) return false;
        out_ += i.end_inclusive ? ']' : ')';
        return true;
    }

    // The object is bracketed unless it is an atom: "(x + 1).f(y)". The arguments are not checked
    // against the term limit here.
    [[gnu::noinline]] bool method_call(const MethodCallData& m, std::uint64_t depth) {
        if (!write_grouped(m.object, depth, binding_of(m.object) != Binding::Atom)) return false;
        out_ += '.';
        out_ += m.method_name;
        out_ += '(';
        if (!write_list(m.args, depth)) return false;
        out_ += ')';
        return true;
    }
};

}  // namespace

// At depth 0 the failure record is built from the root expression and the Simple format, and
// result() turns the outcome into text or an error. At any other depth a bare record is used, and
// take() hands back its error when writing fails.
FormatResult to_simple_with_depth(const Expression& e, const SimpleContext& context, std::uint64_t depth) {
    std::string text;
    if (depth == 0) {
        FormattingFailure failure(e, OutputFormat::Simple);
        const bool written = SimpleWriter(text, context, failure).write(e, depth);
        return failure.result(written, std::move(text));
    }
    FormattingFailure failure;
    if (!SimpleWriter(text, context, failure).write(e, depth)) return failure.take();
    return text;
}

FormatResult to_simple(const Expression& e) { return to_simple_with_depth(e, SimpleContext{}, 0); }

}  // namespace zentrope
