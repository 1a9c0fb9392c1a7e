#pragma once
// The error of polynomial arithmetic over Z/pZ.  Only DivisionByZero,
// NoInverse and EmptyPolynomial are ever produced; the other variants keep
// the type's full shape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace zentrope {

struct FiniteFieldError {
    struct NonPrimeModulus {
        std::uint64_t modulus;
    };
    struct DivisionByZero {};
    struct NoInverse {
        std::uint64_t element;
        std::uint64_t modulus;
    };
    struct EmptyPolynomial {};
    struct DegreeMismatch {
        std::size_t expected;
        std::size_t got;
        std::string operation;
    };
    struct Overflow {
        std::string operation;
    };
    struct InvalidEvaluationPoint {
        std::string reason;
    };

    using Value = std::variant<NonPrimeModulus, DivisionByZero, NoInverse, EmptyPolynomial, DegreeMismatch, Overflow,
                               InvalidEvaluationPoint>;
    Value value;

    template <typename Variant, typename = std::enable_if_t<std::is_constructible_v<Value, Variant&&>>>
    FiniteFieldError(Variant&& variant) : value(std::forward<Variant>(variant)) {}

    // The message shown to users, e.g. "division by zero in finite field".
    std::string fmt() const;
};

// The result of a fallible finite-field operation.
template <typename T>
using FieldResult = std::variant<T, FiniteFieldError>;

}  // namespace zentrope
