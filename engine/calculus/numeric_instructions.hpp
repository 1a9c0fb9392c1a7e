#pragma once
// The instructions of a numeric program (calculus/numeric_program.hpp).
//
// Each instruction computes one double from the point's values and from the
// doubles of earlier instructions (its slots), exactly as the simplifier or
// the evaluator computes that number, or stops.  It stops for the long way
// wherever the number would make the simplifier build another shape (a sum
// that vanishes, a coefficient that is exactly one, a call without a Float
// value, two parts that coincide, a NaN or an infinity); it stops for
// another program where the operands of a sum or product would be sorted
// otherwise than the program assumes; and it ends with no value where
// evaluation fails (a pole, a division by zero), which fails the whole
// evaluation.

#include <cstddef>
#include <functional>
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

// How the engine looks at a call of numbers.  The simplifier's second look
// (simplify_function) takes the function library's value as it is (on
// simplified number arguments it only refuses a value that is again a call,
// which is no Float either); numeric evaluation also evaluates a closed form
// the library gives; evaluation in the real domain checks the first
// argument first.
enum class CallDoor {
    Plain,      // evaluate_function
    Numeric,    // eval_numeric_call
    Evaluated,  // evaluate_call: with the real-domain checks
};

// canonical_order's answer, or Unknown where it depends on values not known.
enum class Order { Less, Equivalent, Greater, Unknown };

// A structural text with a hole where the digits of a run-time Float stand.
struct TextPiece {
    std::string text;
    bool is_hole = false;
    std::size_t slot = 0;
};
using HoleyText = std::vector<TextPiece>;

// The digits of the Float in a slot, as its structural text writes them;
// nothing when they are not known.
using DigitsOf = std::function<std::optional<std::string>(std::size_t slot)>;

// Byte order of two holey texts.  Holes of one slot are equal; holes of
// different slots are read through `digits`.
Order compare_texts(const HoleyText& a, const HoleyText& b, const DigitsOf& digits);

// The digits of a Float in its structural text "Number(Float(...))".
std::string float_digits(double value);

struct Instruction {
    enum class Op {
        Load,         // the value of variable `variable`
        Sum,          // ((0.0 + o1) + o2 ...) + exact; stops at a total of 0
        Product,      // ((1.0 * o1) * o2 ...) * exact; stops at a product of 0 or a coefficient of 1
        Times,        // o1 * o2: two floats multiplied outright
        Power,        // pow(o1, o2); no value for a zero base under a negative exponent
        Call,         // name(arguments) through `door`; stops unless the value is a Float
        Guard,        // stops when o1 == o2, o3 == o4, ... all hold: parts that would coincide
        NumberOrder,  // stops for another program unless o1 and o2 compare as `expected`
        TextOrder,    // stops for another program unless `texts` compare as `expected`
    };

    explicit Instruction(Op op) : op(op) {}

    Op op;
    std::size_t variable = 0;
    std::vector<Operand> operands;
    double exact = 0.0;
    std::string name;
    std::vector<CallArgument> arguments;
    CallDoor door = CallDoor::Plain;
    // Power: whether a base known when compiling is exactly zero; a run-time
    // base is zero when it is ±0.0 (no tolerance, as in the evaluators).
    std::optional<bool> base_is_zero;
    Order expected = Order::Equivalent;
    std::vector<HoleyText> texts;
};

// What one instruction gives.
struct Step {
    enum class Kind { Value, LongWay, OtherOrder, NoValue };
    Kind kind;
    double value = 0.0;
};

Step execute(const Instruction& instruction, const double* slots, std::span<const double> values);

}  // namespace zentrope::numeric_program
