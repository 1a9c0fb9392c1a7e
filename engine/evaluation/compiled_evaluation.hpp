#pragma once
// An expression made ready to be sampled at many points: the integrand of
// numerical integration and the right-hand side of the ODE steppers.
//
// Its value at a point is the value evaluate_at_values gives there
// (evaluation/point_evaluation.hpp: substitute the Float values,
// evaluate in the real domain, NaN on any failure), computed without
// building trees:
// - an expression in which no variable occurs has one value, computed once;
// - otherwise the expression is compiled once into a straight-line program
//   over doubles: parts without variables folded to their values, common
//   parts computed once, sums, products and powers in double arithmetic,
//   and calls through the function library's real kernels and real-domain
//   tests (functions/real_kernels.hpp);
// - a point where the program cannot be sure to decide as the reference
//   does (an infinity or a NaN on the way, an argument at the edge of a real
//   domain, a failure that the reference might step around) is evaluated by
//   evaluate_at_values, and so is every point of an expression the program
//   does not cover (other symbols, noncommutative or non-arithmetic parts).
//
// The values agree with evaluate_at_values to rounding.  The reference
// folds floats in an order it picks by value, so the two differ by a few
// units in the last place of the quantities a value is computed from, which
// under cancellation can be much larger than the value itself.  Where the
// reference fails, the value is NaN.
//
// The program keeps its registers between points (a part whose variables
// kept their values keeps its value), so a call writes to the object: the
// call operators are not const, and one CompiledFunction is not for use by
// several threads at once.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

class CompiledFunction {
public:
    // `names[i]` is the variable the i-th value goes to; a repeated name
    // takes the later value, as in evaluate_at_values.
    CompiledFunction(Expression e, std::vector<std::string> names);
    ~CompiledFunction();
    CompiledFunction(CompiledFunction&&) noexcept;
    CompiledFunction& operator=(CompiledFunction&&) noexcept;

    // `values` holds one value per name.
    double operator()(std::span<const double> values);
    // The same for one name (an integrand) or two (a right-hand side
    // f(x, y)): the calls of the rules and steppers, run without gathering
    // the values into memory.
    double operator()(double x);
    double operator()(double x, double y);

    // How points are computed, and how many took evaluate_at_values so far:
    // for tests and benchmarks.
    enum class Mode { Constant, Program, Reference };
    Mode mode() const;
    std::size_t reference_points() const { return reference_points_; }

    struct Program;

private:
    // The general run for values passed one by one, out of line, so that
    // operator()(x, y) keeps its common case (a right-hand side whose last
    // op alone reads y) small.
    template <std::size_t N>
    [[gnu::noinline]] double at_point(std::array<double, N> values);
    // The value of a run of the program: NaN where it failed, the
    // reference's where it could not decide.
    template <typename Outcome>
    double value_of(const Outcome& outcome, std::span<const double> values);
    double reference(std::span<const double> values);

    Expression expression_;
    std::vector<std::string> names_;
    std::optional<double> constant_;
    std::unique_ptr<Program> program_;
    // The program's k-th input is the k-th value (no name repeated).
    bool values_in_order_ = false;
    // The program has two variables, and only its last op reads y.
    bool last_op_on_y_ = false;
    std::size_t reference_points_ = 0;
};

}  // namespace zentrope
