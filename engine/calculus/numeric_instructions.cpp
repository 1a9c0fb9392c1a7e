/*
 * Executes one instruction of a numeric program on doubles and reports either a value or one of
 * three kinds of stop. execute reads the point's values and the slots filled by earlier
 * instructions, then dispatches on the op. Calls rebuild Expression arguments from slot doubles or
 * from compile-time expressions and continue only on a Float result. Order checks compare two
 * doubles, or walk two holey texts with compare_texts, reading each hole's digits through
 * float_digits. Every slot an instruction names must be written before that instruction runs.
 */
#include "calculus/numeric_instructions.hpp"

#include <cmath>
#include <variant>

#include "core/expression/eval_numeric.hpp"
#include "core/expression/structural_text.hpp"
#include "functions/evaluate_function.hpp"

namespace zentrope::numeric_program {
namespace {

using Kind = Step::Kind;

Step value(double v) { return {Kind::Value, v}; }
Step stop(Kind kind) { return {kind, 0.0}; }

// A slot operand reads the double that an earlier instruction stored at that index; a constant
// operand ignores slots entirely.
double value_of(const Operand& o, const double* slots) { return o.is_slot ? slots[o.slot] : o.constant; }

// Only a Float continues the program. Any other expression, including a number that is not a
// Float, means the long way would build another shape, so the step stops.
Step float_value(const Expression& e) {
    if (e.is_number() && e.as_number().is_float()) return value(e.as_number().as_float());
    return stop(Kind::LongWay);
}

Step call_value(const Instruction& in, const double* slots) {
    ExprList args;
    args.reserve(in.arguments.size());
    for (const CallArgument& a : in.arguments)
        args.push_back(a.value ? Expression::float_value(value_of(*a.value, slots)) : a.known);
    // The door picks the same entry point the long way uses: Plain and Numeric turn a missing or
    // non-Float value into LongWay.
    if (in.door == CallDoor::Plain) {
        std::optional<Expression> result = evaluate_function(in.name, args);
        return result ? float_value(*result) : stop(Kind::LongWay);
    }
    if (in.door == CallDoor::Numeric) return float_value(eval_numeric_call(in.name, args));
    // evaluate_call yields either an Expression or a failure; a failure ends the run with NoValue,
    // which run reports as NaN.
    EvalResult result = evaluate_call(in.name, std::move(args));
    if (const Expression* e = std::get_if<Expression>(&result)) return float_value(*e);
    return stop(Kind::NoValue);  // a pole, a branch cut, a domain error
}

Step power(const Instruction& in, const double* slots) {
    double base = value_of(in.operands[0], slots);
    double exponent = value_of(in.operands[1], slots);
    // A base fixed when compiling uses its recorded zero flag; a run-time base is zero only at
    // ±0.0. For example, base -0.0 with exponent -2 gives NoValue, while base 1e-300 goes on to
    // pow.
    bool zero = in.base_is_zero ? *in.base_is_zero : base == 0.0;
    if (zero && exponent < 0.0) return stop(Kind::NoValue);  // division by zero
    return value(std::pow(base, exponent));
}

Order compare_doubles(double x, double y) {
    // Neither x < y nor x > y holds for NaN, so NaN would compare as Equivalent; slot values are
    // finite because run stops on any non-finite step.
    return x < y ? Order::Less : x > y ? Order::Greater : Order::Equivalent;
}

// A passed check stores 0.0 in its slot; that value carries no meaning.
Step in_order(Order actual, Order expected) { return actual == expected ? value(0.0) : stop(Kind::OtherOrder); }

}  // namespace

// The digits come from append_float_text, so a hole compares exactly as the written Float would.
std::string float_digits(double value) {
    std::string digits;
    append_float_text(digits, value);
    return digits;
}

Order compare_texts(const HoleyText& a, const HoleyText& b, const DigitsOf& digits) {
    // Walks both texts byte by byte, reading a hole as its digits.
    struct Cursor {
        Cursor(const HoleyText& t, const DigitsOf& d) : text(t), digits(d) {}

        const HoleyText& text;
        const DigitsOf& digits;
        std::size_t piece = 0;
        std::size_t offset = 0;
        std::optional<std::string> hole;  // the digits of the current hole, once read

        // Returns the string under the cursor, reading a hole's digits on first arrival and
        // skipping exhausted or empty pieces. A nullptr means either the end or unknown digits,
        // and at_end tells the two apart.
        const std::string* current() {
            while (piece < text.size()) {
                const TextPiece& p = text[piece];
                if (p.is_hole && !hole) {
                    hole = digits(p.slot);
                    if (!hole) return nullptr;
                }
                const std::string& s = p.is_hole ? *hole : p.text;
                if (offset < s.size()) return &s;
                // Leaving a piece clears the cached digits, so the next hole reads its own slot.
                ++piece, offset = 0, hole.reset();
            }
            return nullptr;
        }
        bool at_end() const { return piece == text.size(); }
        bool at_hole() const { return piece < text.size() && text[piece].is_hole && offset == 0; }
    };
    Cursor x(a, digits), y(b, digits);
    for (;;) {
        // Two holes of one slot hold the same digits.
        if (x.at_hole() && y.at_hole() && a[x.piece].slot == b[y.piece].slot) {
            // Both holes are skipped whole without reading any digits, so holes of one slot
            // compare equal even when their digits are unknown; this applies only when both
            // cursors sit at a hole's start.
            ++x.piece, ++y.piece;
            x.hole.reset(), y.hole.reset();
            continue;
        }
        const std::string* s = x.current();
        const std::string* t = y.current();
        // A cursor that stopped before its end has met a hole whose digits are unknown, so no
        // order can be given.
        if (!s && !x.at_end()) return Order::Unknown;
        if (!t && !y.at_end()) return Order::Unknown;
        // A text that runs out first is a prefix and sorts Less; for example, "ab" against "abc"
        // gives Less.
        if (!s || !t) return !s && !t ? Order::Equivalent : !s ? Order::Less : Order::Greater;
        // Bytes compare as unsigned, so bytes above 127 sort after ASCII.
        unsigned char c = static_cast<unsigned char>((*s)[x.offset]);
        unsigned char d = static_cast<unsigned char>((*t)[y.offset]);
        if (c != d) return c < d ? Order::Less : Order::Greater;
        ++x.offset, ++y.offset;
    }
}

Step execute(const Instruction& in, const double* slots, std::span<const double> values) {
    switch (in.op) {
        // values holds one double per variable, indexed by the recorded variable number.
        case Instruction::Op::Load: return value(values[in.variable]);
        case Instruction::Op::Sum: {
            double floats = 0.0;
            for (const Operand& o : in.operands) floats += value_of(o, slots);
            // exact is the folded number part, added last. For example, operands 0.5 and -1.5 with
            // exact 1 give floats -1.0 and total 0.0, a vanishing sum, so the step stops.
            double total = floats + in.exact;
            if (total == 0.0) return stop(Kind::LongWay);  // the sum's number vanishes
            return value(total);
        }
        case Instruction::Op::Product: {
            double floats = 1.0;
            for (const Operand& o : in.operands) floats *= value_of(o, slots);
            if (floats == 0.0) return stop(Kind::LongWay);  // the product is 0
            // For example, floats 0.5 with exact 2 give coefficient 1.0, which the simplifier
            // would drop, so the step goes the long way.
            double coefficient = floats * in.exact;
            if (coefficient == 1.0) return stop(Kind::LongWay);  // the coefficient is dropped
            return value(coefficient);
        }
        case Instruction::Op::Times: return value(value_of(in.operands[0], slots) * value_of(in.operands[1], slots));
        case Instruction::Op::Power: return power(in, slots);
        case Instruction::Op::Call: return call_value(in, slots);
        case Instruction::Op::Guard:
            // Operands are read in pairs. Any unequal pair means the parts stay distinct, and the
            // guard passes with 0.0; when every pair is equal, or there are none, it stops.
            for (std::size_t i = 0; i + 1 < in.operands.size(); i += 2)
                if (value_of(in.operands[i], slots) != value_of(in.operands[i + 1], slots)) return value(0.0);
            return stop(Kind::LongWay);
        case Instruction::Op::NumberOrder:
            return in_order(compare_doubles(value_of(in.operands[0], slots), value_of(in.operands[1], slots)),
                            in.expected);
        case Instruction::Op::TextOrder: {
            // Run-time slots always have digits, so each hole reads as the text of its double.
            DigitsOf digits = [&](std::size_t slot) -> std::optional<std::string> { return float_digits(slots[slot]); };
            return in_order(compare_texts(in.texts[0], in.texts[1], digits), in.expected);
        }
    }
    // Reached only for an op outside the cases above, which falls back to the long way.
    return stop(Kind::LongWay);
}

}  // namespace zentrope::numeric_program
