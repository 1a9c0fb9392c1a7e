#include "algebra/solvers/matrix_equation_solver.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/math_error.hpp"
#include "core/expression/symbol_queries.hpp"
#include "matrices/unified/matrix.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

enum class Side : std::uint8_t { Left, Right };

// A·X = B (left) or X·A = B (right).
struct Division {
    Side side;
    Expression a;
    Expression b;
};

// The product A·X (left) or X·A (right) of `product`, with A free of X.
std::optional<Expression> divisor_of(const Expression& product, const Symbol& variable, Side side) {
    if (!product.is_mul() || product.operands().size() != 2) return std::nullopt;
    const Expression& unknown = product.operands()[side == Side::Left ? 1 : 0];
    const Expression& a = product.operands()[side == Side::Left ? 0 : 1];
    if (!is_symbol(unknown, variable) || contains_symbol(a, variable)) return std::nullopt;
    return a;
}

// The division of that side in the simplified equation: the product alone
// (B = 0) or followed by one more term (B its negation).  B must be free of
// X too: otherwise isolating X solves nothing.
std::optional<Division> recognise(const Expression& s, const Symbol& variable, Side side) {
    bool with_term = s.is_add() && s.operands().size() == 2;
    std::optional<Expression> a = divisor_of(with_term ? s.operands()[0] : s, variable, side);
    if (!a) return std::nullopt;
    Expression b = with_term ? Expression::mul({Expression::integer(-1), s.operands()[1]}).simplify()
                             : Expression::integer(0);
    if (contains_symbol(b, variable)) return std::nullopt;
    return Division{side, std::move(*a), std::move(b)};
}

// Why A has no inverse, when that is certain: a zero, a literal matrix
// that is not square, or one whose determinant is exactly 0.  (A⁻¹·B would
// name a matrix that does not exist.)  Symbolic A is taken as invertible.
std::optional<std::string> why_not_invertible(const Expression& a) {
    if (a.is_literal_zero()) return "Cannot invert zero matrix";
    if (!a.is(ExprKind::Matrix)) return std::nullopt;
    std::variant<Expression, MathError> determinant = Matrix::determinant(a.as_matrix());
    if (std::holds_alternative<MathError>(determinant)) return "Cannot invert non-square matrix";
    if (is_exactly_zero(std::get<Expression>(determinant))) return "Cannot invert singular matrix";
    return std::nullopt;
}

SolverResult solve_division(const Division& d, const Symbol& variable, StepSink steps) {
    if (steps.keeps_steps()) {
        std::string x(variable.text()), a = fmt_display(d.a), b = fmt_display(d.b);
        if (d.side == Side::Left) {
            steps.add([&] { return Step::new_("Pattern", "Identified left division: " + a + " * " + x + " = " + b); });
            steps.add([&] {
                return Step::new_("Solution Method", x + " = " + a + "^(-1) * " + b + " (inverse applied on LEFT)");
            });
        } else {
            steps.add([&] { return Step::new_("Pattern", "Identified right division: " + x + " * " + a + " = " + b); });
            steps.add([&] {
                return Step::new_("Solution Method", x + " = " + b + " * " + a + "^(-1) (inverse applied on RIGHT)");
            });
        }
    }
    if (std::optional<std::string> reason = why_not_invertible(d.a)) {
        // A singular A leaves A·X = B without a solution or with many:
        // nothing is claimed either way.
        steps.add([&] {
            return Step::new_("Error", SolverError{SolverError::Kind::InvalidEquation, std::move(*reason)}.fmt_debug());
        });
        return {SolverResult::Partial{}};
    }
    Expression inverse = simplify_power(d.a, Expression::integer(-1));
    Expression solution =
        (d.side == Side::Left ? simplify_multiplication({inverse, d.b}) : simplify_multiplication({d.b, inverse}))
            .simplify();
    steps.add([&] { return Step::new_("Result", std::string(variable.text()) + " = " + fmt_display(solution)); });
    return {SolverResult::Single{std::move(solution)}};
}

}  // namespace

SolverResult MatrixEquationSolver::solve(const Expression& equation, const Symbol& variable, StepSink steps) {
    steps.add([&] {
        return Step::new_("Given Equation",
                          "Solve " + fmt_display(equation) + " = 0 for " + std::string(variable.text()));
    });
    if (!equation.is_noncommutative()) {
        steps.add([] {
            return Step::new_("Analysis", "All symbols are commutative - use standard linear solver instead");
        });
        return {SolverResult::Partial{}};
    }
    steps.add([] { return Step::new_("Analysis", "Detected noncommutative symbols (matrix/operator/quaternion)"); });
    Expression simplified = equation.simplify();
    for (Side side : {Side::Left, Side::Right}) {
        if (std::optional<Division> d = recognise(simplified, variable, side))
            return solve_division(*d, variable, steps);
    }
    steps.add([] { return Step::new_("Result", "Could not identify left or right division pattern"); });
    return {SolverResult::Partial{}};
}

ExplainedResult MatrixEquationSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) {
    return explained_by([&](StepSink steps) { return solve(equation, variable, steps); });
}

}  // namespace zentrope
