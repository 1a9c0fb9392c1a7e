#pragma once
// What the text formatters (LaTeX, simple text, Wolfram language) share: the
// error they return instead of text, the refusal of a text too large to hold,
// and the output notations and two fixed limits of rendering_limits.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/expression/expression_fwd.hpp"
#include "core/expression/rendering_limits.hpp"

namespace zentrope {

// The variant name ("LaTeX", "Json", ...).
std::string_view fmt_display(OutputFormat format);

struct FormattingError {
    struct RecursionLimitExceeded {
        std::uint64_t depth;
        std::uint64_t limit;
    };
    struct UnsupportedExpression {
        std::string expr_type;
        OutputFormat target_format;
    };
    struct TooManyTerms {
        std::uint64_t count;
        std::uint64_t limit;
    };
    struct InvalidMathConstruct {
        std::string reason;
    };
    // A text that cannot be held in memory: its size (at least) and what
    // memory can still hold, in bytes; both 0 where they are not known.
    struct MemoryLimitExceeded {
        std::uint64_t size = 0;
        std::uint64_t limit = 0;
    };
    struct SerializationError {
        std::string message;
    };
    enum class Kind : std::uint8_t {
        RecursionLimitExceeded,
        UnsupportedExpression,
        TooManyTerms,
        InvalidMathConstruct,
        MemoryLimitExceeded,
        SerializationError,
    };

    using Value = std::variant<RecursionLimitExceeded, UnsupportedExpression, TooManyTerms, InvalidMathConstruct,
                               MemoryLimitExceeded, SerializationError>;
    Value value;

    template <typename Variant, typename = std::enable_if_t<std::is_constructible_v<Value, Variant&&>>>
    FormattingError(Variant&& variant) : value(std::forward<Variant>(variant)) {}

    Kind kind() const { return static_cast<Kind>(value.index()); }

    // The message shown to users, e.g. "Too many terms: 10001 > 10000".
    std::string fmt_display() const;
    // The structural text, e.g. "TooManyTerms { count: 10001, limit: 10000 }".
    std::string fmt_debug() const;
};

// MemoryLimitExceeded, naming the size, when the rendering of `e` in
// `format` cannot be held in memory beside its copies (the text grows
// while written, then becomes a Python string); nothing otherwise.  Asks the
// system only for texts of several megabytes.
std::optional<FormattingError> text_too_large(const Expression& e, OutputFormat format);

// The rendered text, or the first error met while rendering.
using FormatResult = std::variant<std::string, FormattingError>;

// The first error of one rendering.  The recursive writers of the formatters
// record it here and return false, rather than hand an error value back
// through every level: what a level keeps on the stack must stay small, since
// a tree of kFormattingDepthLimit levels renders on a 512 KiB thread stack.
class FormattingFailure {
public:
    FormattingFailure() = default;
    // The failure of a whole text: the rendering of `root` in `format`.  A
    // text too large to hold (text_too_large) is refused in place of any
    // text or other error, but an ordinary tree is not measured ahead of
    // its writing: only once the writer has entered many nodes, has failed,
    // or has written a text long enough to be refused (see result).  `root`
    // must outlive this.
    FormattingFailure(const Expression& root, OutputFormat format);

    // The checks every formatter makes: on entering a node at `depth`, and
    // before formatting the operands of a limited list of `count` entries.
    // Beyond the limit the error is recorded and the result is false.
    bool depth_within_limit(std::uint64_t depth) {
        return (depth <= kFormattingDepthLimit && ++entered_ < measured_from_) || entered_checked(depth);
    }
    bool terms_within_limit(std::uint64_t count) { return count <= kFormattingTermLimit || terms_exceeded(count); }
    // A matrix counts its entries before any is read (see matrix_places).
    bool entries_within_limit(std::uint64_t rows, std::uint64_t cols) {
        return terms_within_limit(matrix_places(rows, cols));
    }

    // The recorded error; present once a writer has returned false.
    FormattingError take() { return std::move(*error_); }

    // What the rendering of the root gives once its writer has returned
    // `written`, with `text` written: the refusal of a text too large, else
    // the text or the recorded error.
    FormatResult result(bool written, std::string&& text);

private:
    std::optional<FormattingError> error_;
    const Expression* root_ = nullptr;  // measured once, then null
    std::optional<FormattingError> refusal_;
    OutputFormat format_{};
    std::uint64_t entered_ = 0;
    std::uint64_t measured_from_ = UINT64_MAX;

    // Record the error and return false.
    bool record(FormattingError error);
    // False, with the refusal recorded, when the root's text is too large
    // (measured on the first call).
    bool root_fits();
    [[gnu::noinline]] bool entered_checked(std::uint64_t depth);
    bool depth_exceeded(std::uint64_t depth);
    bool terms_exceeded(std::uint64_t count);
};

}  // namespace zentrope
