#include "calculus/numeric_program.hpp"

namespace zentrope {

struct NumericProgram::Impl {};

NumericProgram::NumericProgram(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NumericProgram::~NumericProgram() = default;

std::unique_ptr<const NumericProgram> NumericProgram::compile(const Expression&, std::span<const std::string>) {
    return nullptr;
}

std::optional<double> NumericProgram::run(std::span<const double>) const { return std::nullopt; }

}  // namespace zentrope
