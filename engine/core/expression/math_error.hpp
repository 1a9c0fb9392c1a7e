#pragma once
// The error of the engine's mathematical operations (numeric evaluation,
// matrix operations, numeric integration, Groebner bases).  Each variant
// carries enough of the failing computation to print one English sentence.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/expression/expression.hpp"

namespace zentrope {

struct MathError {
    struct DomainError {
        std::string operation;
        Expression value;
        std::string reason;
    };
    struct DivisionByZero {};
    struct Undefined {
        Expression expression;
        std::string reason;
    };
    // A value beyond the largest double, or (`underflow`) one that is not 0
    // but lies below the least subnormal double.
    struct NumericOverflow {
        std::string operation;
        bool underflow = false;
    };
    struct NotImplemented {
        std::string feature;
    };
    struct Pole {
        std::string function;
        Expression at;
    };
    struct BranchCut {
        std::string function;
        Expression value;
    };
    struct InvalidInterval {
        double lower;
        double upper;
    };
    struct MaxIterationsReached {
        std::size_t max_iterations;
    };
    struct ConvergenceFailed {
        std::string reason;
    };
    struct NonNumericalResult {
        Expression expression;
    };
    enum class Kind : std::uint8_t {
        DomainError,
        DivisionByZero,
        Undefined,
        NumericOverflow,
        NotImplemented,
        Pole,
        BranchCut,
        InvalidInterval,
        MaxIterationsReached,
        ConvergenceFailed,
        NonNumericalResult,
    };

    using Value = std::variant<DomainError, DivisionByZero, Undefined, NumericOverflow, NotImplemented, Pole,
                               BranchCut, InvalidInterval, MaxIterationsReached, ConvergenceFailed,
                               NonNumericalResult>;
    Value value;

    template <typename Variant, typename = std::enable_if_t<std::is_constructible_v<Value, Variant&&>>>
    MathError(Variant&& variant) : value(std::forward<Variant>(variant)) {}

    Kind kind() const { return static_cast<Kind>(value.index()); }

    // The sentence shown to users, e.g. "Pole singularity: ln(0) is undefined".
    std::string fmt_display() const;
    // The structural text, e.g. "Pole { function: "ln", at: Number(Integer(0)) }".
    std::string fmt_debug() const;
};

// What an evaluation returns: its value, or the error that ended it.
using EvalResult = std::variant<Expression, MathError>;

inline bool failed(const EvalResult& r) { return std::holds_alternative<MathError>(r); }
inline MathError take_error(EvalResult& r) { return std::move(std::get<MathError>(r)); }
inline Expression take_value(EvalResult& r) { return std::move(std::get<Expression>(r)); }

}  // namespace zentrope
