#pragma once
// An expression made ready to be sampled at many points: the integrand of
// numerical integration and the right-hand side of the ODE steppers.
//
// Its value at a point is exactly what evaluate_at_values gives (substitute
// the Float values, evaluate in the real domain, NaN on any failure), bit
// for bit.  It is computed without rebuilding the tree wherever that can be
// done with the same operations in the same order:
// - an expression in which no variable occurs has one value, computed once;
// - otherwise the expression is compiled once into a straight-line numeric
//   program (calculus/numeric_program.hpp) that replays the arithmetic that
//   substitution and evaluation perform; a point at which that arithmetic
//   would take another turn (a value within the simplifier's tolerance of 0
//   or 1, a function without a plain float value, a NaN or infinity) is
//   handed to evaluate_at_values instead;
// - an expression the program cannot replay takes evaluate_at_values at
//   every point.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

class NumericProgram;

class CompiledFunction {
public:
    // `names[i]` is the variable the i-th value goes to; a repeated name
    // takes the later value, as in evaluate_at_values.
    CompiledFunction(Expression e, std::vector<std::string> names);
    ~CompiledFunction();
    CompiledFunction(CompiledFunction&&) noexcept;
    CompiledFunction& operator=(CompiledFunction&&) noexcept;

    // `values` holds one value per name.
    double operator()(std::span<const double> values) const;
    double operator()(double x) const { return (*this)(std::span(&x, 1)); }
    double operator()(double x, double y) const {
        const double values[2] = {x, y};
        return (*this)(std::span(values));
    }

    // How points are computed, for tests and benchmarks.
    enum class Mode { Constant, Program, Reference };
    Mode mode() const;

private:
    double reference(std::span<const double> values) const;

    Expression expression_;
    std::vector<std::string> names_;
    std::optional<double> constant_;
    std::unique_ptr<const NumericProgram> program_;
};

}  // namespace zentrope
