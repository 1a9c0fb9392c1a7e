#pragma once
// The straight-line form of an expression's value at a point.
//
// Substituting Float values and evaluating (evaluate_at_values) rebuilds the
// tree through the simplifier and evaluates it again: every sum, product
// and power is simplified from its new operands, numbers are folded, calls
// are handed to the function library, and constants get their values last.
// Which shapes the simplifier builds on the way depends on the shape of the
// expression, and on the values only at special points (a sum that
// vanishes, a coefficient of exactly one, two parts that coincide, a call
// without a Float value).  The program is that arithmetic recorded once,
// with the same operations in the same order (calculus/value_passes.hpp),
// replayed on doubles; at a special point it gives up and the caller
// evaluates that point the long way.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/expression/expression.hpp"

namespace zentrope {

class NumericProgram {
public:
    // nullptr when the expression's value cannot be replayed: its operand
    // orders depend on the values, it has no number at any point, or it is
    // too deep to follow.  The program is checked against the long way at a
    // few points and dropped on any difference.
    static std::unique_ptr<const NumericProgram> compile(const Expression& e, std::span<const std::string> names);

    // The value at the point, or nothing when the point must be evaluated
    // the long way.  `values` holds one value per name.
    std::optional<double> run(std::span<const double> values) const;

    // The number of instructions, for tests.
    std::size_t size() const;

    struct Impl;
    explicit NumericProgram(std::unique_ptr<Impl> impl);
    ~NumericProgram();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrope
