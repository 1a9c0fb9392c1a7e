#pragma once
// The integral table, the first step of the integration chain: constant
// factors are split off the integrand and the rest is looked up among a fixed
// set of shapes (powers of the variable, elementary functions of the variable
// or of an integer multiple of it, and two algebraic shapes) whose
// antiderivatives are known.

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

enum class TablePattern : std::uint8_t {
    Power,        // x^n, n ≠ -1 (x itself is n = 1)
    Reciprocal,   // x^-1
    SquareRoot,   // sqrt(x), or x^(1·2^-1) as the parser writes x^(1/2)
    Exp,          // exp(a·x)
    Log,          // ln(x)
    Sin,          // sin(a·x)
    Cos,          // cos(a·x)
    Tan,          // tan(x)
    Cot,          // cot(x)
    Sec,          // sec(x)
    Csc,          // csc(x)
    Sinh,         // sinh(x)
    Cosh,         // cosh(x)
    Tanh,         // tanh(x)
    ArctanForm,   // (x^2 + c)^-1, c a perfect square
    ArcsinForm,   // sqrt(c + -1·x^2)^-1, c a perfect square
};

// A recognised shape and its integer parameter: n for Power, the multiplier
// a for Exp, Sin and Cos, c for the two algebraic forms, 0 otherwise.
struct TableMatch {
    TablePattern pattern;
    std::int64_t parameter = 0;
};

// The shape of a variable part, if it is one of the table's.
std::optional<TableMatch> recognise_table_pattern(const Expression& v, const Symbol& x);

// The antiderivative of a recognised shape, for a parameter as
// recognise_table_pattern gives it (a ≠ 0, c a positive perfect square).
// Exact beyond 64 bits (n + 1 for x^n with n the largest Integer).
Expression table_antiderivative(TablePattern pattern, std::int64_t parameter, const Symbol& x);

// The table step of the chain: coefficient times the table's antiderivative
// of the variable part, or nothing when no shape matches.
std::optional<Expression> table_integral(const Expression& f, const Symbol& x);

}  // namespace zentrope
