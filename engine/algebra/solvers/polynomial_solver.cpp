#include "algebra/solvers/polynomial_solver.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "algebra/solvers/rational_roots.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "educational/message_builder.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope {
namespace {

using poly::DensePoly;

Expression exact_root(const mpq_class& r) { return Expression::number(exact_number(r)); }

// ---- Explanation ----

void push(std::vector<Step>& steps, MessageBuilder&& builder) {
    if (std::optional<Step> step = std::move(builder).build()) steps.push_back(std::move(*step));
}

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

std::string factored_form(const std::string& x, const mpq_class& root) {
    if (sgn(root) >= 0) return "(" + x + " - " + root.get_str() + ")";
    return "(" + x + " + " + mpq_class(-root).get_str() + ")";
}

// The Rational Root Theorem steps: the candidates, and for the smallest
// candidate that is a root its test, the division and the factor.
void candidate_steps(const Expression& equation, const Symbol& variable, std::vector<Step>& steps) {
    std::optional<std::int64_t> constant = constant_term(equation);
    if (!constant) return;
    std::optional<DensePoly> dense = dense_form(equation, variable);
    std::int64_t leading = dense ? dense->back() : 1;
    RationalRootCandidates candidates = rational_root_candidates(*constant, leading);
    std::string text = latex_or_display(equation);
    push(steps, message(MessageType::RationalRootTheorem)
                    .with_param("constant_term", std::to_string(*constant))
                    .with_param("leading_coeff", std::to_string(leading))
                    .with_param("candidates", join(candidates.values, ", ") + (candidates.complete ? "" : ", ...")));

    auto is_root = [&](const mpq_class& c) {
        return dense ? vanishes_at(*dense, c) : substitutes_to_zero(equation, variable, exact_root(c));
    };
    auto found = std::find_if(candidates.values.begin(), candidates.values.end(), is_root);
    if (found == candidates.values.end()) return;
    std::string x(variable.text());
    std::string root = found->get_str();
    push(steps, message(MessageType::RationalRootTheorem, 1)
                    .with_param("variable", x)
                    .with_param("candidate", root)
                    .with_param("equation", text)
                    .with_param("evaluation", latex_or_display(value_at(equation, variable, exact_root(*found))))
                    .with_param("result", "= 0 (Root found!)"));
    push(steps, message(MessageType::SyntheticDivision)
                    .with_param("variable", x)
                    .with_param("root", root)
                    .with_param("polynomial", text));
    push(steps, message(MessageType::CompleteFactorization)
                    .with_param("original_polynomial", text)
                    .with_param("factored_form", factored_form(x, *found)));
}

const ExprList* solutions_of(const SolverResult& result) {
    if (auto* all = std::get_if<SolverResult::Multiple>(&result.value)) return &all->solutions;
    if (auto* some = std::get_if<SolverResult::Partial>(&result.value)) return &some->solutions;
    return nullptr;
}

void result_steps(const Expression& equation, const Symbol& variable, std::uint32_t degree,
                  const SolverResult& result, std::vector<Step>& steps) {
    std::string x(variable.text());
    std::string text = latex_or_display(equation);
    const ExprList* solutions = solutions_of(result);
    std::string listed;
    if (solutions) {
        for (const Expression& s : *solutions) {
            if (!listed.empty()) listed += '\n';
            listed += x + " = " + latex_or_display(s);
        }
    } else {
        listed = "No solutions found";
    }
    std::string count = std::to_string(solutions ? solutions->size() : 0);
    push(steps, message(MessageType::Result)
                    .with_param("equation", text)
                    .with_param("solutions", listed)
                    .with_param("count", count));
    if (solutions) {
        const Expression& first = solutions->front();
        push(steps, message(MessageType::Verification)
                        .with_param("variable", x)
                        .with_param("root", latex_or_display(first))
                        .with_param("verification_expression", text)
                        .with_param("result", latex_or_display(value_at(equation, variable, first))));
    }
    push(steps, message(MessageType::Insight)
                    .with_param("degree", std::to_string(degree))
                    .with_param("real_count", count));
}

// ---- Pure powers x^n + k ----

// k of a sum of exactly an Integer k and x^n, in either order.
std::optional<std::int64_t> pure_power_constant(const Expression& equation, const Symbol& variable, std::int64_t n) {
    if (!equation.is_add() || equation.operands().size() != 2) return std::nullopt;
    const Expression& first = equation.operands()[0];
    const Expression& second = equation.operands()[1];
    auto is_power = [&](const Expression& e) {
        return e.is_pow() && is_symbol(e.base(), variable) && e.exponent().is_integer(n);
    };
    auto is_integer = [](const Expression& e) { return e.is_number() && e.as_number().is_integer(); };
    if (is_integer(first) && is_power(second)) return first.as_number().as_integer();
    if (is_power(first) && is_integer(second)) return second.as_number().as_integer();
    return std::nullopt;
}

// The real n-th root of m >= 0: exact when m is a perfect power, else the
// nearest double.
struct RealRoot {
    std::optional<mpz_class> exact;
    double value;
};

RealRoot real_root(const mpz_class& m, unsigned n) {
    mpz_class root, remainder;
    mpz_rootrem(root.get_mpz_t(), remainder.get_mpz_t(), m.get_mpz_t(), n);
    if (sgn(remainder) == 0) return {root, 0.0};
    constexpr unsigned kScaleBits = 128;
    mpq_class scaled(scaled_root(m, n, kScaleBits), mpz_class(1) << kScaleBits);
    scaled.canonicalize();
    return {std::nullopt, nearest_double(scaled)};
}

bool near_whole(double c) { return std::fabs(c - std::trunc(c)) < 1e-10; }

// x³ + k: the real cube root of -k, when it is whole: an Integer when it is
// exactly (a cube root that only looks whole within 1e-10 is that Float).
std::optional<SolverResult> pure_cube_root(const Expression& equation, const Symbol& variable) {
    std::optional<std::int64_t> k = pure_power_constant(equation, variable, 3);
    if (!k) return std::nullopt;
    mpz_class target = -mpz_class(static_cast<long>(*k));
    RealRoot r = real_root(abs(target), 3);
    if (r.exact)
        return SolverResult{SolverResult::Multiple{{Expression::number(integer_number(sgn(target) * *r.exact))}}};
    double c = sgn(target) * r.value;
    if (!near_whole(c)) return std::nullopt;
    return SolverResult{SolverResult::Multiple{{Expression::float_value(c)}}};
}

// x⁴ + k with k <= 0: ± the real fourth root of -k.
std::optional<SolverResult> pure_fourth_roots(const Expression& equation, const Symbol& variable) {
    std::optional<std::int64_t> k = pure_power_constant(equation, variable, 4);
    if (!k || *k > 0) return std::nullopt;
    RealRoot r = real_root(-mpz_class(static_cast<long>(*k)), 4);
    if (r.exact)
        return SolverResult{SolverResult::Multiple{
            {Expression::number(integer_number(*r.exact)), Expression::number(integer_number(-*r.exact))}}};
    return SolverResult{SolverResult::Multiple{{Expression::float_value(r.value), Expression::float_value(-r.value)}}};
}

// ---- Probing and the rational candidates ----

// Adds the rational roots among the candidates that `roots` lacks.  Only
// for integer polynomials, where the theorem holds; the nonzero roots are
// those of P/x^m, so the lowest nonzero coefficient stands for the constant.
void add_rational_roots(const Expression& equation, const Symbol& variable, std::vector<mpq_class>& roots) {
    std::optional<DensePoly> dense = dense_form(equation, variable);
    if (!dense || dense->size() < 2) return;
    std::size_t most = dense->size() - 1;
    auto lowest = std::find_if(dense->begin(), dense->end(), [](std::int64_t c) { return c != 0; });
    for (const mpq_class& c : rational_root_candidates(*lowest, dense->back()).values) {
        if (roots.size() >= most) return;
        if (std::find(roots.begin(), roots.end(), c) == roots.end() && vanishes_at(*dense, c)) roots.push_back(c);
    }
}

SolverResult probe_roots(const Expression& equation, const Symbol& variable, std::size_t threshold) {
    std::vector<mpq_class> roots;
    for (std::int64_t i = -3; i <= 3; ++i)
        if (substitutes_to_zero(equation, variable, Expression::integer(i))) roots.emplace_back(static_cast<long>(i));
    if (roots.size() < threshold) add_rational_roots(equation, variable, roots);
    if (roots.empty()) return {SolverResult::NoSolution{}};
    std::sort(roots.begin(), roots.end());
    ExprList solutions;
    for (const mpq_class& r : roots) solutions.push_back(exact_root(r));
    if (solutions.size() >= threshold) return {SolverResult::Multiple{std::move(solutions)}};
    return {SolverResult::Partial{std::move(solutions)}};
}

SolverResult polynomial_roots(const Expression& equation, const Symbol& variable, std::uint32_t degree) {
    if (degree == 3) {
        if (auto r = pure_cube_root(equation, variable)) return std::move(*r);
        return PolynomialSolver::solve_cubic(equation, variable);
    }
    if (degree == 4) {
        if (auto r = pure_fourth_roots(equation, variable)) return std::move(*r);
        return PolynomialSolver::solve_quartic(equation, variable);
    }
    return {SolverResult::NoSolution{}};
}

}  // namespace

ExplainedResult PolynomialSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) {
    std::uint32_t degree = EquationAnalyzer::max_degree(equation, variable);
    std::string d = std::to_string(degree);
    std::vector<Step> steps;
    push(steps, message(MessageType::Introduction)
                    .with_param("equation", latex_or_display(equation))
                    .with_param("degree", d)
                    .with_param("degree_name", degree_name(degree)));
    push(steps, message(MessageType::Strategy)
                    .with_param("degree", d)
                    .with_param("strategy_description", strategy_description(degree)));
    candidate_steps(equation, variable, steps);
    SolverResult result = polynomial_roots(equation, variable, degree);
    result_steps(equation, variable, degree, result, steps);
    return explained(std::move(result), std::move(steps));
}

SolverResult PolynomialSolver::solve_cubic(const Expression& equation, const Symbol& variable) {
    return probe_roots(equation, variable, 3);
}

SolverResult PolynomialSolver::solve_quartic(const Expression& equation, const Symbol& variable) {
    return probe_roots(equation, variable, 4);
}

namespace polynomial_solver {

Expression substitute_variable(const Expression& e, const Symbol& variable, const Expression& value) {
    check_stack_depth();
    auto substituted = [&](const ExprList& list) {
        ExprList out;
        out.reserve(list.size());
        for (const Expression& item : list) out.push_back(substitute_variable(item, variable, value));
        return out;
    };
    switch (e.kind()) {
        case ExprKind::Symbol: return is_symbol(e, variable) ? value : e;
        case ExprKind::Add: return simplify_addition(substituted(e.operands())).simplify();
        case ExprKind::Mul: return simplify_multiplication(substituted(e.operands())).simplify();
        case ExprKind::Pow:
            return simplify_power(substitute_variable(e.base(), variable, value),
                                  substitute_variable(e.exponent(), variable, value))
                .simplify();
        case ExprKind::Function:
            return Expression::function(e.function_name(), substituted(e.function_args())).simplify();
        default: return e;
    }
}

}  // namespace polynomial_solver
}  // namespace zentrope
