#include "algebra/solvers/polynomial_solver.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "algebra/solvers/polynomial_factors.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/polynomial/roots/polynomial_roots.hpp"
#include "core/polynomial/roots/rational_roots.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "educational/message_builder.hpp"

namespace zentrope {
namespace {

using poly::DensePoly;

using notation::fraction;

// ---- Explanation ----

MessageBuilder message(MessageType type, std::uint8_t variant = 0) {
    return MessageBuilder::new_(MessageCategory::PolynomialEquation, type, variant);
}

std::string_view degree_name(std::uint32_t d) {
    return d == 3 ? "cubic equation" : d == 4 ? "quartic equation" : "polynomial equation";
}

std::string_view strategy_description(std::uint32_t d) {
    if (d == 3)
        return "Test rational roots using the Rational Root Theorem, then factor completely using synthetic division";
    if (d == 4) return "Test rational roots using the Rational Root Theorem, then reduce to lower-degree polynomials";
    return "Apply appropriate polynomial solution techniques";
}

std::string join(const std::vector<mpq_class>& values, std::string_view separator) {
    std::string text;
    for (const mpq_class& v : values) {
        if (!text.empty()) text += separator;
        text += v.get_str();
    }
    return text;
}

// The constant term the Rational Root Theorem starts from: the last Integer
// operand of a sum, when it is not 0.
std::optional<std::int64_t> constant_term(const Expression& equation) {
    if (!equation.is_add()) return std::nullopt;
    const ExprList& terms = equation.operands();
    auto last = std::find_if(terms.rbegin(), terms.rend(),
                             [](const Expression& t) { return t.is_number() && t.as_number().is_integer(); });
    if (last == terms.rend() || last->as_number().as_integer() == 0) return std::nullopt;
    return last->as_number().as_integer();
}

// The coefficients of the equation when it is a polynomial with 64-bit
// integer coefficients (not the zero polynomial).
std::optional<DensePoly> dense_form(const Expression& equation, const Symbol& variable) {
    std::optional<DensePoly> dense = poly::to_dense_coefficients(equation.simplify(), variable);
    if (!dense || dense->empty()) return std::nullopt;
    return dense;
}

Expression value_at(const Expression& equation, const Symbol& variable, const Expression& value) {
    return polynomial_solver::substitute_variable(equation, variable, value).simplify();
}

bool substitutes_to_zero(const Expression& equation, const Symbol& variable, const Expression& value) {
    return is_exactly_zero(value_at(equation, variable, value));
}

// What the solver found: the result, the multiplicity of each solution (0
// where it is not known), and for a polynomial with rational coefficients
// those coefficients and all that polynomial_roots found.
struct Found {
    SolverResult result;
    std::vector<std::uint64_t> multiplicities;
    std::optional<std::vector<mpq_class>> coefficients;
    PolynomialRoots roots;
};

const ExprList* solutions_of(const SolverResult& result) {
    if (auto* all = std::get_if<SolverResult::Multiple>(&result.value)) return &all->solutions;
    if (auto* some = std::get_if<SolverResult::Partial>(&result.value)) return &some->solutions;
    return nullptr;
}

// The factors the "Complete Factorization" step shows once `root` was found
// by the Rational Root Theorem: from the exact roots, or by dividing out the
// roots found and that one; nothing when the equation cannot be read as a
// polynomial or that root does not divide out.
std::optional<KnownFactors> known_factors(const Expression& equation, const Symbol& variable, const Found& found,
                                          const mpq_class& root) {
    if (found.coefficients) return rational_factors(*found.coefficients, found.roots, variable);
    std::vector<mpq_class> roots{root};
    if (const ExprList* solutions = solutions_of(found.result))
        for (const Expression& s : *solutions)
            if (std::optional<mpq_class> r = exact_value(s)) roots.push_back(*r);
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::optional<KnownFactors> factors = divided_factors(equation, variable, roots);
    auto is_root = [&](const KnownFactors::Linear& f) { return f.root == root; };
    if (!factors || std::none_of(factors->linear.begin(), factors->linear.end(), is_root)) return std::nullopt;
    return factors;
}

// The Rational Root Theorem steps: the candidates, and for the smallest
// candidate that is a root its test, the division and the factors.  The
// search serves the explanation alone.
void candidate_steps(const Expression& equation, const Symbol& variable, const Found& solved, StepSink steps) {
    std::optional<std::int64_t> constant = constant_term(equation);
    if (!constant) return;
    std::optional<DensePoly> dense = dense_form(equation, variable);
    std::int64_t leading = dense ? dense->back() : 1;
    RationalRootCandidates candidates = rational_root_candidates(*constant, leading);
    std::string text = latex_or_display(equation);
    steps.add([&] {
        return message(MessageType::RationalRootTheorem)
            .with_param("constant_term", std::to_string(*constant))
            .with_param("leading_coeff", std::to_string(leading))
            .with_param("candidates", join(candidates.values, ", ") + (candidates.complete ? "" : ", ..."));
    });

    auto is_root = [&](const mpq_class& c) {
        return dense ? vanishes_at(*dense, c) : substitutes_to_zero(equation, variable, fraction(c));
    };
    auto found = std::find_if(candidates.values.begin(), candidates.values.end(), is_root);
    if (found == candidates.values.end()) return;
    std::string x(variable.text());
    std::string root = found->get_str();
    steps.add([&] {
        return message(MessageType::RationalRootTheorem, 1)
            .with_param("variable", x)
            .with_param("candidate", root)
            .with_param("equation", text)
            .with_param("evaluation", latex_or_display(value_at(equation, variable, fraction(*found))))
            .with_param("result", "= 0 (Root found!)");
    });
    steps.add([&] {
        return message(MessageType::SyntheticDivision)
            .with_param("variable", x)
            .with_param("root", root)
            .with_param("polynomial", text);
    });
    // Only a factorization that shows every factor.
    std::optional<KnownFactors> factors = known_factors(equation, variable, solved, *found);
    if (!factors) return;
    steps.add([&] {
        return message(MessageType::CompleteFactorization)
            .with_param("original_polynomial", text)
            .with_param("factored_form", factored_form(*factors, variable));
    });
}

// The count of the roots found, each as often as it divides the
// polynomial: "3", or "1 real and 2 complex" when some are complex.
struct RootCounts {
    std::uint64_t real = 0;
    std::uint64_t complex = 0;

    std::string text() const {
        if (complex == 0) return std::to_string(real);
        return std::to_string(real) + " real and " + std::to_string(complex) + " complex";
    }
};

void result_steps(const Expression& equation, const Symbol& variable, std::uint32_t degree, const Found& found,
                  StepSink steps) {
    std::string x(variable.text());
    std::string text = latex_or_display(equation);
    const ExprList* solutions = solutions_of(found.result);
    std::string listed;
    RootCounts counts;
    if (solutions && !solutions->empty()) {
        for (std::size_t i = 0; i < solutions->size(); ++i) {
            const Expression& s = (*solutions)[i];
            const std::uint64_t m = found.multiplicities[i];
            if (!listed.empty()) listed += '\n';
            listed += x + " = " + latex_or_display(s);
            if (m > 1) listed += " (multiplicity " + std::to_string(m) + ")";
            // A multiplicity not known counts once.
            (s.is(ExprKind::Complex) ? counts.complex : counts.real) += std::max<std::uint64_t>(m, 1);
        }
    } else {
        listed = solutions ? "No roots found by these methods" : "No solutions found";
    }
    steps.add([&] {
        return message(MessageType::Result)
            .with_param("equation", text)
            .with_param("solutions", listed)
            .with_param("count", counts.text());
    });
    if (solutions && !solutions->empty()) {
        const Expression& first = solutions->front();
        steps.add([&] {
            return message(MessageType::Verification)
                .with_param("variable", x)
                .with_param("root", latex_or_display(first))
                .with_param("verification_expression", text)
                .with_param("result", latex_or_display(value_at(equation, variable, first)));
        });
    }
    steps.add([&] {
        return message(MessageType::Insight)
            .with_param("degree", std::to_string(degree))
            .with_param("real_count", std::to_string(counts.real));
    });
}

// ---- Probing, where the coefficients are not rational ----

// The integer roots among -3 to 3, ascending, each with its multiplicity
// where the equation reads as a polynomial (0 otherwise).  Multiple when,
// counted with their multiplicities, they are `degree` many.
Found probe_roots(const Expression& equation, const Symbol& variable, std::uint64_t degree) {
    ExprList solutions;
    for (std::int64_t i = -3; i <= 3; ++i)
        if (substitutes_to_zero(equation, variable, Expression::integer(i)))
            solutions.push_back(fraction(mpq_class(static_cast<long>(i))));
    // Finding none proves nothing: the roots may lie beyond the probes.
    if (solutions.empty()) return {{SolverResult::Partial{}}, {}, std::nullopt, {}};
    std::vector<std::uint64_t> multiplicities(solutions.size(), 0);
    if (std::optional<ExprList> coefficients = coefficient_list(equation, variable))
        for (std::size_t i = 0; i < solutions.size(); ++i) multiplicities[i] = divide_out(*coefficients, solutions[i]);
    std::uint64_t counted = 0;
    for (std::uint64_t m : multiplicities) counted += std::max<std::uint64_t>(m, 1);
    if (counted >= degree) return {{SolverResult::Multiple{std::move(solutions)}}, std::move(multiplicities), {}, {}};
    return {{SolverResult::Partial{std::move(solutions)}}, std::move(multiplicities), std::nullopt, {}};
}

// The coefficients, ascending, of an equation that is a polynomial with
// rational coefficients in the variable alone (multiplied out), of degree 1
// to poly::kMaxDenseDegree.
std::optional<std::vector<mpq_class>> rational_coefficients(const Expression& equation, const Symbol& variable) {
    std::optional<std::uint64_t> bound = EquationAnalyzer::polynomial_degree_bound(equation, variable);
    if (!bound || *bound > static_cast<std::uint64_t>(poly::kMaxDenseDegree)) return std::nullopt;
    const Symbol variables[] = {variable};
    std::optional<SparsePolynomial> p = expanded_polynomial(equation, variables);
    if (!p || p->is_zero() || p->exponents(0)[0] == 0) return std::nullopt;
    // One variable: the terms stand in descending degree.
    std::vector<mpq_class> coefficients(p->exponents(0)[0] + 1);
    for (std::size_t i = 0; i < p->term_count(); ++i) coefficients[p->exponents(i)[0]] = p->coefficient(i);
    return coefficients;
}

// Every root of a polynomial with rational coefficients that the rational
// candidates and the formulas reach: Multiple when they are all (then,
// counted with their multiplicities, they make up the degree), Partial
// otherwise.
Found exact_roots(std::vector<mpq_class> coefficients) {
    PolynomialRoots roots = polynomial_roots(coefficients);
    ExprList solutions;
    std::vector<std::uint64_t> multiplicities;
    for (const PolynomialRoot& root : roots.roots) {
        solutions.push_back(root.value);
        multiplicities.push_back(root.multiplicity);
    }
    SolverResult result = roots.complete() ? SolverResult{SolverResult::Multiple{std::move(solutions)}}
                                           : SolverResult{SolverResult::Partial{std::move(solutions)}};
    return {std::move(result), std::move(multiplicities), std::move(coefficients), std::move(roots)};
}

Found find_roots(const Expression& equation, const Symbol& variable, std::uint32_t degree) {
    if (std::optional<std::vector<mpq_class>> coefficients = rational_coefficients(equation, variable))
        return exact_roots(std::move(*coefficients));
    if (degree == 3 || degree == 4) return probe_roots(equation, variable, degree);
    return {{SolverResult::Partial{}}, {}, std::nullopt, {}};
}

}  // namespace

SolverResult PolynomialSolver::solve(const Expression& equation, const Symbol& variable, StepSink steps) {
    std::uint32_t degree = EquationAnalyzer::max_degree(equation, variable);
    Found found = find_roots(equation, variable, degree);
    if (steps.keeps_steps()) {
        steps.add([&] {
            return message(MessageType::Introduction)
                .with_param("equation", latex_or_display(equation))
                .with_param("degree", std::to_string(degree))
                .with_param("degree_name", degree_name(degree));
        });
        steps.add([&] {
            return message(MessageType::Strategy)
                .with_param("degree", std::to_string(degree))
                .with_param("strategy_description", strategy_description(degree));
        });
        candidate_steps(equation, variable, found, steps);
        result_steps(equation, variable, degree, found, steps);
    }
    return std::move(found.result);
}

ExplainedResult PolynomialSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) {
    return explained_by([&](StepSink steps) { return solve(equation, variable, steps); });
}

SolverResult PolynomialSolver::solve_cubic(const Expression& equation, const Symbol& variable) {
    return probe_roots(equation, variable, 3).result;
}

SolverResult PolynomialSolver::solve_quartic(const Expression& equation, const Symbol& variable) {
    return probe_roots(equation, variable, 4).result;
}

namespace polynomial_solver {

Expression substitute_variable(const Expression& e, const Symbol& variable, const Expression& value) {
    return substitute_symbol(e, variable, value,
                             {.reach = SubstitutionOptions::Reach::Arithmetic,
                              .resimplify_arithmetic = true,
                              .simplify_calls = true});
}

}  // namespace polynomial_solver
}  // namespace zentrope
