#include "core/expression/text_size.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/smart_display.hpp"
#include "core/expression/tree_size.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {
namespace {

// The renderings measured here: the three formatters and the plain display.
enum class Writer : std::uint8_t { LaTeX, Wolfram, Simple, Display };

Writer writer_of(OutputFormat format) {
    switch (format) {
        case OutputFormat::LaTeX: return Writer::LaTeX;
        case OutputFormat::Wolfram: return Writer::Wolfram;
        default: return Writer::Simple;
    }
}

// Decimal digits of a big integer, at least: bits · log10(2), rounded down.
std::uint64_t least_digits(const mpz_class& value) {
    const std::uint64_t bits = mpz_sizeinbase(value.get_mpz_t(), 2);
    return std::max<std::uint64_t>(1, bits * 30103 / 100000);
}

std::uint64_t least_number_size(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: {
            std::uint64_t digits = 1;
            for (std::int64_t v = n.as_integer() / 10; v != 0; v /= 10) ++digits;
            return digits;
        }
        case Number::Kind::Float: return 1;
        case Number::Kind::BigInteger: return least_digits(n.as_big_integer());
        case Number::Kind::Rational: return least_digits(n.as_rational().numer);
    }
    return 1;
}

// Whether a list of `count` operands of a node of `kind` is written, or
// refused for its length before any operand is (TooManyTerms).  The plain
// display has no limit; LaTeX does not limit sets.
bool list_written(ExprKind kind, std::size_t count, Writer writer) {
    if (count <= kFormattingTermLimit || writer == Writer::Display) return true;
    return kind == ExprKind::Set && writer == Writer::LaTeX;
}

// The places of a matrix that the writers write, or 0 for a matrix refused
// for its size (the plain display shows its structural text instead).
std::uint64_t matrix_places_written(const Matrix& m) {
    const auto [rows, cols] = m.dimensions();
    const std::uint64_t places = matrix_places(rows, cols);
    return places <= kFormattingTermLimit ? places : 0;
}

// Bytes written for `count` items with `gap` bytes between each two.
std::uint64_t gaps(std::size_t count, std::uint64_t gap) { return count == 0 ? 0 : gap * (count - 1); }

// One node of a rendering as it is written: the bytes it writes at least
// besides its children (the digits of a number, a name, the separators and
// brackets around the children; parentheses, which depend on the children,
// are not counted), and the expressions written in its place, with how many
// times each is written at least.  A sum writes the negated part of a term
// " - b" rather than the product -1·b, a quotient the base of its
// denominator: what is counted is what is written.  Every kind of node is
// listed, so that a new kind is measured before it compiles.
class NodeMeasure {
public:
    NodeMeasure(Writer writer, CallArgumentsWritten latex_call_arguments)
        : writer_(writer), latex_call_arguments_(latex_call_arguments) {}

    std::uint64_t own(const Expression& e) {
        written_.clear();
        const bool latex = writer_ == Writer::LaTeX, wolfram = writer_ == Writer::Wolfram;
        switch (e.kind()) {
            case ExprKind::Number: return least_number_size(e.as_number());
            case ExprKind::Symbol: return e.as_symbol().name->size();
            case ExprKind::Constant: return 1;
            case ExprKind::Add: return sum(e.operands());
            case ExprKind::Mul: return product(e.operands());
            case ExprKind::Set: {
                const std::size_t n = e.operands().size();
                if (!list_written(ExprKind::Set, n, writer_)) return 0;
                all_children(e);
                // "{a, b}"; LaTeX drops the brackets of a set in an exponent.
                return (latex ? 0 : 2) + gaps(n, 2);
            }
            case ExprKind::Pow: all_children(e); return wolfram ? 9 : 1;  // "^", Power[a, b]
            case ExprKind::Function: return call(e);
            case ExprKind::Complex: return complex(e.as_complex());
            case ExprKind::Matrix: return matrix(e);
            case ExprKind::Relation: all_children(e); return wolfram ? 8 : 3;  // " = ", Less[a, b]
            case ExprKind::Piecewise: all_children(e); return latex ? 26 : wolfram ? 17 : 2;
            case ExprKind::Interval: all_children(e); return wolfram ? 14 : 4;  // "[a, b)", Interval[{a, b}]
            case ExprKind::Calculus: all_children(e); return 5;  // "D[f, x]", "\int f dx", "sum(f, k, a, b)", ...
            case ExprKind::MethodCall:
                all_children(e);
                return e.as_method_call().method_name.size() + 3;  // ".name()"
        }
        return 0;
    }

    // The expressions written in place of the node last given to own().
    template <typename Add>
    void each_child(Add&& add) const {
        for (const auto& [child, times] : written_) add(*child, times);
    }

private:
    Writer writer_;
    CallArgumentsWritten latex_call_arguments_;
    std::vector<std::pair<const Expression*, std::uint64_t>> written_;

    void write(const Expression& e, std::uint64_t times = 1) { written_.emplace_back(&e, times); }
    void all_children(const Expression& e) {
        for_each_child(e, [&](const Expression& child) { write(child); });
    }

    // " + " or " - " between terms; Plus[...], Subtract[a, b], or the one
    // term alone in the Wolfram language; "0" for no terms in the display.
    std::uint64_t sum(const ExprList& terms) {
        const std::size_t n = terms.size();
        if (!list_written(ExprKind::Add, n, writer_)) return 0;
        bool subtraction = false;
        for (std::size_t i = 0; i < n; ++i) {
            const Expression* negated = negation_written(terms, i);
            subtraction = subtraction || negated;
            write(negated ? *negated : terms[i]);
        }
        if (writer_ == Writer::Wolfram) return n == 1 ? 0 : subtraction ? 12 : 6 + gaps(n, 2);
        return n == 0 && writer_ == Writer::Display ? 1 : gaps(n, 3);
    }

    // The negated part of a term that the writer writes after a minus sign.
    const Expression* negation_written(const ExprList& terms, std::size_t i) const {
        switch (writer_) {
            case Writer::Wolfram: return terms.size() == 2 && i == 1 ? as_negation(terms[1]) : nullptr;
            case Writer::Display: return as_negation(terms[i]);
            default: return i > 0 ? as_negation(terms[i]) : nullptr;
        }
    }

    // " * " between factors, " \cdot " in LaTeX (but "2\pi"), Times[...];
    // a quotient a / b, \frac{a}{b}, Divide[a, b]; "1" for no factors in the
    // display.
    std::uint64_t product(const ExprList& factors) {
        const std::size_t n = factors.size();
        if (!list_written(ExprKind::Mul, n, writer_)) return 0;
        if (const Expression* denominator = quotient_denominator(factors)) {
            write(factors[0]);
            write(*denominator);
            return writer_ == Writer::LaTeX ? 9 : writer_ == Writer::Wolfram ? 10 : 3;
        }
        for (const Expression& factor : factors) write(factor);
        switch (writer_) {
            case Writer::Wolfram: return n == 1 ? 0 : 7 + gaps(n, 2);
            case Writer::LaTeX:
                if (n == 2 && factors[0].is_number() && factors[1].is_constant()) return 0;
                return gaps(n, 7);
            case Writer::Display: return n == 0 ? 1 : gaps(n, 3);
            case Writer::Simple: return gaps(n, 3);
        }
        return 0;
    }

    // LaTeX writes some calls without their name ("|x|", "x!") and leaves
    // out arguments of some (\sqrt{x}), but shows the first and writes two
    // bytes at least per argument past it; the Wolfram head may be shorter
    // than the name ("Zeta", or none for a call named ""), but has a bracket
    // pair and a separator between arguments; the simple text writes
    // "name(a, b)", or the bare name.
    std::uint64_t call(const Expression& e) {
        const ExprList& args = e.function_args();
        const std::size_t n = args.size();
        if (!list_written(ExprKind::Function, n, writer_)) return 0;
        std::size_t shown = n;
        if (writer_ == Writer::LaTeX)
            shown = std::min(n, latex_call_arguments_ ? latex_call_arguments_(e) : std::min<std::size_t>(n, 1));
        for (std::size_t i = 0; i < shown; ++i) write(args[i]);
        const std::uint64_t name = e.function_name().size();
        switch (writer_) {
            case Writer::LaTeX: return shown <= 1 ? shown : 2 * shown;
            case Writer::Wolfram: return 2 * std::max<std::size_t>(n, 1);
            case Writer::Simple: return name + 2 * n;
            case Writer::Display: return name + 2 * std::max<std::size_t>(n, 1);
        }
        return 0;
    }

    // "a + b*i", "a - b*i" for a negated b in the simple text; "a + bi" in
    // LaTeX and the display; Complex[a, b].
    std::uint64_t complex(const ComplexData& c) {
        write(c.real);
        const Expression* negated = writer_ == Writer::Simple ? as_negation(c.imag) : nullptr;
        write(negated ? *negated : c.imag);
        return writer_ == Writer::Wolfram ? 11 : 4;
    }

    // Every place is written, the special kinds' implicit entries and a
    // scalar or symmetric matrix's repeated ones too, with a bracket or a
    // separator of two bytes at least each.  A matrix with more places is
    // refused by the formatters and shows its structural text in the
    // display: each stored entry once.
    std::uint64_t matrix(const Expression& e) {
        const Matrix& m = e.as_matrix();
        const std::uint64_t places = matrix_places_written(m);
        if (places == 0) {
            if (writer_ == Writer::Display) all_children(e);
            return 0;
        }
        const auto [rows, cols] = m.dimensions();
        for (std::uint64_t i = 0; i < rows; ++i)
            for (std::uint64_t j = 0; j < cols; ++j) write(m.entry(i, j));
        return 2 * places;
    }
};

std::uint64_t measure(const Expression& e, Writer writer, CallArgumentsWritten latex_call_arguments,
                      SharedNodeMemo<std::uint64_t>& sizes) {
    NodeMeasure node(writer, latex_call_arguments);
    return tree_total(
        e, [&](const Expression& n) { return node.own(n); },
        [&](const Expression&, auto&& add) { node.each_child(add); }, sizes);
}

}  // namespace

std::uint64_t TextSizer::least_size(const Expression& e) {
    return measure(e, writer_of(format_), latex_call_arguments_, sizes_);
}

std::uint64_t least_text_size(const Expression& e, OutputFormat format, CallArgumentsWritten latex_call_arguments) {
    return TextSizer(format, latex_call_arguments).least_size(e);
}

std::uint64_t least_display_size(const Expression& e) {
    SharedNodeMemo<std::uint64_t> sizes;
    return measure(e, Writer::Display, nullptr, sizes);
}

}  // namespace zentrope
