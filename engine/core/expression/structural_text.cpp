#include "core/expression/structural_text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/inline_stack.hpp"
#include "core/expression/piece_writer.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/tree_size.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

using namespace std::string_view_literals;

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
        case Number::Kind::Integer: {
            char digits[24];
            const char* end = std::to_chars(digits, digits + sizeof digits, n.as_integer()).ptr;
            out += "Integer("sv;
            out.append(digits, static_cast<std::size_t>(end - digits));
            out += ')';
            return;
        }
        case Number::Kind::Float:
            out += "Float("sv;
            append_float_text(out, n.as_float());
            out += ')';
            return;
        case Number::Kind::BigInteger:
            out += "BigInteger("sv;
            out += decimal_text(n.as_big_integer());
            out += ')';
            return;
        case Number::Kind::Rational:
            out += "Rational(Ratio { numer: "sv;
            out += decimal_text(n.as_rational().numer);
            out += ", denom: "sv;
            out += decimal_text(n.as_rational().denom);
            out += " })"sv;
            return;
    }
}

void append_symbol(std::string& out, const Symbol& s) {
    out += "Symbol { name: "sv;
    append_quoted_text(out, *s.name);
    out += ", symbol_type: "sv;
    out += symbol_type_name(s.symbol_type);
    out += " }"sv;
}

// The children of one node in the order its text writes them.
struct TextChildren {
    const ExprList* list = nullptr;
    const Expression* pair[2] = {nullptr, nullptr};
    std::size_t size = 0;

    const Expression& operator[](std::size_t i) const { return list ? (*list)[i] : *pair[i]; }
};

TextChildren list_children(const ExprList& list) { return {&list, {nullptr, nullptr}, list.size()}; }
TextChildren pair_children(const Expression& first, const Expression& second) { return {nullptr, {&first, &second}, 2}; }

// ---- The kinds nearly every node has ----
//
// A number, symbol or constant is one piece of text.  A sum, product, set,
// power, call or complex number is an opening text, its children with a
// separator between them, and a closing text.  Both writers below take these
// texts from here.

bool is_leaf_kind(ExprKind kind) {
    return kind == ExprKind::Number || kind == ExprKind::Symbol || kind == ExprKind::Constant;
}

void append_symbol_node_text(std::string& out, const Symbol& s) {
    out += "Symbol("sv;
    append_symbol(out, s);
    out += ')';
}

// The texts of the symbols written last on a thread: a tree mostly repeats
// a few symbols, several of them in turn (x, y and z in the terms of a
// polynomial).  An entry holds its symbol's name, so that the string stays
// alive and the same pointer means the same name.  A text is read before
// the next symbol is looked up, which may replace it.
class SymbolTexts {
public:
    std::string_view text(const Symbol& s) {
        for (const Entry& entry : entries_)
            if (entry.name == s.name && entry.type == s.symbol_type) return entry.text;
        if (entries_.size() < kEntries) {
            entries_.emplace_back();
        } else {
            std::rotate(entries_.begin(), entries_.begin() + 1, entries_.end());  // the oldest goes last
        }
        Entry& entry = entries_.back();
        entry.name = s.name;
        entry.type = s.symbol_type;
        entry.text.clear();
        append_symbol_node_text(entry.text, s);
        return entry.text;
    }

private:
    static constexpr std::size_t kEntries = 8;
    struct Entry {
        SharedName name;
        SymbolType type = SymbolType::Scalar;
        std::string text;
    };
    std::vector<Entry> entries_;
};

SymbolTexts& thread_symbol_texts() {
    thread_local SymbolTexts texts;
    return texts;
}

std::string_view symbol_node_text(const Symbol& s) { return thread_symbol_texts().text(s); }

// "Number(Integer(…))" in one piece.
template <typename Out>
void append_integer_node_text(Out& out, std::int64_t value) {
    constexpr std::string_view open = "Number(Integer("sv;
    char text[open.size() + 24];
    open.copy(text, open.size());
    char* end = std::to_chars(text + open.size(), text + sizeof text - 2, value).ptr;
    *end++ = ')';
    *end++ = ')';
    out += std::string_view(text, static_cast<std::size_t>(end - text));
}

// Writes the text of a number, symbol or constant; false (nothing written)
// for any other kind.  `Out` is a std::string or the direct writer's buffer.
template <typename Out>
bool append_leaf_text(Out& out, const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Number: {
            const Number& n = e.as_number();
            if (n.is_integer()) {
                append_integer_node_text(out, n.as_integer());
                return true;
            }
            std::string text = "Number(";
            append_number(text, n);
            text += ')';
            out += text;
            return true;
        }
        case ExprKind::Symbol:
            out += symbol_node_text(e.as_symbol());
            return true;
        case ExprKind::Constant:
            out += "Constant("sv;
            out += constant_name(e.as_constant());
            out += ')';
            return true;
        default: return false;
    }
}

// A quoted name (append_quoted_text), copied straight when it needs no escape.
template <typename Out>
void append_quoted_name(Out& out, std::string_view name) {
    if (is_plain_ascii(name)) {
        out += '"';
        out += name;
        out += '"';
        return;
    }
    std::string quoted;
    append_quoted_text(quoted, name);
    out += quoted;
}

struct CompoundLayout {
    TextChildren children;
    std::string_view separator;
    std::string_view close;
};

// Writes the opening text of a sum, product, set, power, call or complex
// number and gives the rest of its layout; nothing (nothing written) for
// any other kind.
template <typename Out>
std::optional<CompoundLayout> open_compound(Out& out, const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Add: out += "Add(["sv; return CompoundLayout{list_children(e.operands()), ", ", "])"};
        case ExprKind::Mul: out += "Mul(["sv; return CompoundLayout{list_children(e.operands()), ", ", "])"};
        case ExprKind::Set: out += "Set(["sv; return CompoundLayout{list_children(e.operands()), ", ", "])"};
        case ExprKind::Pow: out += "Pow("sv; return CompoundLayout{pair_children(e.base(), e.exponent()), ", ", ")"};
        case ExprKind::Function:
            out += "Function { name: "sv;
            append_quoted_name(out, e.function_name());
            out += ", args: ["sv;
            return CompoundLayout{list_children(e.function_args()), ", ", "] }"};
        case ExprKind::Complex:
            out += "Complex(ComplexData { real: "sv;
            return CompoundLayout{pair_children(e.as_complex().real, e.as_complex().imag), ", imag: ", " })"};
        default: return std::nullopt;
    }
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
        if (is_leaf_kind(e.kind())) {
            write([&](std::string& out) { append_leaf_text(out, e); });
            return;
        }
        std::optional<CompoundLayout> layout;
        write([&](std::string& out) { layout = open_compound(out, e); });
        if (layout) {
            for (std::size_t i = 0; i < layout->children.size; ++i) {
                if (i) text(layout->separator);
                expr(layout->children[i]);
            }
            text(layout->close);
            return;
        }
        switch (e.kind()) {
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
            default: return;  // the kinds above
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

// The direct writer's output: a buffer on the stack, copied into with
// lengths known where the texts are fixed, and handed on whole when full:
// appended to a string, or given to a reader.
class TextBuffer {
public:
    TextBuffer(std::string* out, const std::function<void(std::string_view)>* reader) : out_(out), reader_(reader) {}

    [[gnu::always_inline]] TextBuffer& operator+=(std::string_view text) {
        if (text.size() > kBytes - size_) return spill(text);
        std::memcpy(data_ + size_, text.data(), text.size());
        size_ += text.size();
        return *this;
    }
    [[gnu::always_inline]] TextBuffer& operator+=(char c) {
        if (size_ == kBytes) hand_on();
        data_[size_++] = c;
        return *this;
    }
    void hand_on() {
        deliver(std::string_view(data_, size_));
        size_ = 0;
    }
    // The number of bytes written so far.
    std::size_t written() const { return delivered_ + size_; }
    // The text written since byte `start`, when it is still all in the buffer.
    std::optional<std::string_view> written_since(std::size_t start) const {
        if (start < delivered_) return std::nullopt;
        return std::string_view(data_ + (start - delivered_), written() - start);
    }

private:
    static constexpr std::size_t kBytes = 4096;

    void deliver(std::string_view text) {
        delivered_ += text.size();
        if (reader_)
            (*reader_)(text);
        else
            out_->append(text);
    }
    TextBuffer& spill(std::string_view text) {
        hand_on();
        if (text.size() <= kBytes) return *this += text;
        deliver(text);
        return *this;
    }

    std::string* out_;
    const std::function<void(std::string_view)>* reader_;
    char data_[kBytes];
    std::size_t size_ = 0;
    std::size_t delivered_ = 0;
};

// The texts of shared subtrees written earlier in one run, to be copied
// when the same node comes again: a result often holds one node in several
// places (e^g in every term of a product rule, g in f(g) and f'(g)).  A
// node held once has a reference count of one and is never looked up.  Only
// short texts are kept, in a table that keeps the latest node of each slot.
class SharedTexts {
public:
    static constexpr std::size_t kLongest = 512;

    static bool is_shared(const Expression& e) {
        return detail::Node::of(e).refcount.load(std::memory_order_relaxed) > 1;
    }
    std::optional<std::string_view> find(const Expression& e) const {
        if (slots_.empty()) return std::nullopt;
        const Slot& slot = slots_[slot_of(e)];
        if (slot.node != e.identity()) return std::nullopt;
        return std::string_view(texts_).substr(slot.offset, slot.size);
    }
    void record(const Expression& e, std::string_view text) {
        if (text.size() > kLongest) return;
        if (slots_.empty()) slots_.resize(kSlots);
        if (texts_.size() + text.size() > kMostBytes) {
            // Start over: the nodes met again are mostly the recent ones,
            // and the store stays small enough to be reused, not mapped anew.
            texts_.clear();
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        slots_[slot_of(e)] = {e.identity(), static_cast<std::uint32_t>(texts_.size()),
                              static_cast<std::uint32_t>(text.size())};
        texts_ += text;
    }

private:
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::size_t kMostBytes = std::size_t{1} << 15;

    struct Slot {
        const void* node = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    static std::size_t slot_of(const Expression& e) {
        const auto address = reinterpret_cast<std::uintptr_t>(e.identity());
        return static_cast<std::size_t>((address >> 4) * 0x9E3779B97F4A7C15ULL >> 54);  // 10 bits
    }

    std::vector<Slot> slots_;
    std::string texts_;
};

using StructuralPiece = StructuralWriter::Piece;

// The pieces of a node of a rarer kind (a matrix, a relation, …), as
// StructuralWriter describes it: its texts, and its children in their places.
std::vector<StructuralPiece> rare_kind_pieces(const Expression& e) {
    std::string unused;
    return StructuralWriter(unused).pieces_of(e);
}

// Decimal digits of a big integer, at least (sizeinbase is exact or one
// more), and its sign.
std::uint64_t least_decimal_size(const mpz_class& value) {
    const std::uint64_t digits = mpz_sizeinbase(value.get_mpz_t(), 10);
    return std::max<std::uint64_t>(digits, 2) - 1 + (sgn(value) < 0 ? 1 : 0);
}

// Counts what a writer appends, in place of a text buffer.
struct ByteCount {
    std::uint64_t bytes = 0;
    ByteCount& operator+=(std::string_view text) {
        bytes += text.size();
        return *this;
    }
    ByteCount& operator+=(char) {
        ++bytes;
        return *this;
    }
};

// What the structural text of a node writes besides its children, counted
// from the writers' own pieces, and its children; big numbers count their
// least digits rather than being written.
class StructuralSizes {
public:
    std::uint64_t own(const Expression& e) {
        children_.clear();
        if (e.is_number() && (e.as_number().is_big_integer() || e.as_number().is_rational()))
            return big_number_size(e.as_number());
        if (e.is_symbol()) return symbol_size(e.as_symbol());
        ByteCount count;
        if (append_leaf_text(count, e)) return count.bytes;
        if (std::optional<CompoundLayout> layout = open_compound(count, e)) {
            const std::size_t n = layout->children.size;
            for (std::size_t i = 0; i < n; ++i) children_.push_back(&layout->children[i]);
            return count.bytes + (n == 0 ? 0 : (n - 1) * layout->separator.size()) + layout->close.size();
        }
        for (const StructuralPiece& piece : rare_kind_pieces(e)) {
            if (const auto* text = std::get_if<std::string_view>(&piece))
                count += *text;
            else if (const auto* owned = std::get_if<std::string>(&piece))
                count += *owned;
            else if (const auto* child = std::get_if<const Expression*>(&piece))
                children_.push_back(*child);
            // The structural writer holds no values of its own: every child
            // is one the node stores.
        }
        return count.bytes;
    }
    // The children of the node last given to own().
    template <typename Add>
    void each_child(Add&& add) const {
        for (const Expression* child : children_) add(*child, 1);
    }

private:
    // Counted here rather than through the writer's cache of symbol texts,
    // which the writing keeps for itself.
    static std::uint64_t symbol_size(const Symbol& s) {
        constexpr std::string_view open = "Symbol(Symbol { name: ", type = ", symbol_type: ", close = " })";
        ByteCount quoted;
        append_quoted_name(quoted, *s.name);
        return open.size() + quoted.bytes + type.size() + symbol_type_name(s.symbol_type).size() + close.size();
    }
    static std::uint64_t big_number_size(const Number& n) {
        constexpr std::string_view big_open = "Number(BigInteger(", big_close = "))";
        constexpr std::string_view ratio_open = "Number(Rational(Ratio { numer: ", ratio_middle = ", denom: ",
                                   ratio_close = " }))";
        if (n.is_big_integer()) return big_open.size() + least_decimal_size(n.as_big_integer()) + big_close.size();
        const BigRational& r = n.as_rational();
        return ratio_open.size() + least_decimal_size(r.numer) + ratio_middle.size() + least_decimal_size(r.denom) +
               ratio_close.size();
    }

    std::vector<const Expression*> children_;
};

// Writes the text node by node from an explicit stack, so any depth writes
// without recursion.  Nodes of the common kinds are laid out here; a node
// of a rarer kind is written from its pieces, its children in turn from
// this stack (they may be as large as any).
class DirectWriter {
public:
    DirectWriter(std::string* out, const std::function<void(std::string_view)>* reader) : out_(out, reader) {}

    void run(const Expression& root) {
        std::vector<Frame> stack;
        enter(root, stack);
        while (!stack.empty()) {
            poll_stop_request();
            Frame& top = stack.back();
            if (top.rare) {
                // A rarer node's frame is the innermost one that has pieces.
                const std::vector<StructuralPiece>& pieces = rare_pieces_.back();
                if (top.next < pieces.size()) {
                    const StructuralPiece& piece = pieces[top.next++];
                    if (const auto* text = std::get_if<std::string_view>(&piece))
                        out_ += *text;
                    else if (const auto* owned = std::get_if<std::string>(&piece))
                        out_ += *owned;
                    else if (const auto* child = std::get_if<const Expression*>(&piece))
                        enter(**child, stack);  // may move `top`
                    else
                        enter(std::get<Expression>(piece), stack);  // the pieces keep it alive
                } else {
                    rare_pieces_.pop_back();
                    stack.pop_back();
                }
                continue;
            }
            if (top.next < top.layout.children.size) {
                if (top.next) out_ += top.layout.separator;
                const Expression& child = top.layout.children[top.next++];
                enter(child, stack);  // may move `top`
            } else {
                out_ += top.layout.close;
                if (top.shared) remember(*top.shared, top.start);
                stack.pop_back();
            }
        }
        out_.hand_on();
    }

private:
    struct Frame {
        CompoundLayout layout;
        std::size_t next;
        const Expression* shared;  // a node whose text is to be kept, or null
        std::size_t start;         // where its text begins
        // A node of a rarer kind, written from its pieces (the last of
        // rare_pieces_) in place of `layout`.  Frames stay trivial to move:
        // the writer's hot path pushes and pops them for every node.
        bool rare = false;
    };

    // A short text comes out whole before the first few thousand bytes are
    // handed on; shared nodes are looked for only past them.
    static constexpr std::size_t kSharedTextsFrom = 2048;

    void enter(const Expression& e, std::vector<Frame>& stack) {
        if (e.is_symbol()) {
            out_ += symbol_texts_.text(e.as_symbol());
            return;
        }
        if (append_leaf_text(out_, e)) return;
        const std::size_t start = out_.written();
        const bool shared = start >= kSharedTextsFrom && SharedTexts::is_shared(e);
        if (shared) {
            if (std::optional<std::string_view> text = shared_texts_.find(e)) {
                out_ += *text;
                return;
            }
        }
        if (std::optional<CompoundLayout> layout = open_compound(out_, e)) {
            stack.push_back({*layout, 0, shared ? &e : nullptr, start});
            return;
        }
        rare_pieces_.push_back(rare_kind_pieces(e));  // moving the outer list keeps each list's items in place
        stack.push_back({{}, 0, nullptr, start, true});
    }

    void remember(const Expression& e, std::size_t start) {
        if (std::optional<std::string_view> text = out_.written_since(start)) shared_texts_.record(e, *text);
    }

    TextBuffer out_;
    SharedTexts shared_texts_;
    std::vector<std::vector<StructuralPiece>> rare_pieces_;  // one list per open frame of a rarer node
    SymbolTexts& symbol_texts_ = thread_symbol_texts();  // read once per run, not per symbol
};

}  // namespace

void append_structural_text(std::string& out, const Expression& e) { DirectWriter(&out, nullptr).run(e); }

std::string structural_text(const Expression& e) {
    std::string out;
    append_structural_text(out, e);
    return out;
}

void stream_structural_text(const Expression& e, const std::function<void(std::string_view)>& reader) {
    DirectWriter(nullptr, &reader).run(e);
}

void stream_measured_structural_text(const Expression& e, const std::function<void(std::string_view)>& reader,
                                     const std::function<void(std::uint64_t)>& check) {
    std::uint64_t read = 0;
    const std::function<void(std::string_view)> measured = [&](std::string_view piece) {
        reader(piece);
        if (read < kMeasuredStructuralTextFrom && (read += piece.size()) >= kMeasuredStructuralTextFrom)
            check(least_structural_text_size(e));
    };
    stream_structural_text(e, measured);
}

std::uint64_t least_structural_text_size(const Expression& e) {
    StructuralSizes sizes;
    return tree_total(
        e, [&](const Expression& node) { return sizes.own(node); },
        [&](const Expression&, auto&& add) { sizes.each_child(add); });
}

// ---- Comparing texts without rendering them ----
//
// No structural text is a proper prefix of another: each ends where its
// nesting closes, and a quoted name ends at its one unescaped quote.  So two
// texts first differ inside the first pair of children whose texts differ,
// after sharing everything before them, and the order of two texts follows
// from their nodes:
// - nodes of two kinds differ inside the words that name the kinds ("Pow("
//   against "Constant("), none of which begins another;
// - nodes of one kind compare their own fields and children in the order
//   the text writes them; a list that is a proper prefix of another writes
//   "]" where the other goes on with ", ", and ']' comes after ',': the
//   shorter list is the greater.
// Numbers, symbols and constants compare their short texts; the rare kinds
// (matrices, relations, …) are rendered and compared whole.

namespace {

std::weak_ordering compare_bytes(std::string_view a, std::string_view b) {
    // char_traits<char> compares as unsigned char: byte order.
    const int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// The order of a + terminator and b + terminator, for texts that hold no
// terminator byte (what follows it never decides).
std::weak_ordering compare_terminated(std::string_view a, std::string_view b, char terminator) {
    const std::size_t shared = std::min(a.size(), b.size());
    if (std::weak_ordering order = compare_bytes(a.substr(0, shared), b.substr(0, shared)); order != 0) return order;
    if (a.size() == b.size()) return std::weak_ordering::equivalent;
    const auto next_a = static_cast<unsigned char>(a.size() > shared ? a[shared] : terminator);
    const auto next_b = static_cast<unsigned char>(b.size() > shared ? b[shared] : terminator);
    return next_a <=> next_b;
}

std::string_view kind_word(ExprKind kind) {
    switch (kind) {
        case ExprKind::Number: return "Number";
        case ExprKind::Symbol: return "Symbol";
        case ExprKind::Add: return "Add";
        case ExprKind::Mul: return "Mul";
        case ExprKind::Pow: return "Pow";
        case ExprKind::Function: return "Function";
        case ExprKind::Constant: return "Constant";
        case ExprKind::Set: return "Set";
        case ExprKind::Complex: return "Complex";
        case ExprKind::Matrix: return "Matrix";
        case ExprKind::Relation: return "Relation";
        case ExprKind::Piecewise: return "Piecewise";
        case ExprKind::Interval: return "Interval";
        case ExprKind::Calculus: return "Calculus";
        case ExprKind::MethodCall: return "MethodCall";
    }
    return "";
}

std::string_view number_kind_word(Number::Kind kind) {
    switch (kind) {
        case Number::Kind::Integer: return "Integer";
        case Number::Kind::Float: return "Float";
        case Number::Kind::BigInteger: return "BigInteger";
        case Number::Kind::Rational: return "Rational";
    }
    return "";
}

std::weak_ordering compare_number_texts(const Number& a, const Number& b) {
    if (a.kind() != b.kind()) return compare_bytes(number_kind_word(a.kind()), number_kind_word(b.kind()));
    if (a.is_integer()) {
        char x[24], y[24];
        const char* x_end = std::to_chars(x, x + sizeof x, a.as_integer()).ptr;
        const char* y_end = std::to_chars(y, y + sizeof y, b.as_integer()).ptr;
        return compare_terminated({x, static_cast<std::size_t>(x_end - x)}, {y, static_cast<std::size_t>(y_end - y)}, ')');
    }
    std::string x, y;
    append_number(x, a);
    append_number(y, b);
    return compare_bytes(x, y);
}

std::weak_ordering compare_quoted_texts(std::string_view a, std::string_view b) {
    if (is_plain_ascii(a) && is_plain_ascii(b)) return compare_terminated(a, b, '"');
    std::string x, y;
    append_quoted_text(x, a);
    append_quoted_text(y, b);
    return compare_bytes(x, y);
}

std::weak_ordering compare_symbol_texts(const Symbol& a, const Symbol& b) {
    if (a == b) return std::weak_ordering::equivalent;
    if (std::weak_ordering by_name = compare_quoted_texts(*a.name, *b.name); by_name != 0) return by_name;
    return compare_bytes(symbol_type_name(a.symbol_type), symbol_type_name(b.symbol_type));
}

// Two nodes of one rarer kind (a matrix, a relation, …) as their pieces
// give them: the texts between their children, and their children.  Their
// texts agree up to `children` pairs of children, which decide the order
// unless they are equivalent; then `after` does.  `aligned` is false when
// the texts cannot be compared piece by piece (one text goes on where the
// other has a child), which takes the texts written out.
class RarePair {
public:
    RarePair(const Expression& a, const Expression& b) : left_(a), right_(b) {
        std::size_t k = 0;
        for (;; ++k) {
            const std::string& x = left_.runs[k];
            const std::string& y = right_.runs[k];
            const std::size_t common = std::min(x.size(), y.size());
            after = compare_bytes(std::string_view(x).substr(0, common), std::string_view(y).substr(0, common));
            if (after != 0) break;
            const bool x_child = k < left_.children.size(), y_child = k < right_.children.size();
            if (x.size() != y.size() || x_child != y_child) {
                aligned = false;
                break;
            }
            if (!x_child) break;  // both texts end here
        }
        children = k;
    }

    const Expression& left(std::size_t i) const { return *left_.children[i]; }
    const Expression& right(std::size_t i) const { return *right_.children[i]; }

    std::size_t children = 0;
    std::weak_ordering after = std::weak_ordering::equivalent;
    bool aligned = true;

private:
    struct Split {
        explicit Split(const Expression& e) : pieces(rare_kind_pieces(e)) {
            runs.emplace_back();
            for (const StructuralPiece& piece : pieces) {
                if (const auto* text = std::get_if<std::string_view>(&piece)) {
                    runs.back() += *text;
                } else if (const auto* owned = std::get_if<std::string>(&piece)) {
                    runs.back() += *owned;
                } else {
                    const auto* child = std::get_if<const Expression*>(&piece);
                    children.push_back(child ? *child : &std::get<Expression>(piece));
                    runs.emplace_back();
                }
            }
        }
        std::vector<StructuralPiece> pieces;  // holds the values made while describing
        std::vector<std::string> runs;        // one more than the children
        std::vector<const Expression*> children;
    };
    Split left_, right_;
};

struct TextFrame {
    TextChildren left, right;
    std::size_t next = 0;
    const RarePair* rare = nullptr;  // the children of two rarer nodes, in place of left and right

    std::size_t pairs() const { return rare ? rare->children : std::min(left.size, right.size); }
    // The order once every pair of children is equivalent.
    std::weak_ordering after() const {
        if (rare) return rare->after;
        // A list that is a proper prefix of another writes "]" where the
        // other goes on with ", ".
        return right.size <=> left.size;
    }
};

}  // namespace

std::weak_ordering compare_structural_texts(const Expression& a_in, const Expression& b_in) {
    InlineStack<TextFrame, 8> frames;
    std::vector<std::unique_ptr<RarePair>> rare_pairs;
    const Expression* a = &a_in;
    const Expression* b = &b_in;
    // A pair met again was found equal the first time (a difference ends
    // the walk), so shared subtrees are compared once.
    SeenNodePairs seen;
    auto met_before = [&] {
        const ExprKind kind = a->kind();
        const bool leaf = kind == ExprKind::Number || kind == ExprKind::Symbol || kind == ExprKind::Constant;
        return !leaf && !seen.first_visit(*a, *b);
    };
    for (;;) {
        poll_stop_request();
        if (a->identity() != b->identity() && !met_before()) {  // one node has one text
            if (a->kind() != b->kind()) return compare_bytes(kind_word(a->kind()), kind_word(b->kind()));
            std::weak_ordering order = std::weak_ordering::equivalent;
            switch (a->kind()) {
                case ExprKind::Number: order = compare_number_texts(a->as_number(), b->as_number()); break;
                case ExprKind::Symbol: order = compare_symbol_texts(a->as_symbol(), b->as_symbol()); break;
                case ExprKind::Constant:
                    order = compare_terminated(constant_name(a->as_constant()), constant_name(b->as_constant()), ')');
                    break;
                case ExprKind::Add:
                case ExprKind::Mul:
                case ExprKind::Set: frames.push({list_children(a->operands()), list_children(b->operands())}); break;
                case ExprKind::Pow:
                    frames.push({pair_children(a->base(), a->exponent()), pair_children(b->base(), b->exponent())});
                    break;
                case ExprKind::Complex:
                    frames.push({pair_children(a->as_complex().real, a->as_complex().imag),
                                 pair_children(b->as_complex().real, b->as_complex().imag)});
                    break;
                case ExprKind::Function:
                    order = compare_quoted_texts(a->function_name(), b->function_name());
                    if (order == 0) frames.push({list_children(a->function_args()), list_children(b->function_args())});
                    break;
                default: {
                    // Their children may be as large as any: compared pair
                    // by pair like those of a sum.
                    const RarePair& pair = *rare_pairs.emplace_back(std::make_unique<RarePair>(*a, *b));
                    if (!pair.aligned)
                        order = compare_bytes(structural_text(*a), structural_text(*b));
                    else if (pair.children == 0)
                        order = pair.after;
                    else
                        frames.push({{}, {}, 0, &pair});
                    break;
                }
            }
            if (order != 0) return order;
        }
        // On to the next pair of children of the innermost nodes.
        for (;;) {
            if (frames.empty()) return std::weak_ordering::equivalent;
            TextFrame& top = frames.back();
            if (top.next < top.pairs()) {
                a = top.rare ? &top.rare->left(top.next) : &top.left[top.next];
                b = top.rare ? &top.rare->right(top.next) : &top.right[top.next];
                ++top.next;
                break;
            }
            const std::weak_ordering after = top.after();
            frames.pop();
            if (after != 0) return after;
        }
    }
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
