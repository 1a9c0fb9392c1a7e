#include "calculus/numeric_instructions.hpp"

#include <cmath>
#include <variant>

#include "core/expression/eval_numeric.hpp"
#include "functions/evaluate_function.hpp"
#include "simplify/function_simplification.hpp"

namespace zentrope::numeric_program {
namespace {

// Number::is_zero's tolerance, which the evaluators' division-by-zero test uses.
constexpr double kZeroTolerance = kNumericTolerance;

double value_of(const Operand& o, const double* slots) { return o.is_slot ? slots[o.slot] : o.constant; }

std::optional<double> float_value(const Expression& e) {
    if (e.is_number() && e.as_number().is_float()) return e.as_number().as_float();
    return std::nullopt;
}

std::optional<double> call_value(const Instruction& in, const double* slots) {
    ExprList args;
    args.reserve(in.arguments.size());
    for (const CallArgument& a : in.arguments)
        args.push_back(a.value ? Expression::float_value(value_of(*a.value, slots)) : a.known);
    switch (in.door) {
        case CallDoor::Simplified: return float_value(simplify_function(in.name, args));
        case CallDoor::Evaluated: {
            EvalResult value = evaluate_call(in.name, std::move(args));
            if (const Expression* e = std::get_if<Expression>(&value)) return float_value(*e);
            return std::nullopt;
        }
        case CallDoor::Numeric: {
            std::optional<Expression> value = evaluate_function(in.name, args);
            return value ? float_value(*value) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> execute(const Instruction& in, const double* slots, std::span<const double> values) {
    switch (in.op) {
        case Instruction::Op::Load: return values[in.variable];
        case Instruction::Op::Sum: {
            double floats = 0.0;
            for (const Operand& o : in.operands) floats += value_of(o, slots);
            double total = floats + in.exact;
            if (total == 0.0) return std::nullopt;  // the sum's number vanishes
            return total;
        }
        case Instruction::Op::Product: {
            double floats = 1.0;
            for (const Operand& o : in.operands) floats *= value_of(o, slots);
            if (floats == 0.0) return std::nullopt;  // the product is 0
            double coefficient = floats * in.exact;
            if (coefficient == 1.0) return std::nullopt;  // the coefficient is dropped
            return coefficient;
        }
        case Instruction::Op::Times: return value_of(in.operands[0], slots) * value_of(in.operands[1], slots);
        case Instruction::Op::Power: {
            double base = value_of(in.operands[0], slots);
            double exponent = value_of(in.operands[1], slots);
            if (std::fabs(base) < kZeroTolerance && exponent < 0.0) return std::nullopt;  // division by zero
            return std::pow(base, exponent);
        }
        case Instruction::Op::Call: return call_value(in, slots);
        case Instruction::Op::Guard:
            for (std::size_t i = 0; i + 1 < in.operands.size(); i += 2)
                if (value_of(in.operands[i], slots) != value_of(in.operands[i + 1], slots)) return 0.0;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace zentrope::numeric_program
