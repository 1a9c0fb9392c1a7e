/*
 * Solves a·x + b = 0 for one symbol. solve simplifies the equation, flattens it into terms, and
 * linear_form sorts each term into the coefficient of x or the rest; it then picks an infinite,
 * empty, partial or single result and builds the explanation strings only when the sink keeps
 * steps. The exported helpers flatten nested sums and products, negate with shortcuts for
 * integers, rationals, sums and integer-times-expression products, and divide exact numbers
 * exactly, building a fraction otherwise.
 */
#include "algebra/solvers/linear_solver.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

// The operands of nested nodes of `kind`, in order, at any depth.
ExprList flatten_operands(const Expression& e, ExprKind kind) {
    ExprList operands;
    // An explicit stack instead of recursion; children are pushed in reverse so they pop in their
    // original order, Add(a, Add(b, c), d) giving a, b, c, d.
    std::vector<const Expression*> pending{&e};
    while (!pending.empty()) {
        const Expression& next = *pending.back();
        pending.pop_back();
        if (!next.is(kind)) {
            operands.push_back(next);
            continue;
        }
        const ExprList& inner = next.operands();
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) pending.push_back(&*it);
    }
    return operands;
}

// a·x + b, split off the terms: a collects the coefficients of the terms
// that are x or a product with the factor x, b every other term.
struct LinearForm {
    // Both parts start at 0, so a term list with no terms reads as 0·x + 0.
    Expression coefficient = Expression::integer(0);
    Expression rest = Expression::integer(0);
};

LinearForm linear_form(const ExprList& terms, const Symbol& variable) {
    LinearForm form;
    auto add_to = [](Expression& sum, const Expression& addend) { sum = simplify_addition({sum, addend}); };
    for (const Expression& term : terms) {
        if (is_symbol(term, variable)) {
            add_to(form.coefficient, Expression::integer(1));
        } else if (term.is_mul()) {
            Expression coefficient = Expression::integer(1);
            bool has_variable = false;
            // Factors equal to x are left out and the others are multiplied together: 3·x·y adds
            // 3·y to the coefficient, while a product without x goes to the rest unchanged.
            for (const Expression& factor : flatten_product_factors(term)) {
                if (is_symbol(factor, variable)) {
                    has_variable = true;
                } else {
                    coefficient = simplify_multiplication({coefficient, factor});
                }
            }
            add_to(has_variable ? form.coefficient : form.rest, has_variable ? coefficient : term);
        } else {
            // Terms such as x² land here; solve's symbol check then catches them.
            add_to(form.rest, term);
        }
    }
    return form;
}

// Going through mpz_class keeps the negation of the most negative int64 from overflowing.
Expression negated_integer(std::int64_t n) { return Expression::number(integer_number(-mpz_class(n))); }

// 0·x + b = 0: every x for b = 0, none for a number b ≠ 0; for a b that
// holds other symbols it depends on their values, so nothing is claimed.
SolverResult degenerate_case(const Expression& rest, StepSink steps) {
    if (is_exactly_zero(rest)) {
        steps.add([] { return Step::new_("Special Case", "0x + 0 = 0 is always true"); });
        steps.add([] { return Step::new_("Result", "Infinite solutions - any value of x works"); });
        return {SolverResult::InfiniteSolutions{}};
    }
    // A rest that simplifies to a number is a proven non-zero constant, since exact zero was
    // handled above; any other rest still holds symbols.
    const bool proven = rest.simplify().is_number();
    if (steps.keeps_steps()) {
        std::string b = fmt_display(rest);
        steps.add([&] { return Step::new_("Special Case", "0x + " + b + " = 0 means " + b + " = 0"); });
        if (proven)
            steps.add([&] { return Step::new_("Contradiction", "But " + b + " ≠ 0, so no solution exists"); });
        else
            steps.add([&] {
                return Step::new_("Condition", "Every x solves it where " + b + " = 0, and none elsewhere");
            });
    }
    if (!proven) return {SolverResult::Partial{}};
    return {SolverResult::NoSolution{}};
}

}  // namespace

SolverResult LinearSolver::solve(const Expression& equation, const Symbol& variable, StepSink steps) {
    // The equation is simplified before flattening so that its sum terms come out in simplified
    // form.
    LinearForm form = linear_form(flatten_sum_terms(equation.simplify()), variable);
    const Expression& a = form.coefficient;
    const Expression& b = form.rest;
    auto given = [&] { return Step::new_("Given Equation", "We need to solve: " + fmt_display(equation) + " = 0"); };

    // Both parts zero means the equation vanishes identically, which degenerate_case reports as
    // infinite solutions.
    if (is_exactly_zero(a) && is_exactly_zero(b)) return degenerate_case(b, steps);
    // What still holds x after the split is not isolated by dividing: saying
    // "no solution" or returning an x-dependent "solution" would both be
    // wrong, so no root is reported and none is ruled out.
    if (contains_symbol(b, variable) || contains_symbol(a, variable)) {
        steps.add(given);
        steps.add([&] { return cannot_isolate_step(variable, contains_symbol(b, variable) ? b : a); });
        return {SolverResult::Partial{}};
    }
    // Past the symbol check, a zero coefficient leaves only an x-free b.
    if (is_exactly_zero(a)) return degenerate_case(b, steps);

    // x = −b / a: for 2x + 6, b = 6 negates to −6 and dividing by 2 gives −3.
    Expression negated_rest = negate_expression(b.simplify()).simplify();
    Expression solution = linear_solution(negated_rest, a.simplify()).simplify();
    if (steps.keeps_steps()) {
        std::string x(variable.text());
        std::string s = fmt_display(solution);
        steps.add(given);
        steps.add([&] { return Step::new_("Strategy", "Isolate " + x + " using inverse operations"); });
        steps.add([&] {
            return Step::new_("Identify Form",
                              "This has form: " + fmt_display(a) + "·" + x + " + " + fmt_display(b) + " = 0");
        });
        steps.add([&] {
            return Step::new_("Calculate", x + " = -(" + fmt_display(b) + ") ÷ " + fmt_display(a) + " = " + s);
        });
        steps.add([&] { return Step::new_("Solution", x + " = " + s); });
    }
    return {SolverResult::Single{std::move(solution)}};
}

ExplainedResult LinearSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) {
    return explained_by([&](StepSink steps) { return solve(equation, variable, steps); });
}

ExprList flatten_sum_terms(const Expression& e) { return flatten_operands(e, ExprKind::Add); }

ExprList flatten_product_factors(const Expression& e) { return flatten_operands(e, ExprKind::Mul); }

Expression negate_expression(const Expression& e) {
    check_stack_depth();
    // Integers are negated through negated_integer so that even the smallest int64 turns positive.
    if (e.is_number() && e.as_number().is_integer()) return negated_integer(e.as_number().as_integer());
    if (e.is_number() && e.as_number().is_rational()) {
        const BigRational& r = e.as_number().as_rational();
        // Only the numerator changes sign; the denominator and its reduced flag are kept.
        return Expression::number(Number::from_big_rational(BigRational{-r.numer, r.denom, r.reduced}));
    }
    // A sum is negated term by term and then simplified again.
    if (e.is_add()) {
        ExprList negated;
        negated.reserve(e.operands().size());
        for (const Expression& term : e.operands()) negated.push_back(negate_expression(term));
        return simplify_addition(negated);
    }
    if (e.is_mul() && e.operands().size() == 2 && e.operands()[0].is_number() &&
        e.operands()[0].as_number().is_integer()) {
        std::int64_t k = e.operands()[0].as_number().as_integer();
        // −1·u becomes u; any other integer k becomes −k, so 3·y gives −3·y.
        if (k == -1) return e.operands()[1];
        return Expression::mul({negated_integer(k), e.operands()[1]});
    }
    return simplify_multiplication({Expression::integer(-1), e});
}

Expression linear_solution(const Expression& numerator, const Expression& denominator) {
    check_stack_depth();
    Expression n = numerator.simplify();
    Expression d = denominator.simplify();
    // Exact numbers divide exactly (an Integer when whole).
    auto p = exact_value(n);
    auto q = exact_value(d);
    // Two exact numbers divide exactly: −6 over 2 gives the Integer −3.
    if (p && q) {
        // A zero denominator is left to the power rules, which make it undefined.
        if (sgn(*q) == 0) return Expression::div(std::move(n), std::move(d));
        return Expression::number(exact_number(*p / *q));
    }
    if (d.is_integer(1)) return n;
    // A leading −1 is moved outside the fraction, so (−1·u)/d becomes −(u/d).
    if (n.is_mul() && n.operands().size() == 2 && n.operands()[0].is_integer(-1))
        return Expression::mul({Expression::integer(-1), linear_solution(n.operands()[1], d)}).simplify();
    return Expression::function("fraction", {std::move(n), std::move(d)}).simplify();
}

}  // namespace zentrope
