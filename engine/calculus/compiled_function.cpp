#include "calculus/compiled_function.hpp"

#include "calculus/numeric_program.hpp"
#include "core/expression/point_evaluation.hpp"

namespace zentrope {

namespace {

// At most this many programs, one per set of operand orders.  Compiling at a
// point costs about as much as a few dozen evaluations the long way, and it
// fails at points the program cannot reach (where the expression has no
// value, say), so compilations are rationed: a few at once, then one more
// per so many points evaluated.
constexpr std::size_t kMaxPrograms = 8;
constexpr std::size_t kFirstCompilations = 4;
constexpr std::size_t kPointsPerCompilation = 32;

}  // namespace

CompiledFunction::CompiledFunction(Expression e, std::vector<std::string> names)
    : expression_(std::move(e)), names_(std::move(names)) {
    if (!mentions_any(expression_, names_)) {
        // Substitution leaves the tree as it is, whatever the values.
        std::vector<double> any_point(names_.size(), 0.0);
        constant_ = reference(any_point);
        return;
    }
    NumericProgram::Compilation compiled = NumericProgram::compile(expression_, names_);
    if (compiled.program) programs_.push_back(std::move(compiled.program));
    orders_vary_ = compiled.needs_point;
}

CompiledFunction::~CompiledFunction() = default;
CompiledFunction::CompiledFunction(CompiledFunction&&) noexcept = default;
CompiledFunction& CompiledFunction::operator=(CompiledFunction&&) noexcept = default;

double CompiledFunction::operator()(std::span<const double> values) const {
    if (constant_) return *constant_;
    if (std::optional<double> value = from_programs(values)) return *value;
    return reference(values);
}

std::optional<double> CompiledFunction::from_programs(std::span<const double> values) const {
    using Kind = NumericProgram::Result::Kind;
    bool special_point = false;
    // The program that answered last is tried first: neighbouring points
    // mostly share their orders.
    for (std::size_t k = 0; k < programs_.size(); ++k) {
        std::size_t i = (last_used_ + k) % programs_.size();
        NumericProgram::Result result = programs_[i]->run(values);
        if (result.kind == Kind::Value) {
            last_used_ = i;
            return result.value;
        }
        special_point = special_point || result.kind == Kind::LongWay;
    }
    if (special_point || !orders_vary_ || programs_.size() == kMaxPrograms) return std::nullopt;
    ++points_without_program_;
    if (compilations_ >= kFirstCompilations + points_without_program_ / kPointsPerCompilation) return std::nullopt;
    ++compilations_;
    NumericProgram::Compilation compiled = NumericProgram::compile(expression_, names_, values);
    if (!compiled.program) {
        orders_vary_ = compiled.needs_point;  // else no point will do
        return std::nullopt;
    }
    programs_.push_back(std::move(compiled.program));
    last_used_ = programs_.size() - 1;
    NumericProgram::Result result = programs_.back()->run(values);
    if (result.kind == Kind::Value) return result.value;
    return std::nullopt;
}

CompiledFunction::Mode CompiledFunction::mode() const {
    if (constant_) return Mode::Constant;
    return programs_.empty() && !orders_vary_ ? Mode::Reference : Mode::Program;
}

double CompiledFunction::reference(std::span<const double> values) const {
    ++long_way_points_;
    return evaluate_at_values(expression_, names_, values);
}

}  // namespace zentrope
