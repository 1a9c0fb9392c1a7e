/*
 * Builds truncated separation-of-variables series for the heat, wave and Laplace equations and
 * wraps them as the registry's solvers. Each series function first requires exactly two variables.
 * It then fills its record's eigenvalues and coefficient symbols before building the solution, so
 * a term count of zero returns a record with solution 0 and empty lists. Each loop polls for a
 * stop request once per mode. The solver classes pass max_terms_, plus a diffusivity or speed of
 * 1, and as_solution turns the record into the PdeSolution variant or passes the error through.
 */
#include "calculus/pde/separation_of_variables.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/expression/notation.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {
namespace {

using notation::call;
using notation::integer;

// The InvalidForm error unless there are exactly two variables.
std::optional<PdeError> unless_two_variables(const std::vector<Symbol>& variables, const char* reason) {
    // Any other count, zero or three alike, becomes InvalidForm carrying the caller's reason.
    if (variables.size() == 2) return std::nullopt;
    return PdeError{PdeError::InvalidForm{reason}};
}

// The exact integers 1 … n in order; the list is empty for n = 0.
ExprList integers_up_to(std::size_t n) {
    ExprList values;
    values.reserve(n);
    for (std::size_t k = 1; k <= n; ++k) values.push_back(integer(k));
    return values;
}

}  // namespace

// Each name is the prefix, an underscore and a 1-based index: prefix "A" with n = 3 gives A_1,
// A_2, A_3.
ExprList make_coefficient_symbols(std::string_view prefix, std::size_t n) {
    ExprList symbols;
    symbols.reserve(n);
    for (std::size_t k = 1; k <= n; ++k)
        symbols.push_back(Expression::symbol(std::string(prefix) + "_" + std::to_string(k)));
    return symbols;
}

// Appends the product of k, π and length^-1 as Expression::mul builds it; the length is not
// evaluated.
void push_separation_constant(ExprList& list, std::size_t k, const Expression& length) {
    list.push_back(Expression::mul(
        {integer(k), Expression::constant(MathConstant::Pi), Expression::pow(length, Expression::integer(-1))}));
}

PdeOutcome<HeatSolution> solve_heat_equation_1d(std::size_t terms, const std::vector<Symbol>& variables,
                                                const Expression& alpha) {
    constexpr const char* kReason = "1D heat equation requires exactly 2 independent variables (x, t)";
    if (auto error = unless_two_variables(variables, kReason)) return *error;
    Expression x = Expression::symbol(variables[0]);
    Expression t = Expression::symbol(variables[1]);
    // The record is filled before the zero-term check, so its lists always hold `terms` entries.
    // The solution starts as 0 and is replaced only when there is at least one term.
    HeatSolution record{Expression::integer(0), integers_up_to(terms), make_coefficient_symbols("A", terms), alpha};
    if (terms == 0) return record;
    Expression half = *Expression::rational(1, 2);
    ExprList series;
    series.reserve(terms);
    for (std::size_t n = 1; n <= terms; ++n) {
        poll_stop_request();
        // The spatial frequency is n^(1/2): n = 4 gives sin(4^(1/2) · x) times exp(−4 · α · t).
        Expression k = Expression::pow(integer(n), half);
        Expression spatial = call("sin", Expression::mul({std::move(k), x}));
        Expression temporal = call("exp", Expression::mul({Expression::integer(-1), integer(n), alpha, t}));
        // Coefficient A_n sits at index n − 1 of the record's list, so the n-th term uses A_n.
        series.push_back(Expression::mul({record.coefficients[n - 1], std::move(spatial), std::move(temporal)}));
    }
    record.solution = Expression::add(std::move(series));
    return record;
}

PdeOutcome<WaveSolution> solve_wave_equation_1d(std::size_t terms, const std::vector<Symbol>& variables,
                                                const Expression& c) {
    constexpr const char* kReason = "1D wave equation requires exactly 2 independent variables (x, t)";
    if (auto error = unless_two_variables(variables, kReason)) return *error;
    Expression x = Expression::symbol(variables[0]);
    Expression t = Expression::symbol(variables[1]);
    WaveSolution record{Expression::integer(0), integers_up_to(terms), make_coefficient_symbols("A", terms),
                        make_coefficient_symbols("B", terms), c};
    if (terms == 0) return record;
    ExprList series;
    series.reserve(terms);
    for (std::size_t n = 1; n <= terms; ++n) {
        poll_stop_request();
        // Frequency n in space and n · c in time: n = 2 gives (A_2 · cos(2·c·t) + B_2 ·
        // sin(2·c·t)) · sin(2·x).
        Expression spatial = call("sin", Expression::mul({integer(n), x}));
        Expression omega = Expression::mul({integer(n), c, t});
        Expression temporal = Expression::add({Expression::mul({record.a_coefficients[n - 1], call("cos", omega)}),
                                               Expression::mul({record.b_coefficients[n - 1], call("sin", omega)})});
        series.push_back(Expression::mul({std::move(temporal), std::move(spatial)}));
    }
    record.solution = Expression::add(std::move(series));
    return record;
}

PdeOutcome<LaplaceSolution> solve_laplace_equation_2d(std::size_t terms, const std::vector<Symbol>& variables) {
    constexpr const char* kReason = "Laplace equation solver requires exactly 2 independent variables";
    if (auto error = unless_two_variables(variables, kReason)) return *error;
    // The unit square: L_x = L_y = 1.
    Expression length = Expression::integer(1);
    // The eigenvalue lists start empty and are filled by the loop from the same length in both
    // directions, so x_eigenvalues and y_eigenvalues end up equal.
    LaplaceSolution record{Expression::integer(0), {}, {}, make_coefficient_symbols("C", terms)};
    for (std::size_t k = 1; k <= terms; ++k) {
        poll_stop_request();
        push_separation_constant(record.x_eigenvalues, k, length);
        push_separation_constant(record.y_eigenvalues, k, length);
    }
    if (terms == 0) return record;
    // Only the first mode enters the solution, with λ_1 built as 1 · π · 1^-1 and paired with C_1.
    // front() needs non-empty lists, which the zero-term return above ensures.
    const Expression& lambda = record.x_eigenvalues.front();
    Expression x = Expression::symbol(variables[0]);
    Expression y = Expression::symbol(variables[1]);
    record.solution = Expression::mul({record.coefficients.front(), call("sin", Expression::mul({lambda, x})),
                                       call("sinh", Expression::mul({lambda, y}))});
    return record;
}

// ---- The registry's solvers ----

namespace {

// The series record as the registry's solution variant, or the error unchanged.
template <typename Record, typename Convert>
PdeOutcome<PdeSolution> as_solution(PdeOutcome<Record> outcome, Convert convert) {
    // An error is moved out unchanged; otherwise the record is moved into `convert`.
    if (auto* error = std::get_if<PdeError>(&outcome)) return std::move(*error);
    return PdeSolution{convert(std::get<Record>(std::move(outcome)))};
}

}  // namespace

PdeOutcome<PdeSolution> HeatEquationSolver::solve(const Pde& pde) const {
    // Diffusivity 1; the Pde's equation and dependent variable are not passed on.
    return as_solution(solve_heat_equation_1d(max_terms_, pde.independent_variables, Expression::integer(1)),
                       [](HeatSolution s) {
                           return PdeSolution::Heat{std::move(s.solution), std::move(s.eigenvalues),
                                                    std::move(s.coefficients), std::move(s.alpha)};
                       });
}

PdeOutcome<PdeSolution> WaveEquationSolver::solve(const Pde& pde) const {
    return as_solution(solve_wave_equation_1d(max_terms_, pde.independent_variables, Expression::integer(1)),
                       [](WaveSolution s) {
                           // Takes the A list, then appends the B list: for N = 2 the coefficients
                           // read A_1, A_2, B_1, B_2.
                           ExprList coefficients = std::move(s.a_coefficients);
                           coefficients.insert(coefficients.end(), s.b_coefficients.begin(), s.b_coefficients.end());
                           return PdeSolution::Wave{std::move(s.solution), std::move(s.eigenvalues),
                                                    std::move(coefficients), std::move(s.wave_speed)};
                       });
}

PdeOutcome<PdeSolution> LaplaceEquationSolver::solve(const Pde& pde) const {
    return as_solution(solve_laplace_equation_2d(max_terms_, pde.independent_variables), [](LaplaceSolution s) {
        // Only x_eigenvalues reach the solution variant; y_eigenvalues, which equal them here, are
        // dropped.
        return PdeSolution::Laplace{std::move(s.solution), std::move(s.x_eigenvalues), std::move(s.coefficients)};
    });
}

std::string_view HeatEquationSolver::description() const {
    return "Solves heat equation ∂u/∂t = α∇²u using separation of variables and Fourier series";
}

std::string_view WaveEquationSolver::description() const {
    return "Solves wave equation ∂²u/∂t² = c²∇²u using separation of variables and Fourier series";
}

std::string_view LaplaceEquationSolver::description() const {
    return "Solves Laplace equation ∇²u = 0 on rectangular domains";
}

}  // namespace zentrope
