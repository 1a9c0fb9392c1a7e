#pragma once
// What the integration tests share: the variable x, small builders, and the
// check that an antiderivative differentiates back to its integrand, by a
// central difference quotient at a few points.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "calculus/integrals/integrand_queries.hpp"
#include "core/expression/structural_text.hpp"
#include "core/expression/symbol_queries.hpp"
#include "evaluation/point_evaluation.hpp"
#include "test_support.hpp"

namespace zentrope::testing {

inline const Symbol& x_symbol() {
    static const Symbol x = Symbol::new_("x");
    return x;
}
inline Expression call(const char* name, Expression arg) { return fn(name, {std::move(arg)}); }
inline Expression times(Expression a, Expression b) { return Expression::mul({std::move(a), std::move(b)}); }
inline Expression rational(long n, long d) { return *Expression::rational(n, d); }

// What integrating f may give when the chain cannot finish or f is deep:
// the integral of f (as written or in canonical form) left unevaluated, or
// an answer whose unfinished pieces, if any, are unevaluated integrals in x
// (the chain's depth bound leaves them).  Read without recursion, so f may
// be of any depth the integrator answers for.
inline bool is_unevaluated_integral_in_x(const Expression& e) {
    return is_unevaluated_integral(e) &&
           std::get<CalculusData::Integral>(e.as_calculus().value).variable == x_symbol();
}
inline ::testing::AssertionResult is_unevaluated_or_finished(const Expression& result, const Expression& f) {
    if (is_unevaluated_integral_in_x(result)) {
        const auto& integral = std::get<CalculusData::Integral>(result.as_calculus().value);
        const std::uint64_t integrand = integral.integrand.structure_hash();
        if (integrand == f.structure_hash() || integrand == f.simplify().structure_hash())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "an unevaluated integral of another integrand";
    }
    const bool stray = any_reachable_node(
        result, [](const Expression& e) { return e.is(ExprKind::Calculus) && !is_unevaluated_integral_in_x(e); });
    if (stray) return ::testing::AssertionFailure() << "a calculus node that is no unevaluated integral in x";
    return ::testing::AssertionSuccess();
}

// cot, sec and csc as the reciprocals the numeric evaluator knows.
inline Expression with_reciprocal_functions(const Expression& e) {
    static const std::pair<const char*, const char*> kReciprocals[] = {{"cot", "tan"}, {"sec", "cos"}, {"csc", "sin"}};
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: {
            ExprList operands;
            for (const Expression& operand : e.operands()) operands.push_back(with_reciprocal_functions(operand));
            return e.is_add() ? Expression::make_add(std::move(operands)) : Expression::make_mul(std::move(operands));
        }
        case ExprKind::Pow:
            return Expression::make_pow(with_reciprocal_functions(e.base()), with_reciprocal_functions(e.exponent()));
        case ExprKind::Function: {
            ExprList args;
            for (const Expression& arg : e.function_args()) args.push_back(with_reciprocal_functions(arg));
            for (const auto& [name, reciprocal] : kReciprocals)
                if (e.function_name() == name) return Expression::make_pow(fn(reciprocal, {args[0]}), num(-1));
            return Expression::function(e.function_name(), std::move(args));
        }
        default: return e;
    }
}

// The value at x = point, with y = 1.3.
inline double value_at(const Expression& e, double point) {
    static const std::string names[] = {"x", "y"};
    const double values[] = {point, 1.3};
    return evaluate_at_values(with_reciprocal_functions(e), names, values);
}

// F' = f at each point, F' by a central difference quotient.
inline void expect_antiderivative(const Expression& F, const Expression& f, std::vector<double> points) {
    for (double p : points) {
        const double h = 1e-5;
        const double slope = (value_at(F, p + h) - value_at(F, p - h)) / (2 * h);
        const double value = value_at(f, p);
        ASSERT_TRUE(std::isfinite(value)) << structural_text(f) << " at " << p;
        EXPECT_NEAR(slope, value, 1e-6 * std::max(1.0, std::fabs(value)))
            << structural_text(F) << " for " << structural_text(f) << " at " << p;
    }
}

inline const std::vector<double> kPositivePoints = {0.3, 0.7, 1.1};

}  // namespace zentrope::testing
