#include "calculus/numeric_program.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "calculus/numeric_instructions.hpp"
#include "calculus/point_evaluation.hpp"
#include "calculus/value_passes.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {

using numeric_program::Instruction;
using numeric_program::Operand;

struct NumericProgram::Impl {
    std::vector<Instruction> instructions;
    std::size_t output = 0;
};

namespace {

// The value passes of evaluate_at_values on shapes: the instructions and
// the slot of the result, or nothing.
std::optional<NumericProgram::Impl> recorded(const Expression& e, std::span<const std::string> names) {
    using namespace numeric_program;
    if (e.is_noncommutative()) return std::nullopt;
    ProgramBuilder builder;
    ValuePasses passes(names, builder);
    ShapeRef value = passes.substituted(e);
    if (value) value = passes.evaluated(value);
    // Evaluation leaves constants as they are; numeric evaluation gives them
    // their values.  A known number is a value that needs no program.
    if (value && is_dynamic(*value) && value->kind != Shape::Kind::Runtime) value = passes.numeric(value);
    if (!value || value->kind != Shape::Kind::Runtime) return std::nullopt;
    return NumericProgram::Impl{builder.take(), value->slot};
}

// Drops the instructions neither the result nor a guard needs, renumbering
// the slots.  (The simplifier computes some parts more than once.)
void drop_unused(NumericProgram::Impl& program) {
    std::vector<Instruction>& code = program.instructions;
    std::vector<bool> used(code.size(), false);
    used[program.output] = true;
    for (std::size_t i = code.size(); i-- > 0;) {
        if (code[i].op == Instruction::Op::Guard) used[i] = true;
        if (!used[i]) continue;
        for (const Operand& o : code[i].operands)
            if (o.is_slot) used[o.slot] = true;
        for (const auto& a : code[i].arguments)
            if (a.value && a.value->is_slot) used[a.value->slot] = true;
    }
    std::vector<std::size_t> renumbered(code.size());
    std::vector<Instruction> kept;
    auto renumber = [&](Operand& o) {
        if (o.is_slot) o.slot = renumbered[o.slot];
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (!used[i]) continue;
        renumbered[i] = kept.size();
        Instruction in = std::move(code[i]);
        for (Operand& o : in.operands) renumber(o);
        for (auto& a : in.arguments)
            if (a.value) renumber(*a.value);
        kept.push_back(std::move(in));
    }
    program.output = renumbered[program.output];
    code = std::move(kept);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

NumericProgram::NumericProgram(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NumericProgram::~NumericProgram() = default;

std::size_t NumericProgram::size() const { return impl_->instructions.size(); }

std::optional<double> NumericProgram::run(std::span<const double> values) const {
    for (double v : values)
        if (!std::isfinite(v)) return std::nullopt;
    const std::vector<Instruction>& code = impl_->instructions;
    // Small programs keep their slots on the stack.
    constexpr std::size_t kInline = 32;
    std::array<double, kInline> inline_slots;
    std::vector<double> heap_slots(code.size() > kInline ? code.size() : 0);
    double* slots = code.size() > kInline ? heap_slots.data() : inline_slots.data();
    for (std::size_t i = 0; i < code.size(); ++i) {
        std::optional<double> value = numeric_program::execute(code[i], slots, values);
        if (!value || !std::isfinite(*value)) return std::nullopt;
        slots[i] = *value;
    }
    return slots[impl_->output];
}

std::unique_ptr<const NumericProgram> NumericProgram::compile(const Expression& e, std::span<const std::string> names) {
    try {
        std::optional<Impl> recording = recorded(e, names);
        if (!recording) return nullptr;
        drop_unused(*recording);
        auto program = std::make_unique<NumericProgram>(std::make_unique<Impl>(std::move(*recording)));
        // Checked against the long way at a few points of both signs.
        constexpr std::array<double, 6> kProbes = {0.7390851332151607, 1.3247179572447458, -0.5772156649015329,
                                                   2.5029078750958928, 0.1234567890123, -3.359885666243178};
        std::vector<double> point(names.size());
        for (std::size_t p = 0; p < kProbes.size(); ++p) {
            for (std::size_t i = 0; i < point.size(); ++i) point[i] = kProbes[(p + i) % kProbes.size()];
            std::optional<double> fast = program->run(point);
            if (fast && !same_bits(*fast, evaluate_at_values(e, names, point))) return nullptr;
        }
        return program;
    } catch (const DepthLimitExceeded&) {
        return nullptr;  // the long way meets the depth limit on its own
    }
}

}  // namespace zentrope
