#include "core/expression/structural_text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <variant>

#include "core/expression/expression.hpp"
#include "core/expression/piece_writer.hpp"

namespace zentrope {

std::string_view constant_name(MathConstant c) {
    static constexpr std::string_view names[] = {"Pi",        "E",           "I",          "Infinity",
                                                 "NegativeInfinity", "Undefined", "GoldenRatio", "EulerGamma",
                                                 "TribonacciConstant"};
    return names[static_cast<int>(c)];
}

std::string_view relation_type_name(RelationType t) {
    static constexpr std::string_view names[] = {"Equal",        "NotEqual",    "Less",       "LessEqual",
                                                 "Greater",      "GreaterEqual", "Approximate", "Similar",
                                                 "Proportional", "Congruent"};
    return names[static_cast<int>(t)];
}

std::string_view limit_direction_name(LimitDirection d) {
    static constexpr std::string_view names[] = {"Both", "Left", "Right"};
    return names[static_cast<int>(d)];
}

std::string_view symbol_type_name(SymbolType t) {
    static constexpr std::string_view names[] = {"Scalar", "Matrix", "Operator", "Quaternion"};
    return names[static_cast<int>(t)];
}

// ---- Scalars ----

bool append_non_finite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

void append_float_text(std::string& out, double value) {
    if (append_non_finite(out, value)) return;
    if (std::signbit(value)) out += '-';
    double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        out += "0.0";
        return;
    }
    // Shortest round-trip digits, read off the scientific form "d.ddde±x".
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::size_t e_pos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e_pos))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view exp_text = text.substr(e_pos + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    if (magnitude >= 1e16 || magnitude < 1e-4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(exponent);
        return;
    }
    // Positional: digit k has weight 10^(exponent - k).
    const int count = static_cast<int>(digits.size());
    if (exponent >= 0) {
        for (int k = 0; k <= std::max(exponent, count - 1); ++k) {
            if (k == exponent + 1) out += '.';
            out += k < count ? digits[k] : '0';
        }
        if (count - 1 <= exponent) out += ".0";
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
}

namespace {

bool must_escape(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return false;
    }
}

// Decodes one UTF-8 character at text[i]; an invalid sequence decodes as
// U+FFFD and consumes one byte.
UChar32 decode_utf8(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    UChar32 c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

void append_hex_escape(std::string& out, UChar32 c) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned>(c), 16);
    out += "\\u{";
    out.append(buffer, result.ptr);
    out += '}';
}

}  // namespace

namespace {

// Printable ASCII other than a quote or a backslash stands for itself.
bool is_plain_ascii(std::string_view text) {
    auto stands_for_itself = [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; };
    return std::all_of(text.begin(), text.end(), stands_for_itself);
}

}  // namespace

void append_quoted_text(std::string& out, std::string_view text) {
    if (is_plain_ascii(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        UChar32 c = decode_utf8(text, i);
        switch (c) {
            case 0: out += "\\0"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            default: break;
        }
        if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else if (must_escape(c)) {
            append_hex_escape(out, c);
        } else if (c == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            append_hex_escape(out, static_cast<unsigned char>(text[start]));  // a stray byte
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    out += '"';
}

namespace {

void append_number(std::string& out, const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer:
            out += "Integer(";
            out += std::to_string(n.as_integer());
            out += ')';
            return;
        case Number::Kind::Float:
            out += "Float(";
            append_float_text(out, n.as_float());
            out += ')';
            return;
        case Number::Kind::BigInteger:
            out += "BigInteger(";
            out += decimal_text(n.as_big_integer());
            out += ')';
            return;
        case Number::Kind::Rational:
            out += "Rational(Ratio { numer: ";
            out += decimal_text(n.as_rational().numer);
            out += ", denom: ";
            out += decimal_text(n.as_rational().denom);
            out += " })";
            return;
    }
}

void append_symbol(std::string& out, const Symbol& s) {
    out += "Symbol { name: ";
    append_quoted_text(out, *s.name);
    out += ", symbol_type: ";
    out += symbol_type_name(s.symbol_type);
    out += " }";
}

// Renders through PieceWriter, so any depth renders without recursion.
class StructuralWriter : public PieceWriter<StructuralWriter> {
public:
    using PieceWriter::PieceWriter;

private:
    friend class PieceWriter<StructuralWriter>;

    void list(const ExprList& items) {
        text("[");
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) text(", ");
            expr(items[i]);
        }
        text("]");
    }
    void symbol_record(const Symbol& s) {
        write([&](std::string& out) { append_symbol(out, s); });
    }
    void count(std::uint64_t n) { owned(std::to_string(n)); }

    void describe(const Expression& e) {
        switch (e.kind()) {
            case ExprKind::Number:
                write([&](std::string& out) {
                    out += "Number(";
                    append_number(out, e.as_number());
                    out += ')';
                });
                return;
            case ExprKind::Symbol:
                write([&](std::string& out) {
                    out += "Symbol(";
                    append_symbol(out, e.as_symbol());
                    out += ')';
                });
                return;
            case ExprKind::Add: text("Add("); list(e.operands()); text(")"); return;
            case ExprKind::Mul: text("Mul("); list(e.operands()); text(")"); return;
            case ExprKind::Set: text("Set("); list(e.operands()); text(")"); return;
            case ExprKind::Pow:
                text("Pow(");
                expr(e.base());
                text(", ");
                expr(e.exponent());
                text(")");
                return;
            case ExprKind::Function:
                write([&](std::string& out) {
                    out += "Function { name: ";
                    append_quoted_text(out, e.function_name());
                    out += ", args: ";
                });
                list(e.function_args());
                text(" }");
                return;
            case ExprKind::Constant:
                text("Constant(");
                text(constant_name(e.as_constant()));
                text(")");
                return;
            case ExprKind::Complex:
                text("Complex(ComplexData { real: ");
                expr(e.as_complex().real);
                text(", imag: ");
                expr(e.as_complex().imag);
                text(" })");
                return;
            case ExprKind::Matrix:
                text("Matrix(");
                matrix(e.as_matrix());
                text(")");
                return;
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                text("Relation(RelationData { left: ");
                expr(r.left);
                text(", right: ");
                expr(r.right);
                text(", relation_type: ");
                text(relation_type_name(r.relation_type));
                text(" })");
                return;
            }
            case ExprKind::Piecewise: {
                const PiecewiseData& p = e.as_piecewise();
                text("Piecewise(PiecewiseData { pieces: [");
                for (std::size_t i = 0; i < p.pieces.size(); ++i) {
                    text(i ? ", (" : "(");
                    expr(p.pieces[i].first);
                    text(", ");
                    expr(p.pieces[i].second);
                    text(")");
                }
                text("], default: ");
                if (p.default_value) {
                    text("Some(");
                    expr(*p.default_value);
                    text(")");
                } else {
                    text("None");
                }
                text(" })");
                return;
            }
            case ExprKind::Interval: {
                const IntervalData& i = e.as_interval();
                text("Interval(IntervalData { start: ");
                expr(i.start);
                text(", end: ");
                expr(i.end);
                text(i.start_inclusive ? ", start_inclusive: true" : ", start_inclusive: false");
                text(i.end_inclusive ? ", end_inclusive: true })" : ", end_inclusive: false })");
                return;
            }
            case ExprKind::Calculus:
                text("Calculus(");
                calculus(e.as_calculus());
                text(")");
                return;
            case ExprKind::MethodCall: {
                const MethodCallData& m = e.as_method_call();
                text("MethodCall(MethodCallData { object: ");
                expr(m.object);
                std::string t = ", method_name: ";
                append_quoted_text(t, m.method_name);
                t += ", args: ";
                owned(std::move(t));
                list(m.args);
                text(" })");
                return;
            }
        }
    }

    void calculus(const CalculusData& c) {
        std::visit(
            [&](const auto& d) {
                using C = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<C, CalculusData::Derivative>) {
                    text("Derivative { expression: ");
                    expr(d.expression);
                    text(", variable: ");
                    symbol_record(d.variable);
                    text(", order: ");
                    count(d.order);
                    text(" }");
                } else if constexpr (std::is_same_v<C, CalculusData::Integral>) {
                    text("Integral { integrand: ");
                    expr(d.integrand);
                    text(", variable: ");
                    symbol_record(d.variable);
                    text(", bounds: ");
                    if (d.bounds) {
                        text("Some((");
                        expr(d.bounds->first);
                        text(", ");
                        expr(d.bounds->second);
                        text("))");
                    } else {
                        text("None");
                    }
                    text(" }");
                } else if constexpr (std::is_same_v<C, CalculusData::Limit>) {
                    text("Limit { expression: ");
                    expr(d.expression);
                    text(", variable: ");
                    symbol_record(d.variable);
                    text(", point: ");
                    expr(d.point);
                    text(", direction: ");
                    text(limit_direction_name(d.direction));
                    text(" }");
                } else {
                    text(std::is_same_v<C, CalculusData::Sum> ? "Sum { expression: " : "Product { expression: ");
                    expr(d.expression);
                    text(", variable: ");
                    symbol_record(d.variable);
                    text(", start: ");
                    expr(d.start);
                    text(", end: ");
                    expr(d.end);
                    text(" }");
                }
            },
            c.value);
    }

    void packed(std::string_view head, std::uint64_t size, const ExprList& elements) {
        text(head);
        count(size);
        text(", elements: ");
        list(elements);
        text(" })");
    }

    void matrix(const Matrix& m) {
        switch (m.kind()) {
            case Matrix::Kind::Dense: {
                const auto& rows = m.get<MatrixData>().rows;
                text("Dense(MatrixData { rows: [");
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (i) text(", ");
                    list(rows[i]);
                }
                text("] })");
                return;
            }
            case Matrix::Kind::Identity:
                text("Identity(IdentityMatrixData { size: ");
                count(m.get<IdentityMatrixData>().size);
                text(" })");
                return;
            case Matrix::Kind::Zero:
                text("Zero(ZeroMatrixData { rows: ");
                count(m.get<ZeroMatrixData>().rows);
                text(", cols: ");
                count(m.get<ZeroMatrixData>().cols);
                text(" })");
                return;
            case Matrix::Kind::Diagonal:
                text("Diagonal(DiagonalMatrixData { diagonal_elements: ");
                list(m.get<DiagonalMatrixData>().diagonal_elements);
                text(" })");
                return;
            case Matrix::Kind::Scalar:
                text("Scalar(ScalarMatrixData { size: ");
                count(m.get<ScalarMatrixData>().size);
                text(", scalar_value: ");
                expr(m.get<ScalarMatrixData>().scalar_value);
                text(" })");
                return;
            case Matrix::Kind::UpperTriangular: {
                const auto& d = m.get<UpperTriangularMatrixData>();
                packed("UpperTriangular(UpperTriangularMatrixData { size: ", d.size, d.elements);
                return;
            }
            case Matrix::Kind::LowerTriangular: {
                const auto& d = m.get<LowerTriangularMatrixData>();
                packed("LowerTriangular(LowerTriangularMatrixData { size: ", d.size, d.elements);
                return;
            }
            case Matrix::Kind::Symmetric: {
                const auto& d = m.get<SymmetricMatrixData>();
                packed("Symmetric(SymmetricMatrixData { size: ", d.size, d.elements);
                return;
            }
            case Matrix::Kind::Permutation: {
                std::string t = "Permutation(PermutationMatrixData { permutation: [";
                const auto& p = m.get<PermutationMatrixData>().permutation;
                for (std::size_t i = 0; i < p.size(); ++i) {
                    if (i) t += ", ";
                    t += std::to_string(p[i]);
                }
                t += "] })";
                owned(std::move(t));
                return;
            }
        }
    }

};

}  // namespace

void append_structural_text(std::string& out, const Expression& e) { StructuralWriter(out).run(e); }

std::string structural_text(const Expression& e) {
    std::string out;
    append_structural_text(out, e);
    return out;
}

std::string structural_text(const Number& n) {
    std::string out;
    append_number(out, n);
    return out;
}

std::string structural_text(const Symbol& s) {
    std::string out;
    append_symbol(out, s);
    return out;
}

std::string structural_text(const Matrix& m) {
    // Render through a temporary node and strip the "Matrix(" wrapper.
    std::string full = structural_text(Expression::matrix(m));
    return full.substr(7, full.size() - 8);
}

}  // namespace zentrope
