#include "core/expression/text_size.hpp"

#include <algorithm>

#include "core/expression/expression.hpp"
#include "core/expression/tree_size.hpp"

namespace zentrope {
namespace {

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

// What every notation writes for a node besides its children: the digits of
// a number, a name, one byte for a constant and each gap of a list (every
// separator is at least one byte).
std::uint64_t least_own_size(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Number: return least_number_size(e.as_number());
        case ExprKind::Symbol: return e.as_symbol().name->size();
        case ExprKind::Constant: return 1;
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Set: return e.operands().empty() ? 0 : e.operands().size() - 1;
        case ExprKind::Function: return e.function_name().size() + (e.function_args().empty() ? 0 : e.function_args().size() - 1);
        default: return 1;
    }
}

// Which children a notation writes: the simple text writes sets, complex
// numbers, matrices and calculus nodes as "unknown", the Wolfram language
// matrices and intervals as one word, and LaTeX leaves out all but the first
// argument of some calls (sqrt, exp, …), so only the first one counts.
constexpr std::size_t kAll = SIZE_MAX;

std::size_t children_written(const Expression& e, OutputFormat format) {
    switch (format) {
        case OutputFormat::Simple:
            return e.kind() == ExprKind::Set || e.kind() == ExprKind::Complex || e.kind() == ExprKind::Matrix ||
                           e.kind() == ExprKind::Calculus
                       ? 0
                       : kAll;
        case OutputFormat::Wolfram: return e.kind() == ExprKind::Matrix || e.kind() == ExprKind::Interval ? 0 : kAll;
        default: return e.kind() == ExprKind::Function ? 1 : kAll;
    }
}

}  // namespace

std::uint64_t TextSizer::least_size(const Expression& e) {
    if (format_ == OutputFormat::LaTeX) {
        // A call counts no name: some calls are written without it ("|x|").
        auto own = [](const Expression& node) { return node.is_function() ? 0 : least_own_size(node); };
        auto children = [this](const Expression& node) {
            if (node.is_function() && latex_call_arguments_) return latex_call_arguments_(node);
            return children_written(node, OutputFormat::LaTeX);
        };
        return written_size(e, own, children, sizes_);
    }
    auto children = [this](const Expression& node) { return children_written(node, format_); };
    return written_size(e, least_own_size, children, sizes_);
}

std::uint64_t least_text_size(const Expression& e, OutputFormat format, CallArgumentsWritten latex_call_arguments) {
    return TextSizer(format, latex_call_arguments).least_size(e);
}

std::uint64_t least_structural_text_size(const Expression& e) {
    // Each node writes at least its kind's name and brackets: "Symbol(Symbol
    // { name: \"\", symbol_type: Scalar })" is 46 bytes besides the name,
    // "Number(Integer())" 17 besides the digits, "Add([])" 7, "Pow(, )" 7.
    return written_size(
        e,
        [](const Expression& node) -> std::uint64_t {
            switch (node.kind()) {
                case ExprKind::Symbol: return 46 + least_own_size(node);
                case ExprKind::Number: return 17 + least_own_size(node);
                case ExprKind::Add:
                case ExprKind::Mul:
                case ExprKind::Set: return 7 + 2 * least_own_size(node);
                case ExprKind::Function: return 30 + node.function_name().size();
                default: return 7;
            }
        },
        [](const Expression&) { return kAll; });
}

}  // namespace zentrope
