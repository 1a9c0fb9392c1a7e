#include "calculus/compiled_function.hpp"

#include "calculus/numeric_program.hpp"
#include "calculus/point_evaluation.hpp"

namespace zentrope {

CompiledFunction::CompiledFunction(Expression e, std::vector<std::string> names)
    : expression_(std::move(e)), names_(std::move(names)) {
    if (!mentions_any(expression_, names_)) {
        // Substitution leaves the tree as it is, whatever the values.
        std::vector<double> any_point(names_.size(), 0.0);
        constant_ = reference(any_point);
        return;
    }
    program_ = NumericProgram::compile(expression_, names_);
}

CompiledFunction::~CompiledFunction() = default;
CompiledFunction::CompiledFunction(CompiledFunction&&) noexcept = default;
CompiledFunction& CompiledFunction::operator=(CompiledFunction&&) noexcept = default;

double CompiledFunction::operator()(std::span<const double> values) const {
    if (constant_) return *constant_;
    if (program_)
        if (std::optional<double> value = program_->run(values)) return *value;
    return reference(values);
}

CompiledFunction::Mode CompiledFunction::mode() const {
    if (constant_) return Mode::Constant;
    return program_ ? Mode::Program : Mode::Reference;
}

double CompiledFunction::reference(std::span<const double> values) const {
    return evaluate_at_values(expression_, names_, values);
}

}  // namespace zentrope
