/*
 * Tests how a PDE is classified from its variable names and the top-level shape of its equation,
 * the structural debug text of PdeError, the closed series that the heat, wave and Laplace solvers
 * build, and how the solver registry picks and orders solvers. Each Pde is built from a list of
 * variable names plus one of two fixed equations, u + v or u * v, with u as the unknown. Expected
 * series are written as text and parsed, so they are compared in the same canonical form the
 * solvers produce. Registry order is checked with a scripted solver that logs every call into a
 * shared vector.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calculus/pde/pde_registry.hpp"
#include "calculus/pde/separation_of_variables.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// Each name becomes a new Symbol, and the list keeps the given order. Order matters: the series
// tests show that with [t, x] the first variable, t, is used as the spatial one.
std::vector<Symbol> variables(std::initializer_list<const char*> names) {
    std::vector<Symbol> out;
    for (const char* name : names) out.push_back(Symbol::new_(name));
    return out;
}

// The two equations differ only in their top-level node, and that alone can change the type. For
// example, with t and x the sum classifies as Parabolic and the product as Hyperbolic.
const Expression kSum = raw_add({sym("u"), sym("v")});
const Expression kProduct = raw_mul({sym("u"), sym("v")});

// The unknown is always u, and the given equation stands for the whole PDE.
Pde pde(std::initializer_list<const char*> names, Expression equation) {
    return Pde{variables(names), std::move(equation), Symbol::new_("u")};
}

// The type's name, or the classification error text.
std::string classified(const Pde& p) {
    auto type = classify_pde(p);
    if (auto* t = std::get_if<PdeType>(&type)) return std::string(pde_type_name(*t));
    return std::get<std::string>(type);
}

// ---- Classification ----

struct ClassifyCase {
    const char* label;
    Pde pde;
    const char* expected;
};
// gtest prints a failing case through this, so a report shows the case label rather than the whole
// Pde.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.label; }

class PdeClassification : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(PdeClassification, ByNamesAndTopLevelShape) { EXPECT_EQ(classified(GetParam().pde), GetParam().expected); }

// This is the reason given for fewer than two variables, whether one or none. The registry test
// expects the same text inside ClassificationFailed.
constexpr const char* kTooFew = "Only second-order PDEs can be classified by type";

// Reading the rows: t or x with the other gives Parabolic for a sum and Hyperbolic for a product,
// and time/space behave like t/x. With x and y, a sum gives Elliptic and a product gives
// Parabolic. Names are case sensitive, so T and X fall back to Parabolic. A relation or power at
// the top with x and t gives Parabolic.
INSTANTIATE_TEST_SUITE_P(
    Pde, PdeClassification,
    ::testing::Values(ClassifyCase{"one_variable", pde({"x"}, kSum), kTooFew},
                      ClassifyCase{"no_variable", pde({}, kSum), kTooFew},
                      ClassifyCase{"space_time_sum", pde({"x", "t"}, kSum), "Parabolic"},
                      ClassifyCase{"time_space_sum", pde({"t", "x"}, kSum), "Parabolic"},
                      ClassifyCase{"time_space_product", pde({"t", "x"}, kProduct), "Hyperbolic"},
                      ClassifyCase{"named_time_space_product", pde({"time", "space"}, kProduct), "Hyperbolic"},
                      ClassifyCase{"xy_sum", pde({"x", "y"}, kSum), "Elliptic"},
                      ClassifyCase{"xy_product", pde({"x", "y"}, kProduct), "Parabolic"},
                      ClassifyCase{"xyz_sum", pde({"z", "y", "x"}, kSum), "Elliptic"},
                      ClassifyCase{"other_names", pde({"a", "b", "c"}, kProduct), "Parabolic"},
                      ClassifyCase{"other_pair", pde({"u", "v"}, kProduct), "Parabolic"},
                      ClassifyCase{"relation_at_top", pde({"x", "t"}, relation(sym("u"), RelationType::Equal, num(0))),
                                   "Parabolic"},
                      ClassifyCase{"power_at_top", pde({"t", "x"}, raw_pow(sym("u"), num(2))), "Parabolic"},
                      ClassifyCase{"names_are_case_sensitive", pde({"T", "X"}, kProduct), "Parabolic"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Errors ----

TEST(PdeError, StructuralText) {
    EXPECT_EQ(PdeError{PdeError::NoSolverAvailable{PdeType::Parabolic}}.fmt_debug(),
              "NoSolverAvailable { pde_type: Parabolic }");
    EXPECT_EQ(PdeError{PdeError::ClassificationFailed{kTooFew}}.fmt_debug(),
              "ClassificationFailed { reason: \"Only second-order PDEs can be classified by type\" }");
    PdeError failed{PdeError::SolutionFailed{"Heat", "a \"quoted\" \\ path\n"}};
    EXPECT_EQ(failed.fmt_debug(),
              "SolutionFailed { solver: \"Heat\", reason: \"a \\\"quoted\\\" \\\\ path\\n\" }");
    EXPECT_EQ(PdeError{PdeError::InvalidBoundaryConditions{"b"}}.fmt_debug(),
              "InvalidBoundaryConditions { reason: \"b\" }");
    EXPECT_EQ(PdeError{PdeError::InvalidInitialConditions{"i"}}.fmt_debug(),
              "InvalidInitialConditions { reason: \"i\" }");
    EXPECT_EQ(PdeError{PdeError::NotSeparable{"n"}}.fmt_debug(), "NotSeparable { reason: \"n\" }");
    EXPECT_EQ(PdeError{PdeError::InvalidForm{"f"}}.fmt_debug(), "InvalidForm { reason: \"f\" }");
}

// ---- Series ----

// The sum of the heat terms for n = 1 … 10, written out and parsed.
Expression heat_series_text(const char* x, const char* t, const char* alpha) {
    std::string text;
    for (int n = 1; n <= 10; ++n) {
        if (n > 1) text += " + ";
        text += "A_" + std::to_string(n) + "*sin(" + std::to_string(n) + "^(1/2)*" + x + ")*exp(-" +
                std::to_string(n) + "*" + alpha + "*" + t + ")";
    }
    return parsed(text);
}

TEST(HeatSeries, TenTermsInCanonicalForm) {
    auto outcome = solve_heat_equation_1d(10, variables({"x", "t"}), num(1));
    const HeatSolution& heat = std::get<HeatSolution>(outcome);
    EXPECT_EQ(heat.solution, heat_series_text("x", "t", "1"));
    // None of the ten terms merge, so the sum keeps exactly ten operands.
    EXPECT_TRUE(heat.solution.is_add() && heat.solution.operands().size() == 10);
    ASSERT_EQ(heat.eigenvalues.size(), 10u);
    // The eigenvalue of term n is the integer n itself, from 1 to 10.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(heat.eigenvalues[n - 1], num(n));
    EXPECT_EQ(heat.coefficients.front(), sym("A_1"));
    EXPECT_EQ(heat.coefficients.back(), sym("A_10"));
    EXPECT_EQ(heat.alpha, num(1));
}

TEST(HeatSeries, DiffusivityAndVariablesAsGiven) {
    // [t, x]: t is the spatial variable; a symbolic diffusivity stays symbolic.
    auto outcome = solve_heat_equation_1d(10, variables({"t", "x"}), sym("k"));
    EXPECT_EQ(std::get<HeatSolution>(outcome).solution, heat_series_text("t", "x", "k"));
    // Zero is accepted as it is; the canonical product folds exp(0) to 1.
    auto zero = std::get<HeatSolution>(solve_heat_equation_1d(1, variables({"x", "t"}), num(0)));
    EXPECT_EQ(zero.solution, parsed("A_1*sin(x)"));
    EXPECT_EQ(zero.alpha, num(0));
}

TEST(WaveSeries, FirstTermsAndCoefficients) {
    auto outcome = solve_wave_equation_1d(2, variables({"x", "t"}), num(1));
    const WaveSolution& wave = std::get<WaveSolution>(outcome);
    // Term n is (A_n*cos(n*c*t) + B_n*sin(n*c*t))*sin(n*x). With c = 1 the speed disappears from
    // the product; with a symbolic c it stays as c*t.
    EXPECT_EQ(wave.solution,
              parsed("(A_1*cos(t) + B_1*sin(t))*sin(x) + (A_2*cos(2*t) + B_2*sin(2*t))*sin(2*x)"));
    EXPECT_EQ(wave.a_coefficients, (ExprList{sym("A_1"), sym("A_2")}));
    EXPECT_EQ(wave.b_coefficients, (ExprList{sym("B_1"), sym("B_2")}));
    EXPECT_EQ(wave.wave_speed, num(1));
    auto one = std::get<WaveSolution>(solve_wave_equation_1d(1, variables({"x", "t"}), sym("c")));
    EXPECT_EQ(one.solution, parsed("(A_1*cos(c*t) + B_1*sin(c*t))*sin(x)"));
}

TEST(LaplaceSeries, OnlyTheFirstModeEntersTheSolution) {
    auto outcome = solve_laplace_equation_2d(10, variables({"x", "y"}));
    const LaplaceSolution& laplace = std::get<LaplaceSolution>(outcome);
    // Ten modes are computed, but only C_1 appears in the solution. Both eigenvalue lists are
    // n*pi, so index 2 holds 3*pi.
    EXPECT_EQ(laplace.solution, parsed("C_1*sin(pi*x)*sinh(pi*y)"));
    ASSERT_EQ(laplace.x_eigenvalues.size(), 10u);
    EXPECT_EQ(laplace.x_eigenvalues, laplace.y_eigenvalues);
    EXPECT_EQ(laplace.x_eigenvalues[0], constant(MathConstant::Pi));
    EXPECT_EQ(laplace.x_eigenvalues[2], parsed("3*pi"));
    EXPECT_EQ(laplace.coefficients.back(), sym("C_10"));
}

// With zero terms, each solver returns the number 0 and empty coefficient and eigenvalue lists
// rather than an error.
TEST(Series, NoTermsGiveZero) {
    auto heat = std::get<HeatSolution>(solve_heat_equation_1d(0, variables({"x", "t"}), num(1)));
    auto wave = std::get<WaveSolution>(solve_wave_equation_1d(0, variables({"x", "t"}), num(1)));
    auto laplace = std::get<LaplaceSolution>(solve_laplace_equation_2d(0, variables({"x", "y"})));
    EXPECT_EQ(heat.solution, num(0));
    EXPECT_EQ(wave.solution, num(0));
    EXPECT_EQ(laplace.solution, num(0));
    EXPECT_TRUE(heat.eigenvalues.empty() && heat.coefficients.empty());
    EXPECT_TRUE(wave.a_coefficients.empty() && wave.b_coefficients.empty());
    EXPECT_TRUE(laplace.x_eigenvalues.empty() && laplace.coefficients.empty());
}

TEST(Series, WrongNumberOfVariables) {
    // One variable and three variables are both rejected with InvalidForm, and each solver words
    // its own reason.
    for (auto names : {variables({"x"}), variables({"x", "y", "z"})}) {
        EXPECT_EQ(std::get<PdeError>(solve_heat_equation_1d(10, names, num(1))).fmt_debug(),
                  "InvalidForm { reason: \"1D heat equation requires exactly 2 independent variables (x, t)\" }");
        EXPECT_EQ(std::get<PdeError>(solve_wave_equation_1d(10, names, num(1))).fmt_debug(),
                  "InvalidForm { reason: \"1D wave equation requires exactly 2 independent variables (x, t)\" }");
        EXPECT_EQ(std::get<PdeError>(solve_laplace_equation_2d(10, names)).fmt_debug(),
                  "InvalidForm { reason: \"Laplace equation solver requires exactly 2 independent variables\" }");
    }
}

TEST(MakeCoefficientSymbols, NamesInOrder) {
    // Symbols are named stem_1 up to stem_count, counting from 1. A count of 0 gives an empty
    // list.
    EXPECT_EQ(make_coefficient_symbols("B", 3), (ExprList{sym("B_1"), sym("B_2"), sym("B_3")}));
    EXPECT_TRUE(make_coefficient_symbols("A", 0).empty());
}

// ---- The registry ----

TEST(PdeRegistry, SolvesEachTypeWithItsStandardSolver) {
    // new_ comes with the standard solvers registered. A default-constructed registry has none,
    // which is why the last check of the next test gets NoSolverAvailable.
    PdeSolverRegistry registry = PdeSolverRegistry::new_();
    auto heat = registry.solve(pde({"t", "x"}, kSum));
    auto& h = std::get<PdeSolution::Heat>(std::get<PdeSolution>(heat).value);
    EXPECT_EQ(h.alpha, num(1));
    EXPECT_EQ(h.solution, heat_series_text("t", "x", "1"));

    auto wave = registry.solve(pde({"time", "space"}, kProduct));
    auto& w = std::get<PdeSolution::Wave>(std::get<PdeSolution>(wave).value);
    EXPECT_EQ(w.wave_speed, num(1));
    // The wave coefficients are all ten A symbols followed by all ten B symbols, so index 9 is
    // A_10 and index 10 is B_1.
    ASSERT_EQ(w.coefficients.size(), 20u);
    EXPECT_EQ(w.coefficients[9], sym("A_10"));
    EXPECT_EQ(w.coefficients[10], sym("B_1"));

    auto laplace = registry.solve(pde({"x", "y"}, kSum));
    auto& l = std::get<PdeSolution::Laplace>(std::get<PdeSolution>(laplace).value);
    EXPECT_EQ(l.eigenvalues.size(), 10u);
    EXPECT_EQ(std::get<PdeSolution>(laplace).solution(), parsed("C_1*sin(pi*x)*sinh(pi*y)"));

    // x and y in a product: heat, with y as time.
    auto xy = registry.solve(pde({"x", "y"}, kProduct));
    EXPECT_EQ(std::get<PdeSolution>(xy).solution(), heat_series_text("x", "y", "1"));
    // Solving twice gives equal results.
    EXPECT_EQ(std::get<PdeSolution>(registry.solve(pde({"t", "x"}, kSum))).solution(),
              std::get<PdeSolution>(heat).solution());
}

TEST(PdeRegistry, OnlyItsOwnErrorsLeave) {
    PdeSolverRegistry registry = PdeSolverRegistry::new_();
    // Every case here must end in a PdeError; std::get throws if a solution comes back instead.
    auto error_of = [&](Pde p) { return std::get<PdeError>(registry.solve(p)).fmt_debug(); };
    EXPECT_EQ(error_of(pde({"x"}, kSum)),
              "ClassificationFailed { reason: \"Only second-order PDEs can be classified by type\" }");
    EXPECT_EQ(error_of(pde({}, kSum)),
              "ClassificationFailed { reason: \"Only second-order PDEs can be classified by type\" }");
    // These three-variable PDEs do classify, but what comes out is NoSolverAvailable for the
    // classified type, not an error from any solver.
    EXPECT_EQ(error_of(pde({"x", "y", "z"}, kSum)), "NoSolverAvailable { pde_type: Elliptic }");
    EXPECT_EQ(error_of(pde({"a", "b", "c"}, kSum)), "NoSolverAvailable { pde_type: Parabolic }");
    EXPECT_EQ(std::get<PdeError>(PdeSolverRegistry().solve(pde({"x", "t"}, kSum))).fmt_debug(),
              "NoSolverAvailable { pde_type: Parabolic }");
}

// A solver that records its calls and fails or answers with its own symbol.
class ScriptedSolver final : public PdeSolver {
public:
    ScriptedSolver(std::uint8_t priority, const char* tag, bool succeeds, std::vector<std::string>& calls)
        : priority_(priority), tag_(tag), succeeds_(succeeds), calls_(calls) {}
    PdeOutcome<PdeSolution> solve(const Pde&) const override {
        calls_.push_back(tag_);
        if (!succeeds_) return PdeError{PdeError::NotSeparable{tag_}};
        return PdeSolution{PdeSolution::Laplace{sym(tag_), {}, {}}};
    }
    bool can_solve(PdeType type) const override { return type == PdeType::Parabolic; }
    std::uint8_t priority() const override { return priority_; }
    std::string_view name() const override { return tag_; }
    std::string_view description() const override { return tag_; }

private:
    std::uint8_t priority_;
    const char* tag_;
    bool succeeds_;
    // This holds a reference, so the vector passed in must outlive the solver and the registry
    // that stores it.
    std::vector<std::string>& calls_;
};

TEST(PdeRegistry, TriesHigherPriorityFirstAndEqualPrioritiesInOrder) {
    std::vector<std::string> calls;
    PdeSolverRegistry registry;
    // These are registered low priority first, so a registry that kept insertion order alone would
    // call "low" before the others.
    registry.register_solver(PdeType::Parabolic, std::make_shared<ScriptedSolver>(50, "low", true, calls));
    registry.register_solver(PdeType::Parabolic, std::make_shared<ScriptedSolver>(100, "first", false, calls));
    registry.register_solver(PdeType::Parabolic, std::make_shared<ScriptedSolver>(100, "second", true, calls));
    auto outcome = registry.solve(pde({"x", "t"}, kSum));
    // The first failed, the second answered: no error is reported.
    EXPECT_EQ(std::get<PdeSolution>(outcome).solution(), sym("second"));
    // Priority 100 is tried before 50, and the two solvers at 100 run in registration order. The
    // search stops at the first success, so "low" is never called.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST(PdeSolvers, FixedProperties) {
    HeatEquationSolver heat(10);
    WaveEquationSolver wave(10);
    LaplaceEquationSolver laplace(10);
    EXPECT_EQ(heat.name(), "Heat Equation Solver");
    EXPECT_EQ(wave.name(), "Wave Equation Solver");
    EXPECT_EQ(laplace.name(), "Laplace Equation Solver");
    EXPECT_EQ(heat.description(),
              "Solves heat equation \xE2\x88\x82u/\xE2\x88\x82t = \xCE\xB1\xE2\x88\x87\xC2\xB2u using separation of "
              "variables and Fourier series");
    EXPECT_EQ(laplace.description(), "Solves Laplace equation \xE2\x88\x87\xC2\xB2u = 0 on rectangular domains");
    // All three standard solvers report priority 100, so none is preferred over another by
    // priority.
    for (const PdeSolver* s : std::initializer_list<const PdeSolver*>{&heat, &wave, &laplace})
        EXPECT_EQ(s->priority(), 100);
    // Each standard solver accepts only its own type: heat takes Parabolic, wave takes Hyperbolic,
    // and Laplace takes Elliptic.
    EXPECT_TRUE(heat.can_solve(PdeType::Parabolic) && !heat.can_solve(PdeType::Hyperbolic));
    EXPECT_TRUE(wave.can_solve(PdeType::Hyperbolic) && !wave.can_solve(PdeType::Elliptic));
    EXPECT_TRUE(laplace.can_solve(PdeType::Elliptic) && !laplace.can_solve(PdeType::Parabolic));
}

}  // namespace
}  // namespace zentrope
