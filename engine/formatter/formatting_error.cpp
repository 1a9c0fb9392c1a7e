#include "formatter/formatting_error.hpp"

#include "core/expression/expression.hpp"  // complete Expression for the header below
#include "core/expression/structural_text.hpp"
#include "core/expression/text_size.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/memory_headroom.hpp"
#include "core/guard/refusal.hpp"
#include "formatter/latex/functions.hpp"

namespace zentrope {
namespace {
// The formatters hold the text as it grows (up to twice its size while a
// string doubles) and hand a copy to Python.
constexpr std::uint64_t kTextCopies = 3;
// Below this the question is not worth the system calls it costs.
constexpr std::uint64_t kUnaskedTextBytes = std::uint64_t{4} << 20;
// Trees of up to this many nodes are not measured: their text is small
// unless a number in them is huge, and number texts check their own room.
constexpr std::size_t kUnmeasuredNodes = std::size_t{1} << 16;

}  // namespace

std::string_view fmt_display(OutputFormat format) {
    static constexpr std::string_view names[] = {"LaTeX", "Wolfram", "Simple", "Human", "Json", "Markdown"};
    return names[static_cast<int>(format)];
}

bool FormattingFailure::record(FormattingError error) {
    error_ = std::move(error);
    return false;
}

FormattingFailure::FormattingFailure(const Expression& root, OutputFormat format)
    : root_(&root), format_(format), measured_from_(kUnmeasuredNodes) {}

bool FormattingFailure::root_fits() {
    if (!root_) return !refusal_;
    const Expression& root = *root_;
    root_ = nullptr;
    measured_from_ = UINT64_MAX;
    refusal_ = text_too_large(root, format_);
    return !refusal_ || record(*refusal_);
}

// Past many nodes the tree may be a small graph of shared subtrees standing
// for more text than memory holds: it is measured before it is written on.
bool FormattingFailure::entered_checked(std::uint64_t depth) {
    if (!root_fits()) return false;
    return depth <= kFormattingDepthLimit || depth_exceeded(depth);
}

bool FormattingFailure::depth_exceeded(std::uint64_t depth) {
    if (!root_fits()) return false;
    return record(FormattingError::RecursionLimitExceeded{depth, kFormattingDepthLimit});
}

bool FormattingFailure::terms_exceeded(std::uint64_t count) {
    if (!root_fits()) return false;
    return record(FormattingError::TooManyTerms{count, kFormattingTermLimit});
}

FormatResult FormattingFailure::result(bool written, std::string&& text) {
    // A writer's errors give way to the refusal of the whole text.  A text
    // shorter than the least one refused is not measured: the measure is a
    // lower bound of what is written.
    if (!written || text.size() >= kUnaskedTextBytes / kTextCopies) root_fits();
    if (refusal_) return *refusal_;
    if (!written) return take();
    return std::move(text);
}

std::string FormattingError::fmt_display() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, RecursionLimitExceeded>) {
                return "Recursion limit exceeded: " + std::to_string(e.depth) + " > " + std::to_string(e.limit);
            } else if constexpr (std::is_same_v<E, UnsupportedExpression>) {
                return "Unsupported expression type '" + e.expr_type + "' for format " +
                       std::string(zentrope::fmt_display(e.target_format));
            } else if constexpr (std::is_same_v<E, TooManyTerms>) {
                return "Too many terms: " + std::to_string(e.count) + " > " + std::to_string(e.limit);
            } else if constexpr (std::is_same_v<E, InvalidMathConstruct>) {
                return "Invalid mathematical construct: " + e.reason;
            } else if constexpr (std::is_same_v<E, MemoryLimitExceeded>) {
                std::string message = "Memory limit exceeded during formatting";
                if (e.size != 0)
                    message += ": the text needs at least " + byte_text(static_cast<double>(e.size)) +
                               ", and three times that while it is written, more than the " +
                               byte_text(static_cast<double>(e.limit)) + " this process can still allocate";
                return message;
            } else {
                return "Serialization error: " + e.message;
            }
        },
        value);
}

std::string FormattingError::fmt_debug() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            std::string out;
            if constexpr (std::is_same_v<E, RecursionLimitExceeded>) {
                out = "RecursionLimitExceeded { depth: " + std::to_string(e.depth) +
                      ", limit: " + std::to_string(e.limit) + " }";
            } else if constexpr (std::is_same_v<E, UnsupportedExpression>) {
                out = "UnsupportedExpression { expr_type: ";
                append_quoted_text(out, e.expr_type);
                out += ", target_format: ";
                out += zentrope::fmt_display(e.target_format);
                out += " }";
            } else if constexpr (std::is_same_v<E, TooManyTerms>) {
                out = "TooManyTerms { count: " + std::to_string(e.count) + ", limit: " + std::to_string(e.limit) +
                      " }";
            } else if constexpr (std::is_same_v<E, InvalidMathConstruct>) {
                out = "InvalidMathConstruct { reason: ";
                append_quoted_text(out, e.reason);
                out += " }";
            } else if constexpr (std::is_same_v<E, MemoryLimitExceeded>) {
                out = "MemoryLimitExceeded";
                if (e.size != 0)
                    out += " { size: " + std::to_string(e.size) + ", limit: " + std::to_string(e.limit) + " }";
            } else {
                out = "SerializationError { message: ";
                append_quoted_text(out, e.message);
                out += " }";
            }
            return out;
        },
        value);
}

std::optional<FormattingError> text_too_large(const Expression& e, OutputFormat format) {
    if (!tree_size_exceeds(e, kUnmeasuredNodes)) return std::nullopt;
    const std::uint64_t size = least_text_size(e, format, latex::arguments_written);
    const std::uint64_t needed = size > UINT64_MAX / kTextCopies ? UINT64_MAX : size * kTextCopies;
    if (needed < kUnaskedTextBytes) return std::nullopt;
    const std::uint64_t headroom = memory_headroom_for(static_cast<double>(needed));
    if (needed <= headroom) return std::nullopt;
    return FormattingError(FormattingError::MemoryLimitExceeded{size, headroom});
}

}  // namespace zentrope
