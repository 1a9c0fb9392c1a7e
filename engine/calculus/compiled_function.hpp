#pragma once
// An expression made ready to be sampled at many points: the integrand of
// numerical integration and the right-hand side of the ODE steppers.
//
// Its value at a point is exactly what evaluate_at_values gives (substitute
// the Float values, evaluate in the real domain, NaN on any failure), bit
// for bit.  It is computed without rebuilding the tree wherever that can be
// done with the same operations in the same order:
// - an expression in which no variable occurs has one value, computed once;
// - otherwise the expression is compiled into a straight-line numeric
//   program (calculus/numeric_program.hpp) that replays the arithmetic that
//   substitution and evaluation perform; a point at which that arithmetic
//   would take another turn (a sum that vanishes, a coefficient of exactly
//   one, a call without a Float value, a NaN or an infinity) is handed to
//   evaluate_at_values instead;
// - where the simplifier's operand orders depend on the values, a program is
//   compiled for the orders of the first point that needs them, and another
//   for each new set of orders met, up to a few (compiling is rationed by
//   the number of points evaluated);
// - an expression the program cannot replay takes evaluate_at_values at
//   every point.
//
// Programs are added while points are evaluated, so one CompiledFunction is
// not for use by several threads at once.

#include <cstddef>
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
    // How many points were evaluated the long way so far.
    std::size_t long_way_points() const { return long_way_points_; }

private:
    double reference(std::span<const double> values) const;
    // The value from a program for this point's operand orders, compiling
    // one when none has them; nothing for the long way.
    std::optional<double> from_programs(std::span<const double> values) const;

    Expression expression_;
    std::vector<std::string> names_;
    std::optional<double> constant_;
    mutable std::vector<std::unique_ptr<const NumericProgram>> programs_;
    mutable std::size_t last_used_ = 0;
    // Whether programs are compiled at points whose operand orders no
    // program has yet; how many were, and at how many such points.
    mutable bool orders_vary_ = false;
    mutable std::size_t compilations_ = 0;
    mutable std::size_t points_without_program_ = 0;
    mutable std::size_t long_way_points_ = 0;
};

}  // namespace zentrope
