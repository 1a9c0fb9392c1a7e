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
// without a Float value) and through the order it sorts operands in.  The
// program is that arithmetic recorded once, with the same operations in the
// same order (calculus/value_passes.hpp), replayed on doubles; at a special
// point it gives up and the caller evaluates that point the long way.
//
// Where an operand order depends on the values, a program is built for the
// orders at one given point and checks them at every point it runs at; a
// point with other orders needs another program.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "core/expression/expression.hpp"

namespace zentrope {

class NumericProgram {
public:
    struct Compilation {
        // nullptr when the expression's value cannot be replayed here.
        std::unique_ptr<const NumericProgram> program;
        // No program, but one taking the operand orders at another point
        // could be compiled.
        bool needs_point = false;
    };

    // The program of `e` for the variables `names`, with the operand orders
    // that depend on values taken at `point` (empty: none may).  It is checked
    // against the long way at a few points and at `point`, and dropped on any
    // difference.  An expression too deep to follow gives no program.
    static Compilation compile(const Expression& e, std::span<const std::string> names,
                               std::span<const double> point = {});

    struct Result {
        enum class Kind {
            Value,       // the value (NaN where evaluation fails)
            LongWay,     // a special point: evaluate it the long way
            OtherOrder,  // the operands sort otherwise here: another program is needed
        };
        Kind kind;
        double value = 0.0;
    };

    // `values` holds one value per name.
    Result run(std::span<const double> values) const;

    // The number of instructions, for tests.
    std::size_t size() const;

    struct Impl;
    explicit NumericProgram(std::unique_ptr<Impl> impl);
    ~NumericProgram();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrope
