/*
 * Integrates an expression in x in a restricted, Risch-style way, as one step of the integration
 * chain. risch_integrate sends integrands free of transcendentals to rational_result, unless they
 * are 1·d^-1 or a lone d^-1. rational_result does polynomial long division, integrates the
 * quotient term by term, takes one logarithm where the denominator is squarefree, and leaves the
 * rest as an unevaluated integral. Every other integrand goes to
 * solve_risch_differential_equation, which tries fixed patterns in a set order. Only a Solved
 * result becomes an answer. try_risch_integration declines again once the context records that
 * this strategy was attempted.
 */
#include "calculus/integrals/risch.hpp"

#include "calculus/derivatives/derivative.hpp"
#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/search_strategies.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "functions/registry/function_id.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope {
namespace {

using namespace notation;

// Filled only by split_numerator_denominator; the denominator is the base of the -1 power, not the
// power itself.
struct NumeratorDenominator {
    Expression numerator;
    Expression denominator;
};

// Only the integer exponent -1 counts: x^-2 is not a reciprocal here.
bool is_reciprocal(const Expression& e) { return e.is_pow() && e.exponent().is_integer(-1); }

// n·d^-1 written as a product of exactly two factors (either order) or as
// the lone power d^-1; only the exponent -1 counts.
std::optional<NumeratorDenominator> split_numerator_denominator(const Expression& e) {
    // A lone d^-1 reads as numerator 1, e.g. (x+1)^-1 gives {1, x+1}.
    if (is_reciprocal(e)) return NumeratorDenominator{integer(1), e.base()};
    if (!e.is_mul() || e.operands().size() != 2) return std::nullopt;
    const Expression& first = e.operands()[0];
    const Expression& second = e.operands()[1];
    // The second factor is checked first, so a^-1·b^-1 gives numerator a^-1 and denominator b.
    if (is_reciprocal(second)) return NumeratorDenominator{first, second.base()};
    if (is_reciprocal(first)) return NumeratorDenominator{second, first.base()};
    return std::nullopt;
}

bool is_unary_call(const Expression& e, FunctionId f) { return is_call(e, f) && e.function_args().size() == 1; }

bool is_call_of_variable(const Expression& e, FunctionId f, const Symbol& x) {
    return is_unary_call(e, f) && is_symbol(e.function_args()[0], x);
}

bool depends_on_variable(const Expression& e, const Symbol& x) { return occurs_in_arithmetic(e, x); }

// Any symbol counts, not only the variable, so logarithmic_term keeps a factor holding a parameter
// y with the x-dependent rest.
bool has_symbols(const Expression& e) {
    return any_reachable_node(e, [](const Expression& node) { return node.is_symbol(); });
}

// c with u = c·x: 1 for x itself, the other factors of a product that has x
// itself as a factor and no other factor with x.  A zero c (only in raw
// input) is refused: it would be divided by.
std::optional<Expression> linear_coefficient(const Expression& u, const Symbol& x) {
    if (is_symbol(u, x)) return integer(1);
    if (!u.is_mul()) return std::nullopt;
    ExprList others;
    bool has_variable = false;
    for (const Expression& factor : u.operands()) {
        // Only the first bare x is taken; a second x factor fails contains_symbol below, so x·x is
        // refused as not linear.
        if (!has_variable && is_symbol(factor, x)) {
            has_variable = true;
        } else if (contains_symbol(factor, x)) {
            return std::nullopt;
        } else {
            others.push_back(factor);
        }
    }
    if (!has_variable) return std::nullopt;
    // Every other factor is free of x, so 3·y·x gives c = 3·y.
    Expression c = others.size() == 1 ? others[0] : Expression::mul(std::move(others));
    if (c.is_number() && c.as_number().is_exactly(0)) return std::nullopt;
    return c;
}

bool is_minus_one(const Expression& e) {
    // Also accepts the unsimplified product of -1 and a numeric one, in either order.
    if (e.is_integer(-1)) return true;
    if (!e.is_mul() || e.operands().size() != 2) return false;
    const Expression& a = e.operands()[0];
    const Expression& b = e.operands()[1];
    auto is_number_one = [](const Expression& n) { return n.is_number() && n.as_number().is_one(); };
    return (a.is_integer(-1) && is_number_one(b)) || (b.is_integer(-1) && is_number_one(a));
}

// (x − 1)·e^x for x·e^x.
std::optional<Expression> integrate_x_times_exp(const Expression& u, const Expression& v, const Symbol& x) {
    if (!is_symbol(u, x) || !is_call_of_variable(v, FunctionId::Exp, x)) return std::nullopt;
    // The derivative of (x − 1)·e^x is e^x + (x − 1)·e^x = x·e^x; the exponent must be exactly x.
    return times(plus(Expression::symbol(x), integer(-1)), v);
}

// 1/(a·x + b) with x-free b: a and b.
std::optional<std::pair<Expression, Expression>> linear_denominator(const Expression& d, const Symbol& x) {
    // x gives (1, 0), a product c·x gives (c, 0), and a two-term sum needs one linear term and one
    // term free of x: 2·x + 3 gives (2, 3).
    if (is_symbol(d, x)) return std::make_pair(integer(1), integer(0));
    if (d.is_mul()) {
        if (auto a = linear_coefficient(d, x)) return std::make_pair(*a, integer(0));
        return std::nullopt;
    }
    if (!d.is_add() || d.operands().size() != 2) return std::nullopt;
    const Expression& t0 = d.operands()[0];
    const Expression& t1 = d.operands()[1];
    if (auto a = linear_coefficient(t0, x); a && !contains_symbol(t1, x)) return std::make_pair(*a, t1);
    if (auto a = linear_coefficient(t1, x); a && !contains_symbol(t0, x)) return std::make_pair(*a, t0);
    return std::nullopt;
}

bool is_known_non_elementary_quotient(const NumeratorDenominator& q, const Symbol& x) {
    const Expression& n = q.numerator;
    const Expression& d = q.denominator;
    // Only an argument that is exactly x is recognised: e^(2·x)/x is not.
    if (is_symbol(d, x) && (is_call_of_variable(n, FunctionId::Exp, x) || is_call_of_variable(n, FunctionId::Sin, x))) return true;
    return n.is_number() && n.as_number().is_one() &&
           (is_call_of_variable(d, FunctionId::Ln, x) || is_call_of_variable(d, FunctionId::Log, x));
}

// e^(±x²), the sign written as factors -1.
RdeResult exponential_of_square(const Expression& exponential, const Symbol& x) {
    const Expression* u = &exponential.function_args()[0];
    // Peels factors -1 level by level, so e^(-1·x^2) and nested -1·(-1·x^2) both reach x^2. A
    // coefficient other than -1, as in e^(2·x^2), leaves the shape Unsolved.
    while (u->is_mul()) {
        const ExprList& factors = u->operands();
        if (factors.size() != 2) return {RdeResult::Unsolved{}};
        if (is_minus_one(factors[0]))
            u = &factors[1];
        else if (is_minus_one(factors[1]))
            u = &factors[0];
        else
            return {RdeResult::Unsolved{}};
    }
    if (u->is_pow() && is_symbol(u->base(), x) && u->exponent().is_integer(2)) return {RdeResult::NonElementary{}};
    return {RdeResult::Unsolved{}};
}

// ---- The rational path ----

Expression log_abs_of(Expression u) { return call("ln", call("abs", std::move(u))); }

// ∫ of a polynomial quotient term by term; what is not a number, the
// variable, a power of it or a constant multiple of those stays unevaluated.
Expression integrate_polynomial_terms(const Expression& e, const Symbol& x) {
    // A symbol other than x, a product with two or more x-dependent factors, and any power other
    // than x^number all stay unevaluated rather than being guessed.
    check_stack_depth();
    const Expression v = Expression::symbol(x);
    switch (e.kind()) {
        case ExprKind::Number: return times(e, v);
        case ExprKind::Symbol:
            if (is_symbol(e, x)) return times(fraction(1, 2), power(v, integer(2)));
            return unevaluated_integral(e, x);
        case ExprKind::Add: {
            ExprList terms;
            for (const Expression& term : e.operands()) terms.push_back(integrate_polynomial_terms(term, x));
            return Expression::add(std::move(terms)).simplify();
        }
        case ExprKind::Mul: {
            Expression constant = integer(1), dependent = integer(1);
            std::size_t dependent_count = 0;
            for (const Expression& factor : e.operands()) {
                if (depends_on_variable(factor, x)) {
                    dependent = times(dependent, factor);
                    ++dependent_count;
                } else {
                    constant = times(constant, factor);
                }
            }
            // An unsimplified product such as x·x^2 is left unevaluated rather than combined.
            if (dependent_count >= 2) return unevaluated_integral(e, x);
            return times(constant, integrate_polynomial_terms(dependent, x)).simplify();
        }
        case ExprKind::Pow: {
            if (!is_symbol(e.base(), x) || !e.exponent().is_number()) break;
            const Expression raised = Expression::add({e.exponent(), integer(1)});
            // x^-1 has the logarithm as antiderivative, not x^0/0.
            if (is_exactly_zero(raised)) return log_abs_of(v);
            // x^3 gives x^4·4^-1, which simplify writes as x^4/4.
            return times(Expression::pow(v, raised), Expression::pow(raised, integer(-1))).simplify();
        }
        default: break;
    }
    return unevaluated_integral(e, x);
}

std::optional<std::int64_t> negative_integer_exponent(const Expression& factor) {
    if (!factor.is_pow() || !factor.exponent().is_number() || !factor.exponent().as_number().is_integer())
        return std::nullopt;
    // The negative exponent is returned as is, e.g. -3 for (x+1)^-3; rational_result negates it to
    // build the denominator power.
    const std::int64_t e = factor.exponent().as_number().as_integer();
    if (e >= 0) return std::nullopt;
    return e;
}

struct LogTerm {
    Expression coefficient;
    Expression argument;
};

// The logarithm of a squarefree denominator: the remainder is the
// derivative of the denominator, or a number times it.
std::optional<LogTerm> logarithmic_term(const Expression& remainder, const Expression& denominator,
                                        const Expression& derivative) {
    // Exact equality with the derivative gives coefficient 1; otherwise only a product whose
    // symbol-free factors multiply out to the constant qualifies.
    if (remainder == derivative) return LogTerm{integer(1), denominator};
    if (!remainder.is_mul()) return std::nullopt;
    Expression constant = integer(1), rest = integer(1);
    for (const Expression& factor : remainder.operands()) {
        if (has_symbols(factor))
            rest = times(rest, factor);
        else
            constant = times(constant, factor);
    }
    // Both sides are simplified so that an equal derivative written in another order still
    // matches.
    if (rest.simplify() != derivative.simplify()) return std::nullopt;
    return LogTerm{constant.simplify(), denominator};
}

// A rational integrand with a negative power: the polynomial part, the
// logarithm when the remainder is (a multiple of) the denominator's
// derivative and the denominator is squarefree, and the rest unevaluated.
// Nothing without a negative power, so that the basic rules answer.
std::optional<Expression> rational_result(const Expression& a, const Symbol& x) {
    // A lone power d^-1 is no product and is declined here; such a quotient is handled by the
    // solver instead.
    if (!a.is_mul()) return std::nullopt;
    ExprList numerator, denominator;
    for (const Expression& factor : a.operands()) {
        // x·(x+1)^-2 splits into numerator x and denominator (x+1)^2.
        if (std::optional<std::int64_t> e = negative_integer_exponent(factor))
            denominator.push_back(power(factor.base(), Expression::number(integer_number(-mpz_class(*e)))));
        else
            numerator.push_back(factor);
    }
    if (denominator.empty()) return std::nullopt;
    const Expression n = numerator.size() == 1 ? numerator[0] : Expression::mul(numerator);
    const Expression d = denominator.size() == 1 ? denominator[0] : Expression::mul(denominator);
    // A zero denominator is undefined; that is not the step's to decide.
    if (is_exactly_zero(d)) return std::nullopt;
    // A zero numerator integrates to 0 without dividing.
    if (is_exactly_zero(n)) return integer(0);

    // The division gives n = quotient·d + remainder.
    auto [quotient, remainder] = polynomial_long_division(n, d, x);
    // A division too large to write out decides nothing here.
    if (is_unevaluated_division(quotient)) return std::nullopt;
    ExprList terms;
    Expression polynomial_part = integrate_polynomial_terms(quotient, x);
    if (!polynomial_part.is_integer(0)) terms.push_back(std::move(polynomial_part));
    if (!is_exactly_zero(remainder)) {
        std::optional<LogTerm> log_term;
        // The size check comes before taking the derivative and gcd, which can grow large.
        if (is_small_enough_to_guess_on(d)) {
            // With repeated factors (a gcd other than 1), or a gcd that could
            // not be decided, no logarithm is taken: the remainder over such
            // a denominator is no logarithmic derivative.
            const Expression d1 = derivative(d, x);
            std::optional<Expression> common = univariate_gcd(d, d1);
            // d = (x+1)^2 has d′ = 2·(x+1) and gcd x+1, so no logarithm is taken and the remainder
            // stays unevaluated.
            if (common && common->is_integer(1)) log_term = logarithmic_term(remainder, d, d1);
        }
        if (log_term)
            terms.push_back(times(log_term->coefficient, log_abs_of(log_term->argument)));
        else
            terms.push_back(unevaluated_integral(Expression::div(remainder, d), x));
    }
    // Empty only when the quotient integrated to 0 and the remainder was zero.
    if (terms.empty()) return integer(0);
    if (terms.size() == 1) return terms[0];
    return Expression::add(std::move(terms)).simplify();
}

}  // namespace

bool is_free_of_transcendentals(const Expression& e) {
    return !any_reachable_node(
        e,
        [](const Expression& node) {
            // The predicate marks nodes that count as transcendental, so any node kind not listed
            // counts as one.
            switch (node.kind()) {
                case ExprKind::Number:
                case ExprKind::Symbol:
                case ExprKind::Constant:
                case ExprKind::Add:
                case ExprKind::Mul: return false;
                case ExprKind::Pow:
                    // A non-integer or symbolic exponent counts as transcendental, e.g. x^(1/2) or
                    // 2^x.
                    return !node.exponent().is_number() || !node.exponent().as_number().is_integer();
                case ExprKind::Function:
                    return has(node.function_id(), FunctionProperty::MakesIntegrandTranscendental);
                default: return true;
            }
        },
        CallArguments::Skipped);
}

// Order matters: a linear exponential is solved before exponential_of_square is reached. e^(3·x)
// gives e^(3·x)/3.
RdeResult solve_risch_differential_equation(const Expression& f, const Symbol& x) {
    if (is_unary_call(f, FunctionId::Exp))
        if (std::optional<Expression> c = linear_coefficient(f.function_args()[0], x))
            return {RdeResult::Solved{Expression::div(f, *c)}};
    const std::optional<NumeratorDenominator> quotient = split_numerator_denominator(f);
    // 1/(2·x + 3) gives ln(2·x + 3)/2; the logarithm is written without abs.
    if (quotient && quotient->numerator.is_number() && quotient->numerator.as_number().is_exactly(1)) {
        if (auto linear = linear_denominator(quotient->denominator, x)) {
            const auto& [a, b] = *linear;
            const Expression ax = times(a, Expression::symbol(x));
            // A zero b drops the +0: 1/(5·x) gives ln(5·x)/5.
            const Expression inner = b.is_integer(0) ? ax : plus(ax, b);
            return {RdeResult::Solved{Expression::div(call("ln", inner), a)}};
        }
    }
    // A two-factor quotient whose numerator simplifies to the denominator's derivative gives ln of
    // the denominator, again without abs.
    if (quotient && is_small_enough_to_guess_on(quotient->denominator) &&
        derivative(quotient->denominator, x).simplify() == quotient->numerator.simplify())
        return {RdeResult::Solved{call("ln", quotient->denominator)}};
    if (f.is_mul() && f.operands().size() == 2) {
        const Expression& first = f.operands()[0];
        const Expression& second = f.operands()[1];
        if (auto r = integrate_x_times_exp(first, second, x)) return {RdeResult::Solved{*r}};
        if (auto r = integrate_x_times_exp(second, first, x)) return {RdeResult::Solved{*r}};
    }
    // Recognition comes after every solving rule, so a shape both solvable and listed here is
    // solved.
    if (quotient && is_known_non_elementary_quotient(*quotient, x)) return {RdeResult::NonElementary{}};
    if (is_unary_call(f, FunctionId::Exp)) return exponential_of_square(f, x);
    return {RdeResult::Unsolved{}};
}

std::optional<Expression> risch_integrate(const Expression& f, const Symbol& x) {
    check_stack_depth();
    const std::optional<NumeratorDenominator> quotient = split_numerator_denominator(f);
    // A quotient with numerator exactly 1 skips the rational path and goes to the solver, where
    // 1/(a·x + b) gets its logarithm.
    const bool rational = !(quotient && quotient->numerator.is_integer(1)) && is_free_of_transcendentals(f);
    if (rational) {
        // A literal 0 is no product and would make rational_result decline, so it is answered
        // here.
        if (f.is_integer(0)) return integer(0);
        return rational_result(f, x);
    }
    RdeResult solved = solve_risch_differential_equation(f, x);
    // NonElementary and Unsolved both make the step decline, so the chain goes on.
    if (auto* s = std::get_if<RdeResult::Solved>(&solved.value)) return std::move(s->antiderivative);
    return std::nullopt;
}

std::optional<Expression> try_risch_integration(const StrategyContext& context, const Expression& f, const Symbol& x) {
    // Declines when the context records this strategy as already attempted, so it does not run
    // twice.
    if (context.was_attempted(IntegrationStrategy::Risch)) return std::nullopt;
    return risch_integrate(f, x);
}

}  // namespace zentrope
