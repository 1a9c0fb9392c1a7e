#include "core/expression/display.hpp"
#include "core/expression/piece_writer.hpp"

#include <charconv>
#include <string_view>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/rendering_limits.hpp"
#include "core/expression/smart_display.hpp"
#include "core/expression/structural_text.hpp"
#include "core/expression/text_size.hpp"
#include "core/guard/refusal.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

void append_positional_float(std::string& out, double value) {
    if (append_non_finite(out, value)) return;
    if (std::fabs(value) >= 1e16) {
        // A whole value beyond 17 digits: fixed notation would write the
        // double's exact binary value (as short as the round-trip digits
        // padded with zeros, and nearer), presenting its 17 digits as more.
        // The shortest round-trip digits, then zeros up to the point.
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        const std::size_t e = text.find('e');
        int exponent = 0;
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
        std::size_t digits = 0;
        for (char c : text.substr(0, e))
            if (c != '.') {
                out += c;
                digits += c != '-';
            }
        out.append(static_cast<std::size_t>(exponent + 1) - digits, '0');
        return;
    }
    // Fixed notation without a precision gives the shortest round-trip digits
    // below 10^16; the longest such text (the smallest subnormal) is well
    // under 400 bytes.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

void append_display_number(std::string& out, const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: out += std::to_string(n.as_integer()); return;
        case Number::Kind::Float: append_positional_float(out, n.as_float()); return;
        case Number::Kind::BigInteger: out += decimal_text(n.as_big_integer()); return;
        case Number::Kind::Rational: {
            const BigRational& r = n.as_rational();
            // The sign goes on the numerator, also for a fraction held unnormalised.
            const bool flip = sgn(r.denom) < 0;
            mpz_class numer = flip ? mpz_class(-r.numer) : r.numer;
            mpz_class denom = flip ? mpz_class(-r.denom) : r.denom;
            out += decimal_text(numer);
            if (denom != 1) {
                out += '/';
                out += decimal_text(denom);
            }
            return;
        }
    }
}

std::string_view relation_unicode_symbol(RelationType type) {
    static constexpr std::string_view symbols[] = {"=", "≠", "<", "≤", ">", "≥", "≈", "∼", "∝", "≅"};
    return symbols[static_cast<int>(type)];
}

namespace {

// A display of `bytes` is held as it grows (up to twice its size) and then
// copied: refused when memory could not hold that.
void ensure_room_for_display(std::uint64_t bytes) {
    ensure_memory_for("the plain display of an expression", "its text", 3.0 * static_cast<double>(bytes));
}

// Displays through PieceWriter, so any depth displays without recursion.
class DisplayWriter : public PieceWriter<DisplayWriter> {
public:
    using PieceWriter::PieceWriter;

    // A long display may be a small graph of shared subtrees standing for
    // far more text than memory holds: it is measured (in time linear in
    // the graph) and refused when it cannot be held as it grows (up to twice
    // its size) and then copied.
    void check_long_text(const Expression& root) { ensure_room_for_display(least_display_size(root)); }

private:
    friend class PieceWriter<DisplayWriter>;

    void expr(const Expression& e, bool parenthesised = false) {
        if (parenthesised) text("(");
        PieceWriter::expr(e);
        if (parenthesised) text(")");
    }
    void list(const ExprList& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) text(", ");
            expr(items[i]);
        }
    }

    void describe(const Expression& e) {
        switch (e.kind()) {
            case ExprKind::Number: {
                std::string t;
                append_display_number(t, e.as_number());
                owned(std::move(t));
                return;
            }
            case ExprKind::Symbol: text(*e.as_symbol().name); return;
            case ExprKind::Add: sum(e.operands()); return;
            case ExprKind::Mul: product(e.operands()); return;
            case ExprKind::Pow:
                expr(e.base(), needs_parentheses_as_base(binding_of(e.base())));
                text("^");
                expr(e.exponent(), needs_parentheses_as_exponent(binding_of(e.exponent())));
                return;
            case ExprKind::Function:
                text(e.function_name());
                text("(");
                list(e.function_args());
                text(")");
                return;
            case ExprKind::Constant: text(constant_name(e.as_constant())); return;
            case ExprKind::Set:
                text("{");
                list(e.operands());
                text("}");
                return;
            case ExprKind::Complex: {
                const ComplexData& c = e.as_complex();
                expr(c.real, needs_parentheses_as_term(binding_of(c.real)));
                text(" + ");
                expr(c.imag, needs_parentheses_as_factor(binding_of(c.imag)));
                text("i");
                return;
            }
            case ExprKind::Matrix: matrix(e); return;
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                expr(r.left, needs_parentheses_as_term(binding_of(r.left)));
                text(" ");
                text(relation_unicode_symbol(r.relation_type));
                text(" ");
                expr(r.right, needs_parentheses_as_term(binding_of(r.right)));
                return;
            }
            case ExprKind::Piecewise: piecewise(e.as_piecewise()); return;
            case ExprKind::Interval: {
                const IntervalData& i = e.as_interval();
                text(i.start_inclusive ? "[" : "(");
                expr(i.start);
                text(", ");
                expr(i.end);
                text(i.end_inclusive ? "]" : ")");
                return;
            }
            case ExprKind::Calculus: held(calculus_as_call(e.as_calculus())); return;
            case ExprKind::MethodCall: {
                const MethodCallData& m = e.as_method_call();
                expr(m.object, binding_of(m.object) != Binding::Atom);
                text(".");
                text(m.method_name);
                text("(");
                list(m.args);
                text(")");
                return;
            }
        }
    }

    void sum(const ExprList& terms) {
        if (terms.empty()) {
            text("0");
            return;
        }
        for (std::size_t i = 0; i < terms.size(); ++i) {
            if (const Expression* negated = as_negation(terms[i])) {
                // A leading minus applies to the whole power after it
                // ("-x^2 + y"); anything looser than a power is bracketed.
                const Binding b = binding_of(*negated);
                text(i == 0 ? "-" : " - ");
                expr(*negated, i == 0 ? b < Binding::Power : needs_parentheses_after_minus(b));
            } else {
                if (i) text(" + ");
                expr(terms[i], needs_parentheses_as_term(binding_of(terms[i])));
            }
        }
    }

    void product(const ExprList& factors) {
        if (factors.empty()) {
            text("1");
            return;
        }
        if (const Expression* denominator = quotient_denominator(factors)) {
            expr(factors[0], needs_parentheses_as_numerator(binding_of(factors[0])));
            text(" / ");
            expr(*denominator, needs_parentheses_as_denominator(binding_of(*denominator)));
            return;
        }
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (i) text(" * ");
            expr(factors[i], needs_parentheses_as_factor(binding_of(factors[i])));
        }
    }

    // {1 if x > 0, 0 otherwise}: each value before its condition.
    void piecewise(const PiecewiseData& p) {
        text("{");
        for (std::size_t i = 0; i < p.pieces.size(); ++i) {
            if (i) text(", ");
            expr(p.pieces[i].second);
            text(" if ");
            expr(p.pieces[i].first);
        }
        if (p.default_value) {
            if (!p.pieces.empty()) text(", ");
            expr(*p.default_value);
            text(" otherwise");
        }
        text("}");
    }

    // A matrix with more entries than the formatters write (an identity of
    // size 10^6 is a small value with 10^12 entries) shows its structural
    // text instead, which is only as long as what the matrix stores.
    void matrix(const Expression& e) {
        const Matrix& m = e.as_matrix();
        const auto [rows, cols] = m.dimensions();
        if (matrix_places(rows, cols) > kFormattingTermLimit) {
            // Measured before it is made: its entries may be a small graph
            // standing for more text than memory holds.
            if (const std::uint64_t least = least_structural_text_size(e); least >= kLongText / 3)
                ensure_room_for_display(least);
            owned(structural_text(e));
            return;
        }
        text("[");
        for (std::uint64_t i = 0; i < rows; ++i) {
            text(i ? ", [" : "[");
            for (std::uint64_t j = 0; j < cols; ++j) {
                if (j) text(", ");
                held(m.get_element(i, j));
            }
            text("]");
        }
        text("]");
    }
};

}  // namespace

void append_display(std::string& out, const Expression& e) { DisplayWriter(out).run(e); }

std::string fmt_display(const Expression& e) {
    std::string out;
    append_display(out, e);
    return out;
}

}  // namespace zentrope
