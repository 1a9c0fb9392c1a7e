#pragma once
// The instructions of a numeric program (calculus/numeric_program.hpp).
//
// Each instruction computes one double from the point's values and from the
// doubles of earlier instructions (its slots), exactly as the simplifier or
// the evaluator computes that number, or gives up on the point: wherever
// the number would make the simplifier build another shape (a sum that
// vanishes, a coefficient that is exactly one, a call without a Float value,
// two parts that coincide, a NaN or an infinity), the program stops and the
// point is evaluated the long way.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope::numeric_program {

// A double operand: the result of an earlier instruction, or a constant.
struct Operand {
    bool is_slot = false;
    std::size_t slot = 0;
    double constant = 0.0;

    static Operand of_slot(std::size_t index) { return {true, index, 0.0}; }
    static Operand of_constant(double value) { return {false, 0, value}; }
};

// An argument of a call: a double (passed as a Float) or an expression known
// when compiling (an Integer order, a constant).
struct CallArgument {
    std::optional<Operand> value;
    Expression known = Expression::integer(0);
};

// Which of the engine's three ways of looking at a call the point takes.
enum class CallDoor {
    Simplified,  // simplify_function: what the simplifier's second look does
    Evaluated,   // evaluate_call: evaluation in the real domain, with its checks
    Numeric,     // evaluate_function: numeric evaluation, no checks
};

struct Instruction {
    enum class Op {
        Load,     // the value of variable `variable`
        Sum,      // ((0.0 + o1) + o2 ...) + exact; stops at a total of 0
        Product,  // ((1.0 * o1) * o2 ...) * exact; stops at a product of 0 or a coefficient of 1
        Times,    // o1 * o2: two floats multiplied outright
        Power,    // pow(o1, o2); stops at a base within 1e-10 of 0 under a negative exponent
        Call,     // name(arguments) through `door`; stops unless the value is a Float
        Guard,    // stops when o1 == o2, o3 == o4, ... all hold: parts that would coincide
    };
    explicit Instruction(Op op) : op(op) {}

    Op op;
    std::size_t variable = 0;
    std::vector<Operand> operands;
    double exact = 0.0;
    std::string name;
    std::vector<CallArgument> arguments;
    CallDoor door = CallDoor::Numeric;
};

// The double of `instruction` at the point, or nothing to stop.  A Guard
// that passes gives 0.0.
std::optional<double> execute(const Instruction& instruction, const double* slots, std::span<const double> values);

}  // namespace zentrope::numeric_program
