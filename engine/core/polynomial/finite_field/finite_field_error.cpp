/*
 * Builds the user-facing message of a FiniteFieldError by visiting whichever variant it holds,
 * each alternative formatting its own fields into text.
 */
#include "core/polynomial/finite_field/finite_field_error.hpp"

namespace zentrope {

std::string FiniteFieldError::fmt() const {
    // The if-constexpr chain picks one branch per alternative at compile time, so each branch
    // reads only fields that its own variant has.
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, NonPrimeModulus>) {
                return "modulus " + std::to_string(e.modulus) + " is not prime";
            } else if constexpr (std::is_same_v<E, DivisionByZero>) {
                return "division by zero in finite field";
            } else if constexpr (std::is_same_v<E, NoInverse>) {
                return "no multiplicative inverse for " + std::to_string(e.element) + " mod " +
                       std::to_string(e.modulus) + " (gcd != 1)";
            } else if constexpr (std::is_same_v<E, EmptyPolynomial>) {
                return "polynomial has no coefficients";
            } else if constexpr (std::is_same_v<E, DegreeMismatch>) {
                // The message begins with the caller-supplied operation name, e.g. "div expected
                // degree 3, got 2".
                return e.operation + " expected degree " + std::to_string(e.expected) + ", got " +
                       std::to_string(e.got);
            } else if constexpr (std::is_same_v<E, Overflow>) {
                return "overflow during " + e.operation;
            } else {
                // Only InvalidEvaluationPoint reaches this branch. A variant added to Value would
                // land here too, and would compile only if it has a reason field.
                return "invalid evaluation point: " + e.reason;
            }
        },
        value);
}

}  // namespace zentrope
