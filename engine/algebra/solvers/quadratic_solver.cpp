/*
 * Solves a·x² + b·x + c = 0 step by step. The equation is simplified, and quadratic_coefficients
 * sorts each top-level term into a, b or c by the highest power of the variable among its factors.
 * solve returns Partial if any coefficient still holds the variable, hands a zero a to
 * linear_case, and otherwise records the discriminant steps before quadratic_roots gives exact
 * roots for exact coefficients or the two symbolic formula roots. The discriminant is shown as a
 * big integer when all three coefficients are integers; otherwise it is shown as a simplified
 * expression whose sign is found where it can be.
 */
#include "algebra/solvers/quadratic_solver.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "algebra/solvers/linear_solver.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/polynomial/roots/polynomial_roots.hpp"
#include "core/expression/display.hpp"
#include "core/expression/symbol_queries.hpp"
#include "evaluation/eval_numeric.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

// 1 for x, 2 for x^2, 0 for anything else.
int power_of_variable(const Expression& e, const Symbol& variable) {
    if (is_symbol(e, variable)) return 1;
    // Only exponents 2 and 1 count; x^3 or x^(1/2) return 0, so the caller keeps such a factor
    // inside a coefficient, where the variable stays visible.
    if (e.is_pow() && is_symbol(e.base(), variable)) {
        if (e.exponent().is_integer(2)) return 2;
        if (e.exponent().is_integer(1)) return 1;
    }
    return 0;
}

// ---- Integer coefficients: the discriminant shown exactly ----

struct IntegerQuadratic {
    // Big integers, so b·b − 4·a·c cannot overflow however large the coefficients are.
    mpz_class a, b, c;

    // For a = 1, b = -3, c = 2 this is 9 − 8 = 1.
    mpz_class discriminant() const { return b * b - 4 * a * c; }
};

std::optional<IntegerQuadratic> integer_quadratic(const Expression& a, const Expression& b, const Expression& c) {
    auto ia = exact_integer_of(a), ib = exact_integer_of(b), ic = exact_integer_of(c);
    // A rational, Float or symbolic coefficient sends the caller to the symbolic discriminant
    // instead.
    if (!ia || !ib || !ic) return std::nullopt;
    return IntegerQuadratic{*ia, *ib, *ic};
}

// ---- Other coefficients: symbolic ----

Expression symbolic_discriminant(const Expression& a, const Expression& b, const Expression& c) {
    // Built as b² + (−1)·(4ac) from simplified parts, then simplified once more as a whole.
    Expression four_ac = simplify_multiplication({Expression::integer(4), a, c});
    return simplify_addition({simplify_power(b, Expression::integer(2)),
                              simplify_multiplication({Expression::integer(-1), four_ac})})
        .simplify();
}

SolverResult symbolic_quadratic_roots(const Expression& a, const Expression& b, const Expression& c) {
    Expression root = Expression::sqrt(symbolic_discriminant(a, b, c));
    Expression minus_b = simplify_multiplication({Expression::integer(-1), b});
    Expression two_a = simplify_multiplication({Expression::integer(2), a});
    // The +√Δ root comes first, matching the order quadratic_roots promises.
    Expression plus = Expression::div(simplify_addition({minus_b, root}), two_a);
    Expression minus =
        Expression::div(simplify_addition({minus_b, simplify_multiplication({Expression::integer(-1), root})}), two_a);
    // Always two roots here, even where Δ might be 0 for some values of the symbols.
    return {SolverResult::Multiple{{std::move(plus), std::move(minus)}}};
}

// ---- The discriminant steps ----

std::optional<double> value_of(const Expression& e) {
    std::variant<double, MathError> value = evaluate_to_f64(e);
    const double* v = std::get_if<double>(&value);
    // An evaluation error or an infinite or NaN value counts as unknown.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return *v;
}

// The sign of a discriminant that is not an integer, where it is known:
// exactly for an exact number, as it is for a Float, and by its value for an
// expression without symbols when that value stands out from the rounding
// of b² and 4ac.  Unknown where it depends on symbols (x² + y: Δ = -4·y).
std::optional<int> discriminant_sign(const Expression& d, const QuadraticCoefficients& k) {
    if (d.is_number()) {
        const Number& n = d.as_number();
        // (v > 0) − (v < 0) gives 1, 0 or −1.
        if (n.is_float()) return (n.as_float() > 0) - (n.as_float() < 0);
        if (auto q = exact_value(n)) return sgn(*q);
    }
    // Any symbol left in Δ makes its sign depend on that symbol, as in the x² + y example.
    if (any_reachable_node(d, [](const Expression& e) { return e.is_symbol(); })) return std::nullopt;
    std::optional<double> v = value_of(d), a = value_of(k.a), b = value_of(k.b), c = value_of(k.c);
    if (!v || !a || !b || !c) return std::nullopt;
    // Relative threshold: with b² = 2 and 4|ac| = 2 the scale is 4, so |Δ| must exceed 4e-12 to
    // count; a leftover of 1e-15 from rounding stays unknown.
    const double scale = *b * *b + 4 * std::fabs(*a * *c);
    if (std::fabs(*v) <= 1e-12 * scale) return std::nullopt;
    return *v > 0 ? 1 : -1;
}

void add_discriminant_steps(const QuadraticCoefficients& k, StepSink steps) {
    // With no steps kept, the discriminant is never computed or formatted.
    if (!steps.keeps_steps()) return;
    std::string text;
    std::optional<int> sign;
    if (auto q = integer_quadratic(k.a, k.b, k.c)) {
        mpz_class d = q->discriminant();
        text = d.get_str();
        sign = sgn(d);
    } else {
        Expression d = symbolic_discriminant(k.a, k.b, k.c);
        text = fmt_display(d);
        sign = discriminant_sign(d, k);
    }
    // An unknown sign picks the first message; otherwise the sign of Δ chooses between complex,
    // repeated and distinct roots.
    const char* analysis = !sign       ? "Sign of Δ unknown: the kind of solutions depends on the sign of Δ"
                           : *sign < 0  ? "Δ < 0: Equation has two complex conjugate solutions"
                           : *sign == 0 ? "Δ = 0: Equation has one repeated real solution"
                                        : "Δ > 0: Equation has two distinct real solutions";
    steps.add([&] { return Step::new_("Compute Discriminant", "Discriminant Δ = b² - 4ac = " + text); });
    steps.add([&] { return Step::new_("Discriminant Analysis", analysis); });
}

Step solution_step(const SolverResult& roots) {
    if (auto* single = std::get_if<SolverResult::Single>(&roots.value))
        return Step::new_("Solution", "x = " + latex_or(single->solution, "solution"));
    // quadratic_roots returns only Single or a Multiple of two, so both[0] and both[1] exist.
    const ExprList& both = std::get<SolverResult::Multiple>(roots.value).solutions;
    return Step::new_("Solutions",
                      "x₁ = " + latex_or(both[0], "solution") + ", x₂ = " + latex_or(both[1], "solution"));
}

// ---- a = 0 ----

SolverResult linear_case(const QuadraticCoefficients& k, StepSink steps) {
    steps.add([] { return Step::new_("Special Case", "Coefficient a = 0, this is actually a linear equation"); });
    // With b = 0 the equation is c = 0 and does not depend on x at all.
    if (is_exactly_zero(k.b)) {
        if (is_exactly_zero(k.c)) {
            steps.add([] { return Step::new_("Degenerate Case", "0 = 0 is always true (infinite solutions)"); });
            return {SolverResult::InfiniteSolutions{}};
        }
        steps.add([] { return Step::new_("Degenerate Case", "Non-zero constant = 0 has no solution"); });
        // Proven only for a number: a constant with other symbols may be 0.
        return k.c.is_number() ? SolverResult{SolverResult::NoSolution{}} : SolverResult{SolverResult::Partial{}};
    }
    steps.add([&] {
        return Step::new_("Linear Solution",
                          "Solving linear equation: " + latex_or(k.b, "b") + "x + " + latex_or(k.c, "c") + " = 0");
    });
    // Integer b and c give the exact rational −c/b: b = 4, c = 6 gives −3/2; anything else stays a
    // symbolic quotient.
    auto ib = exact_integer_of(k.b), ic = exact_integer_of(k.c);
    Expression root = ib && ic ? Expression::number(exact_number(mpq_class(-*ic) / *ib))
                               : Expression::div(simplify_multiplication({Expression::integer(-1), k.c}), k.b);
    return {SolverResult::Single{std::move(root)}};
}

}  // namespace

QuadraticCoefficients quadratic_coefficients(const Expression& equation, const Symbol& variable) {
    // Every coefficient starts at 0, so a power that never appears leaves its coefficient 0.
    QuadraticCoefficients k{Expression::integer(0), Expression::integer(0), Expression::integer(0)};
    auto add_to = [](Expression& sum, const Expression& addend) { sum = simplify_addition({sum, addend}); };
    for (const Expression& term : flatten_sum_terms(equation)) {
        if (term.is_mul()) {
            Expression coefficient = Expression::integer(1);
            int power = 0;
            // Factors x and x² are dropped and set the term's power; every other factor is
            // multiplied into the coefficient, so 3·x²·y adds 3·y to a.
            for (const Expression& factor : flatten_product_factors(term)) {
                int p = power_of_variable(factor, variable);
                if (p == 0) coefficient = simplify_multiplication({coefficient, factor});
                power = std::max(power, p);
            }
            // A product without x or x² goes whole into c; otherwise its coefficient goes to a or
            // b.
            add_to(power == 2 ? k.a : power == 1 ? k.b : k.c, power == 0 ? term : coefficient);
            continue;
        }
        int power = power_of_variable(term, variable);
        // A lone x or x² adds 1; anything else, such as sin(x), is kept whole in c.
        add_to(power == 2 ? k.a : power == 1 ? k.b : k.c, power == 0 ? term : Expression::integer(1));
    }
    return k;
}

SolverResult quadratic_roots(const Expression& a, const Expression& b, const Expression& c) {
    // Exact coefficients give exact roots: rational, with the square root of
    // the discriminant's square-free part, or a complex pair with exact
    // parts.  (A zero a is the linear case, which callers settle first;
    // should one arrive here, the symbolic quotients by 0 come out undefined.)
    auto qa = exact_value(a), qb = exact_value(b), qc = exact_value(c);
    // All three coefficients must be exact and a non-zero before exact_quadratic_roots is used.
    if (qa && qb && qc && sgn(*qa) != 0) {
        std::vector<PolynomialRoot> roots = exact_quadratic_roots(*qa, *qb, *qc);
        // One root back means Δ = 0, a repeated root.
        if (roots.size() == 1) return {SolverResult::Single{std::move(roots[0].value)}};
        return {SolverResult::Multiple{{std::move(roots[0].value), std::move(roots[1].value)}}};
    }
    return symbolic_quadratic_roots(a, b, c);
}

SolverResult QuadraticSolver::solve(const Expression& equation, const Symbol& variable, StepSink steps) {
    // The equation is simplified first, and the coefficient scan reads that simplified sum.
    Expression simplified = equation.simplify();
    steps.add([&] { return Step::new_("Given Equation", "Solve: " + latex_or(simplified, "equation") + " = 0"); });

    QuadraticCoefficients k = quadratic_coefficients(simplified, variable);
    // Each coefficient is simplified again after its terms were summed.
    k = {k.a.simplify(), k.b.simplify(), k.c.simplify()};
    steps.add([&] {
        return Step::new_("Extract Coefficients", "Identified coefficients: a = " + latex_or(k.a, "a") +
                                                      ", b = " + latex_or(k.b, "b") + ", c = " + latex_or(k.c, "c"));
    });

    // The first coefficient that still holds the variable ends the solve: the equation is not
    // quadratic in it.
    for (const Expression* coefficient : {&k.a, &k.b, &k.c}) {
        if (!contains_symbol(*coefficient, variable)) continue;
        steps.add([&] { return cannot_isolate_step(variable, *coefficient); });
        return {SolverResult::Partial{}};
    }
    // Checked only after the variable test, so a = 0 here means the equation really is linear in
    // x.
    if (is_exactly_zero(k.a)) return linear_case(k, steps);

    steps.add([] {
        return Step::new_("Quadratic Formula", "Applying quadratic formula: x = (-b ± √(b² - 4ac)) / (2a)");
    });
    add_discriminant_steps(k, steps);
    SolverResult roots = quadratic_roots(k.a, k.b, k.c);
    steps.add([&] { return solution_step(roots); });
    return roots;
}

ExplainedResult QuadraticSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) {
    // explained_by supplies the StepSink and pairs the collected steps with the result.
    return explained_by([&](StepSink steps) { return solve(equation, variable, steps); });
}

}  // namespace zentrope
