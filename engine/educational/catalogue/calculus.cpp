// Templates for derivatives, integrals, limits, sums and series (category 5).

#include "educational/catalogue/message_catalogue.hpp"

namespace zentrope::catalogue {
namespace {

// Entries follow the same layout as the other catalogue tables: a category, kind and variant key,
// then a title, placeholder names and a body. Every key here is in the Calculus category, and each
// kind's variants are numbered from 0 without gaps. Several bodies hold non-ASCII symbols such as
// Σ, ∫, →, ≠, ∞ and ², so their bytes depend on the compiler's execution character set. Braces
// inside a formula, as in Σi^{power} or d^{order}, are placeholders too and must stay listed.
constexpr Entry kEntries[] = {
    // ---- Derivatives (the explained derivative looks up variant 0 of the six rules) ----
    {{Calculus, T::PowerRule, 0}, "Power Rule", {"expression", "exponent"},
     "Apply power rule: d/dx(x^n) = n*x^(n-1)\n"
     "For {expression}, we have n = {exponent}"},
    {{Calculus, T::PowerRule, 1}, "Power Rule Application", {"base", "exponent", "result"},
     "Differentiate {base}^{exponent}: bring the exponent down and lower it by one\n"
     "d/dx({base}^{exponent}) = {exponent}*{base}^({exponent}-1) = {result}"},
    {{Calculus, T::PowerRule, 2}, "Power Rule for Negative Exponents", {"expression", "exponent", "result"},
     "The power rule also holds for negative exponents: d/dx(x^n) = n*x^(n-1) for n < 0\n"
     "Write 1/x^k as x^(-k) first\n"
     "For {expression}, n = {exponent}, so the derivative is {result}"},
    {{Calculus, T::ChainRule, 0}, "Chain Rule", {"outer_function", "inner_function"},
     "Apply chain rule: d/dx(f(g(x))) = f'(g(x)) * g'(x)\n"
     "Outer function: {outer_function}\n"
     "Inner function: {inner_function}"},
    {{Calculus, T::ChainRule, 1}, "Chain Rule Step 1: Identify Functions",
     {"expression", "outer_function", "inner_function"},
     "Write {expression} as a composition f(g(x)):\n"
     "Outer function f(u) = {outer_function}\n"
     "Inner function g(x) = {inner_function}"},
    {{Calculus, T::ChainRule, 2}, "Chain Rule Step 2: Differentiate Outer",
     {"outer_function", "outer_derivative", "inner_function"},
     "Differentiate the outer function with respect to u:\n"
     "f(u) = {outer_function}, so f'(u) = {outer_derivative}\n"
     "Then put u = {inner_function} back in"},
    {{Calculus, T::ChainRule, 3}, "Chain Rule Step 3: Differentiate Inner", {"inner_function", "inner_derivative"},
     "Differentiate the inner function:\n"
     "g(x) = {inner_function}, so g'(x) = {inner_derivative}"},
    {{Calculus, T::ChainRule, 4}, "Chain Rule Step 4: Multiply", {"outer_derivative", "inner_derivative", "result"},
     "Multiply the two derivatives, f'(g(x)) * g'(x):\n"
     "({outer_derivative}) * ({inner_derivative}) = {result}"},
    {{Calculus, T::ProductRule, 0}, "Product Rule", {"first_function", "second_function"},
     "Apply product rule: d/dx(u*v) = u'*v + u*v'\n"
     "First function: {first_function}\n"
     "Second function: {second_function}"},
    {{Calculus, T::ProductRule, 1}, "Product Rule Step 1: Identify Factors", {"first_function", "second_function"},
     "Split the product into two factors:\n"
     "u = {first_function}\n"
     "v = {second_function}"},
    {{Calculus, T::ProductRule, 2}, "Product Rule Step 2: Differentiate Each",
     {"first_derivative", "second_derivative"},
     "Differentiate each factor on its own:\n"
     "u' = {first_derivative}\n"
     "v' = {second_derivative}"},
    {{Calculus, T::ProductRule, 3}, "Product Rule Step 3: Apply Formula",
     {"first_derivative", "second_function", "first_function", "second_derivative", "result"},
     "Combine the parts as u'*v + u*v':\n"
     "({first_derivative})*({second_function}) + ({first_function})*({second_derivative}) = {result}"},
    {{Calculus, T::QuotientRule, 0}, "Quotient Rule", {"numerator", "denominator"},
     "Apply quotient rule: d/dx(u/v) = (u'*v - u*v') / v^2\n"
     "Numerator: {numerator}\n"
     "Denominator: {denominator}"},
    {{Calculus, T::QuotientRule, 1}, "Quotient Rule Step 1: Identify Parts", {"numerator", "denominator"},
     "Name the parts of the quotient:\n"
     "u = {numerator} (the numerator)\n"
     "v = {denominator} (the denominator)"},
    {{Calculus, T::QuotientRule, 2}, "Quotient Rule Step 2: Differentiate",
     {"numerator_derivative", "denominator_derivative"},
     "Differentiate the numerator and the denominator:\n"
     "u' = {numerator_derivative}\n"
     "v' = {denominator_derivative}"},
    {{Calculus, T::QuotientRule, 3}, "Quotient Rule Step 3: Apply Formula",
     {"numerator_derivative", "denominator", "numerator", "denominator_derivative", "result"},
     "Combine the parts as (u'*v - u*v') / v^2:\n"
     "(({numerator_derivative})*({denominator}) - ({numerator})*({denominator_derivative})) / ({denominator})^2\n"
     "= {result}"},
    {{Calculus, T::ConstantRule, 0}, "Derivative of Constant", {"constant"},
     "The derivative of a constant is zero.\n"
     "d/dx({constant}) = 0"},
    {{Calculus, T::ConstantRule, 1}, "Constant Multiple Rule", {"constant", "function", "result"},
     "A constant factor stays in front of the derivative: d/dx(c*f(x)) = c*f'(x)\n"
     "d/dx({constant}*{function}) = {constant} * d/dx({function}) = {result}"},
    {{Calculus, T::VariableRule, 0}, "Derivative of Variable", {"variable"},
     "The derivative of {variable} with respect to {variable} is 1.\n"
     "d/d{variable}({variable}) = 1"},
    {{Calculus, T::ImplicitDifferentiation, 0}, "Implicit Differentiation", {"equation", "dependent", "independent"},
     "The equation {equation} defines {dependent} implicitly as a function of {independent}.\n"
     "Differentiate both sides with respect to {independent}, treating {dependent} as a function of "
     "{independent},\n"
     "then solve for d{dependent}/d{independent}."},
    {{Calculus, T::ImplicitDifferentiation, 1}, "Implicit Differentiation: Apply Chain Rule",
     {"term", "dependent", "independent", "result"},
     "Differentiate {term} with the chain rule, since {dependent} depends on {independent}:\n"
     "d/d{independent}({term}) = {result}"},
    {{Calculus, T::HigherOrderDerivative, 0}, "Higher Order Derivative", {"order", "variable", "expression"},
     "Differentiate {order} times in a row with respect to {variable}:\n"
     "d^{order}/d{variable}^{order} ({expression})\n"
     "Each derivative is the starting point of the next."},
    {{Calculus, T::HigherOrderDerivative, 1}, "Second Derivative", {"first_derivative", "second_derivative"},
     "The second derivative is the derivative of the first derivative:\n"
     "f'(x) = {first_derivative}\n"
     "f''(x) = {second_derivative}\n"
     "It tells how the slope changes (the concavity)."},
    {{Calculus, T::Introduction, 0}, "Derivative Introduction", {"expression", "variable"},
     "Find the derivative of {expression} with respect to {variable}.\n"
     "The derivative is the instantaneous rate of change: f'(x) = lim(h→0) (f(x+h) - f(x))/h"},
    {{Calculus, T::Strategy, 0}, "Differentiation Strategy", {"expression"},
     "To differentiate {expression}:\n"
     "1. Split sums and constant factors apart (linearity)\n"
     "2. Use the product or quotient rule for products and quotients\n"
     "3. Use the chain rule for functions of functions\n"
     "4. Finish with the basic rules for constants, powers and known functions"},

    // ---- Integrals ----
    {{Calculus, T::IntegrationPowerRule, 0}, "Power Rule for Integration", {},
     "Raise the exponent by one and divide by the new exponent:\n"
     "∫ x^n dx = x^(n+1)/(n+1) + C, for n ≠ -1\n"
     "For n = -1: ∫ x^(-1) dx = ln|x| + C"},
    {{Calculus, T::IntegrationPowerRule, 1}, "Apply Integration Power Rule",
     {"variable", "exponent", "new_exponent", "result"},
     "∫ {variable}^{exponent} d{variable} = {variable}^{new_exponent}/{new_exponent} + C\n"
     "= {result}"},
    {{Calculus, T::IntegrationConstant, 0}, "Integral of Constant", {"constant", "variable"},
     "The integral of a constant is the constant times the variable:\n"
     "∫ {constant} d{variable} = {constant}*{variable} + C"},
    {{Calculus, T::IntegrationConstant, 1}, "Constant Multiple Rule for Integration",
     {"constant", "function", "variable"},
     "A constant factor can be moved outside the integral:\n"
     "∫ {constant}*{function} d{variable} = {constant} * ∫ {function} d{variable}"},
    {{Calculus, T::USubstitution, 0}, "U-Substitution Method", {},
     "U-substitution reverses the chain rule.\n"
     "Look for an inner function u = g(x) whose derivative g'(x) also appears in the integrand:\n"
     "∫ f(g(x))*g'(x) dx = ∫ f(u) du"},
    {{Calculus, T::USubstitution, 1}, "U-Substitution Step 1: Choose u", {"substitution", "reason"},
     "Let u = {substitution}\n"
     "{reason}"},
    {{Calculus, T::USubstitution, 2}, "U-Substitution Step 2: Find du", {"substitution", "derivative", "variable"},
     "Differentiate u = {substitution}:\n"
     "du = {derivative} d{variable}"},
    {{Calculus, T::USubstitution, 3}, "U-Substitution Step 3: Substitute", {"integral_in_u", "result"},
     "Rewrite the integral in terms of u and integrate:\n"
     "{integral_in_u} = {result}"},
    {{Calculus, T::USubstitution, 4}, "U-Substitution Step 4: Back-Substitute", {"substitution", "result"},
     "Replace u by {substitution} to return to the original variable:\n"
     "{result} + C"},
    {{Calculus, T::IntegrationByParts, 0}, "Integration by Parts", {"u", "dv", "du", "v", "result"},
     "Integration by parts reverses the product rule: ∫ u dv = u*v - ∫ v du\n"
     "u = {u}, dv = {dv}\n"
     "du = {du}, v = {v}\n"
     "Result: {result}"},
    {{Calculus, T::IntegrationByParts, 1}, "Integration by Parts: LIATE Rule", {"u"},
     "Choose u by the LIATE order: Logarithmic, Inverse trigonometric, Algebraic, Trigonometric, Exponential.\n"
     "The factor that comes first becomes u; the rest is dv.\n"
     "Here u = {u}"},
    {{Calculus, T::DefiniteIntegral, 0}, "Definite Integral Evaluation", {"integrand", "variable", "lower", "upper"},
     "Evaluate ∫ {integrand} d{variable} from {variable} = {lower} to {variable} = {upper}\n"
     "Find an antiderivative first, then evaluate it at both bounds."},
    {{Calculus, T::DefiniteIntegral, 1}, "Fundamental Theorem of Calculus",
     {"antiderivative", "upper_value", "lower_value", "result"},
     "If F is an antiderivative of f, then ∫ f(x) dx from a to b = F(b) - F(a)\n"
     "F(x) = {antiderivative}\n"
     "F(b) - F(a) = {upper_value} - {lower_value} = {result}"},

    // ---- Limits ----
    {{Calculus, T::LimitDirectSubstitution, 0}, "Direct Substitution", {"variable", "point", "expression"},
     "Try substituting {variable} = {point} directly into {expression}.\n"
     "This works whenever the expression is continuous at that point."},
    {{Calculus, T::LimitDirectSubstitution, 1}, "Direct Substitution Result",
     {"variable", "point", "expression", "result"},
     "lim({variable}→{point}) {expression} = {result}\n"
     "The substitution gives a finite value, so this is the limit."},
    {{Calculus, T::LimitIndeterminateForm, 0}, "Indeterminate Form Detected", {"form"},
     "Direct substitution gives the indeterminate form {form}.\n"
     "Such a form can stand for any value: the expression has to be rewritten first."},
    {{Calculus, T::LimitIndeterminateForm, 1}, "Resolve Indeterminate Form", {"method", "rewritten_expression"},
     "Resolve the indeterminate form by {method}:\n"
     "{rewritten_expression}"},
    {{Calculus, T::LHopitalRule, 0}, "L'Hopital's Rule", {},
     "For a limit of the form 0/0 or ∞/∞:\n"
     "lim f(x)/g(x) = lim f'(x)/g'(x)\n"
     "provided the limit on the right exists."},
    {{Calculus, T::LHopitalRule, 1}, "L'Hopital's Rule Application",
     {"numerator_derivative", "denominator_derivative", "result"},
     "Differentiate the numerator and the denominator separately:\n"
     "f'(x) = {numerator_derivative}\n"
     "g'(x) = {denominator_derivative}\n"
     "The new limit is {result}"},
    {{Calculus, T::LimitLaws, 0}, "Limit Laws", {},
     "Limits respect the arithmetic operations:\n"
     "lim (f + g) = lim f + lim g\n"
     "lim (c*f) = c * lim f\n"
     "lim (f/g) = lim f / lim g, when lim g ≠ 0"},
    {{Calculus, T::LimitLaws, 1}, "Product Limit Law", {"first_limit", "second_limit", "result"},
     "The limit of a product is the product of the limits, when both exist:\n"
     "lim (f*g) = lim f * lim g\n"
     "{first_limit} * {second_limit} = {result}"},
    {{Calculus, T::OneSidedLimit, 0}, "One-Sided Limit", {"variable", "point", "direction", "result"},
     "Let {variable} approach {point} from the {direction} only.\n"
     "The one-sided limit is {result}"},
    {{Calculus, T::OneSidedLimit, 1}, "Compare One-Sided Limits", {"left_limit", "right_limit", "conclusion"},
     "Left-hand limit: {left_limit}\n"
     "Right-hand limit: {right_limit}\n"
     "The two-sided limit exists only when both agree: {conclusion}"},

    // ---- Sums and series ----
    {{Calculus, T::SummationIntroduction, 0}, "Summation Introduction", {"expression", "variable", "start", "end"},
     "Evaluate the sum Σ {expression} for {variable} = {start} to {end}.\n"
     "Look for a known pattern (arithmetic, geometric, power sum) with a closed form."},
    {{Calculus, T::SummationIntroduction, 1}, "Infinite Series Introduction", {"expression", "variable", "start"},
     "Evaluate the infinite series Σ {expression} for {variable} = {start} to ∞.\n"
     "The series has a value only if its partial sums converge."},
    {{Calculus, T::ArithmeticSeries, 0}, "Arithmetic Series Detected", {"first_term", "common_difference"},
     "Consecutive terms differ by a fixed amount: this is an arithmetic series.\n"
     "First term a = {first_term}, common difference d = {common_difference}"},
    {{Calculus, T::ArithmeticSeries, 1}, "Arithmetic Series Formula", {"count", "result"},
     "Sum of n terms: S = n/2 * (2a + (n-1)d), the number of terms times the average of the first and last\n"
     "With n = {count}: S = {result}"},
    {{Calculus, T::GeometricSeries, 0}, "Geometric Series Detected", {"first_term", "ratio"},
     "Each term is the previous one times a fixed factor: this is a geometric series.\n"
     "First term a = {first_term}, common ratio r = {ratio}"},
    {{Calculus, T::GeometricSeries, 1}, "Geometric Series Formula", {"count", "result"},
     "Sum of n terms: S = a(1 - r^n)/(1 - r), for r ≠ 1\n"
     "With n = {count}: S = {result}"},
    {{Calculus, T::GeometricSeries, 2}, "Infinite Geometric Series", {"ratio", "result"},
     "An infinite geometric series converges when |r| < 1, to S = a/(1 - r).\n"
     "Here r = {ratio}, so S = {result}"},
    {{Calculus, T::PowerSum, 0}, "Power Sum: Sum of Constants", {},
     "Sum of a constant: Σc from 1 to n = c*n\n"
     "Adding the same value n times multiplies it by n"},
    {{Calculus, T::PowerSum, 1}, "Power Sum: Sum of Integers", {},
     "Sum of integers: Σi from 1 to n = n(n+1)/2\n"
     "Pairing the first and last terms gives n/2 pairs, each summing to n+1"},
    {{Calculus, T::PowerSum, 2}, "Power Sum: Sum of Squares", {},
     "Sum of squares: Σi² from 1 to n = n(n+1)(2n+1)/6\n"
     "This formula sums the squares of the first n positive integers"},
    {{Calculus, T::PowerSum, 3}, "Power Sum: Sum of Cubes", {},
     "Sum of cubes: Σi³ from 1 to n = (n(n+1)/2)²\n"
     "The sum of the first n cubes is the square of the sum of the first n integers"},
    {{Calculus, T::PowerSum, 4}, "Power Sum: Higher Powers", {"power"},
     "Sum of higher powers: Σi^{power} from 1 to n\n"
     "Faulhaber's formula gives a polynomial in n of degree {power} + 1"},
    {{Calculus, T::ConvergenceTest, 0}, "Convergence Test", {"test", "conclusion"},
     "Test the series for convergence with the {test}:\n"
     "{conclusion}"},
    {{Calculus, T::ConvergenceTest, 1}, "Divergence Detected", {"reason"},
     "The series diverges: {reason}\n"
     "A divergent series has no finite sum."},

    // ---- General steps of a calculation ----
    {{Calculus, T::ApplyFormula, 0}, "Apply Formula", {"formula", "result"},
     "Apply the formula {formula}:\n"
     "{result}"},
    {{Calculus, T::SubstituteValues, 0}, "Substitute Values", {"values", "result"},
     "Substitute {values} into the formula:\n"
     "{result}"},
    {{Calculus, T::FinalResult, 0}, "Final Result", {"result"},
     "The final result is:\n"
     "{result}"},
    {{Calculus, T::FinalResult, 1}, "Simplified Result", {"expression", "result"},
     "Simplify {expression}:\n"
     "{result}\n"
     "This is the result in its simplest form."},
};

}  // namespace

// The returned span covers the static constant table and stays valid for the life of the program.
std::span<const Entry> calculus_templates() { return kEntries; }

}  // namespace zentrope::catalogue
