/*
 * Renders a MathError as text in two ways: fmt_display writes one English sentence for users, and
 * fmt_debug writes a record in the structural-text shape. Both visit the error variant with a
 * generic lambda. Inside it, an if constexpr chain picks the branch for the alternative held. The
 * chain tests ten alternatives, so its final else is only ever instantiated for
 * NonNumericalResult. RecordText builds each fmt_debug record, and positional formats the two
 * doubles of the interval sentence.
 */
#include "core/expression/math_error.hpp"

#include "core/expression/display.hpp"
#include "core/expression/structural_text.hpp"

namespace zentrope {

namespace {

// Wraps append_positional_float so that a double can be joined to strings with +. Only the
// InvalidInterval sentence uses it.
std::string positional(double value) {
    std::string out;
    append_positional_float(out, value);
    return out;
}

// Builds "Name { field: value, ... }" in the structural-text shape.
class RecordText {
public:
    // The name is written as given, then " { ". For example, RecordText("Pole") starts the buffer
    // as "Pole { ".
    explicit RecordText(std::string_view name) : out_(name) { out_ += " { "; }

    // Each field method calls start, then writes the value in its own format: strings quoted,
    // expressions as structural text, doubles through append_float_text, counts as plain decimal
    // digits. Each returns *this so that calls chain.
    RecordText& text(std::string_view field, std::string_view value) {
        start(field);
        append_quoted_text(out_, value);
        return *this;
    }
    RecordText& expression(std::string_view field, const Expression& value) {
        start(field);
        append_structural_text(out_, value);
        return *this;
    }
    RecordText& real(std::string_view field, double value) {
        start(field);
        append_float_text(out_, value);
        return *this;
    }
    RecordText& count(std::string_view field, std::size_t value) {
        start(field);
        out_ += std::to_string(value);
        return *this;
    }
    // Moves the buffer out and closes the brace, so it must be the last call on the builder.
    std::string finish() { return std::move(out_) + " }"; }

private:
    // Puts ", " before every field but the first. Two fields read "lower: x, upper: y", and the
    // record ends " }".
    void start(std::string_view field) {
        if (!first_) out_ += ", ";
        first_ = false;
        out_ += field;
        out_ += ": ";
    }
    std::string out_;
    bool first_ = true;
};

}  // namespace

// Expressions are written with the qualified zentrope::fmt_display. Inside this member, the
// unqualified name would find the member itself, which takes no argument.
std::string MathError::fmt_display() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, DomainError>) {
                return "Domain error in " + e.operation + ": " + zentrope::fmt_display(e.value) + " (" + e.reason +
                       ")";
            } else if constexpr (std::is_same_v<E, DivisionByZero>) {
                return "Division by zero";
            } else if constexpr (std::is_same_v<E, Undefined>) {
                return "Undefined: " + zentrope::fmt_display(e.expression) + " (" + e.reason + ")";
            } else if constexpr (std::is_same_v<E, NumericOverflow>) {
                // The underflow flag only chooses the word; the operation name follows in both
                // cases.
                return (e.underflow ? "Numeric underflow in " : "Numeric overflow in ") + e.operation;
            } else if constexpr (std::is_same_v<E, NotImplemented>) {
                return "Not yet implemented: " + e.feature;
            } else if constexpr (std::is_same_v<E, Pole>) {
                return "Pole singularity: " + e.function + "(" + zentrope::fmt_display(e.at) + ") is undefined";
            } else if constexpr (std::is_same_v<E, BranchCut>) {
                return "Branch cut: " + e.function + "(" + zentrope::fmt_display(e.value) +
                       ") requires domain specification (use complex domain or specify branch)";
            } else if constexpr (std::is_same_v<E, InvalidInterval>) {
                // The sentence always states "lower >= upper", whatever the stored bounds are.
                return "Invalid interval: lower bound " + positional(e.lower) + " >= upper bound " +
                       positional(e.upper);
            } else if constexpr (std::is_same_v<E, MaxIterationsReached>) {
                return "Maximum iterations (" + std::to_string(e.max_iterations) + ") reached without convergence";
            } else if constexpr (std::is_same_v<E, ConvergenceFailed>) {
                return "Convergence failed: " + e.reason;
            } else {
                // Reached only for NonNumericalResult, the one alternative the chain above leaves.
                return "Cannot convert non-numerical expression to number: " + zentrope::fmt_display(e.expression);
            }
        },
        value);
}

std::string MathError::fmt_debug() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, DomainError>) {
                return RecordText("DomainError")
                    .text("operation", e.operation)
                    .expression("value", e.value)
                    .text("reason", e.reason)
                    .finish();
            } else if constexpr (std::is_same_v<E, DivisionByZero>) {
                // DivisionByZero has no fields, so it prints its bare name with no braces.
                return "DivisionByZero";
            } else if constexpr (std::is_same_v<E, Undefined>) {
                return RecordText("Undefined").expression("expression", e.expression).text("reason", e.reason).finish();
            } else if constexpr (std::is_same_v<E, NumericOverflow>) {
                // An underflow prints as a "NumericUnderflow" record, although kind() still
                // reports Kind::NumericOverflow for it.
                return RecordText(e.underflow ? "NumericUnderflow" : "NumericOverflow")
                    .text("operation", e.operation)
                    .finish();
            } else if constexpr (std::is_same_v<E, NotImplemented>) {
                return RecordText("NotImplemented").text("feature", e.feature).finish();
            } else if constexpr (std::is_same_v<E, Pole>) {
                return RecordText("Pole").text("function", e.function).expression("at", e.at).finish();
            } else if constexpr (std::is_same_v<E, BranchCut>) {
                return RecordText("BranchCut").text("function", e.function).expression("value", e.value).finish();
            } else if constexpr (std::is_same_v<E, InvalidInterval>) {
                return RecordText("InvalidInterval").real("lower", e.lower).real("upper", e.upper).finish();
            } else if constexpr (std::is_same_v<E, MaxIterationsReached>) {
                return RecordText("MaxIterationsReached").count("max_iterations", e.max_iterations).finish();
            } else if constexpr (std::is_same_v<E, ConvergenceFailed>) {
                return RecordText("ConvergenceFailed").text("reason", e.reason).finish();
            } else {
                // Reached only for NonNumericalResult.
                return RecordText("NonNumericalResult").expression("expression", e.expression).finish();
            }
        },
        value);
}

}  // namespace zentrope
