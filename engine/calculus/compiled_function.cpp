#include "calculus/compiled_function.hpp"

#include <array>

#include "calculus/numeric_program.hpp"
#include "calculus/point_evaluation.hpp"
#include "core/expression/symbol_queries.hpp"

namespace zentrope {
namespace {

// Whether substitution can change `e`: a symbol of one of the names occurs,
// of any symbol type (substitution matches by name alone).
bool mentions_any(const Expression& e, const std::vector<std::string>& names) {
    constexpr std::array kTypes = {SymbolType::Scalar, SymbolType::Matrix, SymbolType::Operator,
                                   SymbolType::Quaternion};
    for (const std::string& name : names)
        for (SymbolType type : kTypes)
            if (contains_symbol(e, Symbol::typed(name, type))) return true;
    return false;
}

}  // namespace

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
