/*
 * Compiles an expression into a NumericProgram and runs it. compile records the value passes
 * (substitution, evaluation, then numeric evaluation for constants) through a ProgramBuilder. It
 * keeps the program only when the result is a run-time shape, prunes instructions that neither the
 * result nor a check uses, and compares the program against evaluate_at_values at six probe points
 * and the given point before returning it. run executes the instructions in order into a slot
 * array and turns each stop into a Result. Slots are indexed by instruction position, so operands
 * refer to earlier instructions.
 */
#include "calculus/numeric_program.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "calculus/numeric_instructions.hpp"
#include "core/expression/point_evaluation.hpp"
#include "calculus/value_passes.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {

using numeric_program::Instruction;
using numeric_program::Operand;

struct NumericProgram::Impl {
    std::vector<Instruction> instructions;
    // Index of the instruction whose slot holds the final value.
    std::size_t output = 0;
};

namespace {

// The value passes of evaluate_at_values on shapes: the instructions and
// the slot of the result, or nothing.
struct Recording {
    std::optional<NumericProgram::Impl> program;
    // Copied from the builder when no program results; compile passes it on so the caller can
    // retry with a point.
    bool needs_point = false;
};

Recording recorded(const Expression& e, std::span<const std::string> names, std::span<const double> point) {
    using namespace numeric_program;
    // A noncommutative expression gives the empty Recording: no program, and needs_point false.
    if (e.is_noncommutative()) return {};
    ProgramBuilder builder(point);
    ValuePasses passes(names, builder);
    ShapeRef value = passes.substituted(e);
    // Each pass may return null, which ends the chain with no program.
    if (value) value = passes.evaluated(value);
    // Evaluation leaves constants as they are; numeric evaluation gives them
    // their values.  A known number is a value that needs no program.
    if (value && is_dynamic(*value) && value->kind != Shape::Kind::Runtime) value = passes.numeric(value);
    // A result that is not a Runtime shape has no slot to read, so no program is kept.
    if (!value || value->kind != Shape::Kind::Runtime) return {std::nullopt, builder.needs_point()};
    return {NumericProgram::Impl{builder.take(), value->slot}, false};
}

// Guards and order checks: they give no value, only conditions.
bool is_check(const Instruction& in) {
    using Op = Instruction::Op;
    return in.op == Op::Guard || in.op == Op::NumberOrder || in.op == Op::TextOrder;
}

// Drops the instructions neither the result nor a check needs, renumbering
// the slots.  (The simplifier computes some parts more than once.)
void drop_unused(NumericProgram::Impl& program) {
    std::vector<Instruction>& code = program.instructions;
    std::vector<bool> used(code.size(), false);
    // The output is marked first. The backward walk then reaches everything the kept instructions
    // read, since an instruction only reads earlier slots.
    used[program.output] = true;
    for (std::size_t i = code.size(); i-- > 0;) {
        // Checks are kept even when nothing reads them, because their stops must still happen at
        // run time.
        if (is_check(code[i])) used[i] = true;
        if (!used[i]) continue;
        for (const Operand& o : code[i].operands)
            if (o.is_slot) used[o.slot] = true;
        for (const auto& a : code[i].arguments)
            if (a.value && a.value->is_slot) used[a.value->slot] = true;
        for (const auto& text : code[i].texts)
            for (const auto& piece : text)
                if (piece.is_hole) used[piece.slot] = true;
    }
    // Maps old indices to new ones; only the entries of kept instructions are set, and every
    // reference points to a kept instruction.
    std::vector<std::size_t> renumbered(code.size());
    std::vector<Instruction> kept;
    auto renumber = [&](Operand& o) {
        if (o.is_slot) o.slot = renumbered[o.slot];
    };
    // Forward order renumbers each referenced slot before any instruction that reads it; for
    // example, keeping 0, 2 and 3 maps them to 0, 1 and 2.
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (!used[i]) continue;
        renumbered[i] = kept.size();
        Instruction in = std::move(code[i]);
        for (Operand& o : in.operands) renumber(o);
        for (auto& a : in.arguments)
            if (a.value) renumber(*a.value);
        for (auto& text : in.texts)
            for (auto& piece : text)
                if (piece.is_hole) piece.slot = renumbered[piece.slot];
        kept.push_back(std::move(in));
    }
    program.output = renumbered[program.output];
    code = std::move(kept);
}

// Bit patterns are compared so that 0.0 and -0.0 differ. Any two NaNs count as equal because NaN
// never equals itself, and NaN is how a failed evaluation shows on both sides.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Whether the program answers as the long way wherever it answers among the
// probe points and `point`.
bool agrees_with_long_way(const NumericProgram& program, const Expression& e, std::span<const std::string> names,
                          std::span<const double> point) {
    constexpr std::array<double, 6> kProbes = {0.7390851332151607, 1.3247179572447458, -0.5772156649015329,
                                               2.5029078750958928, 0.1234567890123, -3.359885666243178};
    std::vector<std::vector<double>> points;
    for (std::size_t p = 0; p < kProbes.size(); ++p) {
        std::vector<double>& probe = points.emplace_back(names.size());
        // Each probe point takes the constants in rotation, starting at its own index: with two
        // names, probe 0 is (k0, k1) and probe 5 is (k5, k0).
        for (std::size_t i = 0; i < probe.size(); ++i) probe[i] = kProbes[(p + i) % kProbes.size()];
    }
    if (!point.empty()) points.emplace_back(point.begin(), point.end());
    for (const std::vector<double>& at : points) {
        NumericProgram::Result fast = program.run(at);
        // Only points where the program gives a value are compared; at a stop the caller falls
        // back to the long way anyway.
        if (fast.kind == NumericProgram::Result::Kind::Value && !same_bits(fast.value, evaluate_at_values(e, names, at)))
            return false;
    }
    return true;
}

}  // namespace

NumericProgram::NumericProgram(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NumericProgram::~NumericProgram() = default;

std::size_t NumericProgram::size() const { return impl_->instructions.size(); }

NumericProgram::Result NumericProgram::run(std::span<const double> values) const {
    using Step = numeric_program::Step;
    // Any non-finite input goes the long way before a single instruction runs.
    for (double v : values)
        if (!std::isfinite(v)) return {Result::Kind::LongWay};
    const std::vector<Instruction>& code = impl_->instructions;
    // Small programs keep their slots on the stack.
    constexpr std::size_t kInline = 32;
    // The slots need no initial values, because each instruction writes its own slot before any
    // later one reads it.
    std::array<double, kInline> inline_slots;
    std::vector<double> heap_slots(code.size() > kInline ? code.size() : 0);
    double* slots = code.size() > kInline ? heap_slots.data() : inline_slots.data();
    for (std::size_t i = 0; i < code.size(); ++i) {
        Step step = numeric_program::execute(code[i], slots, values);
        switch (step.kind) {
            case Step::Kind::Value: break;
            case Step::Kind::LongWay: return {Result::Kind::LongWay};
            case Step::Kind::OtherOrder: return {Result::Kind::OtherOrder};
            // A failed evaluation counts as a value, NaN, so the caller reports the failure at
            // this point rather than retrying the long way.
            case Step::Kind::NoValue: return {Result::Kind::Value, std::numeric_limits<double>::quiet_NaN()};
        }
        // A NaN or infinity from any step, such as pow overflowing, sends the run the long way.
        if (!std::isfinite(step.value)) return {Result::Kind::LongWay};
        slots[i] = step.value;
    }
    return {Result::Kind::Value, slots[impl_->output]};
}

NumericProgram::Compilation NumericProgram::compile(const Expression& e, std::span<const std::string> names,
                                                    std::span<const double> point) {
    try {
        Recording recording = recorded(e, names, point);
        // A failed recording passes needs_point on, so the caller can compile again with a point.
        if (!recording.program) return {nullptr, recording.needs_point};
        drop_unused(*recording.program);
        auto program = std::make_unique<NumericProgram>(std::make_unique<Impl>(std::move(*recording.program)));
        // Any disagreement discards the program and returns the default Compilation: a null
        // program with needs_point false.
        if (!agrees_with_long_way(*program, e, names, point)) return {};
        return {std::move(program)};
    } catch (const DepthLimitExceeded&) {
        return {};  // the long way meets the depth limit on its own
    }
}

}  // namespace zentrope
