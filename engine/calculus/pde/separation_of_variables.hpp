#pragma once
// The heat, wave and Laplace equations solved by separation of variables:
// the general series solution truncated to N modes, with one free
// coefficient symbol per mode (A_n, B_n, C_n).  No boundary or initial
// condition is applied, and the equation itself is not read: a series needs
// only its two independent variables (the first spatial, the second time or,
// for Laplace, the second spatial variable) and, for heat and wave, the
// diffusivity or the speed, which is taken as given (zero, negative or
// symbolic alike; nothing is evaluated numerically).
//
// Every series is assembled by the canonical constructors, so each term has
// the canonical form they give; sin, cos, exp and sinh are call nodes of one
// argument.

#include <cstddef>
#include <string_view>
#include <vector>

#include "calculus/pde/pde.hpp"

namespace zentrope {

struct HeatSolution {
    Expression solution;
    // The Integers 1 … N.
    ExprList eigenvalues;
    // A_1 … A_N.
    ExprList coefficients;
    Expression alpha;
};

struct WaveSolution {
    Expression solution;
    // The Integers 1 … N.
    ExprList eigenvalues;
    ExprList a_coefficients;
    ExprList b_coefficients;
    Expression wave_speed;
};

struct LaplaceSolution {
    Expression solution;
    // λ_k = kπ/L for k = 1 … N, with L = 1 in both directions.
    ExprList x_eigenvalues;
    ExprList y_eigenvalues;
    // C_1 … C_N.
    ExprList coefficients;
};

// u(x, t) = Σ A_n · sin(√n · x) · exp(−n · α · t), n = 1 … terms.
PdeOutcome<HeatSolution> solve_heat_equation_1d(std::size_t terms, const std::vector<Symbol>& variables,
                                                const Expression& alpha);
// u(x, t) = Σ (A_n · cos(n·c·t) + B_n · sin(n·c·t)) · sin(n·x).
PdeOutcome<WaveSolution> solve_wave_equation_1d(std::size_t terms, const std::vector<Symbol>& variables,
                                                const Expression& c);
// The first mode C_1 · sin(λ_1·x) · sinh(λ_1·y); the other eigenvalues and
// coefficients stay in the record.
PdeOutcome<LaplaceSolution> solve_laplace_equation_2d(std::size_t terms, const std::vector<Symbol>& variables);

// The scalar symbols prefix_1 … prefix_n.
ExprList make_coefficient_symbols(std::string_view prefix, std::size_t n);
// Appends λ_k = k·π·L⁻¹.
void push_separation_constant(ExprList& list, std::size_t k, const Expression& length);

// The registry's solvers: the series functions with diffusivity and speed 1,
// each accepting the one type it solves, all of priority 100.
template <PdeType Solves>
class SeriesSolver : public PdeSolver {
public:
    explicit SeriesSolver(std::size_t max_terms) : max_terms_(max_terms) {}
    bool can_solve(PdeType type) const final { return type == Solves; }
    std::uint8_t priority() const final { return 100; }

protected:
    std::size_t max_terms_;
};

class HeatEquationSolver final : public SeriesSolver<PdeType::Parabolic> {
public:
    using SeriesSolver::SeriesSolver;
    PdeOutcome<PdeSolution> solve(const Pde& pde) const override;
    std::string_view name() const override { return "Heat Equation Solver"; }
    std::string_view description() const override;
};

class WaveEquationSolver final : public SeriesSolver<PdeType::Hyperbolic> {
public:
    using SeriesSolver::SeriesSolver;
    PdeOutcome<PdeSolution> solve(const Pde& pde) const override;
    std::string_view name() const override { return "Wave Equation Solver"; }
    std::string_view description() const override;
};

class LaplaceEquationSolver final : public SeriesSolver<PdeType::Elliptic> {
public:
    using SeriesSolver::SeriesSolver;
    PdeOutcome<PdeSolution> solve(const Pde& pde) const override;
    std::string_view name() const override { return "Laplace Equation Solver"; }
    std::string_view description() const override;
};

}  // namespace zentrope
