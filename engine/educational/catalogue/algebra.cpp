// Templates for simplifying, expanding and factoring (category 4) and for
// general advice (category 6).

#include "educational/catalogue/message_catalogue.hpp"

namespace zentrope::catalogue {
namespace {

// Each entry is keyed by category, template kind and variant number, and variants of a kind run
// from 0 upward with no gaps. The key is followed by a title, the names of the placeholders, and a
// body whose {name} placeholders are exactly those names. Adjacent literals concatenate into one
// body, and each \n starts a new line of the message. An entry with an empty name list has a body
// that is fixed text.
constexpr Entry kEntries[] = {
    // ---- 4: algebra ----
    {{Algebra, T::CombineLikeTerms, 0}, "Combine Like Terms", {"expression", "result"},
     "Like terms have the same variables raised to the same powers.\n"
     "Add their coefficients and keep the variable part:\n"
     "{expression} = {result}"},
    {{Algebra, T::CombineLikeTerms, 1}, "Combining Like Terms Step", {"terms", "coefficients", "combined_term"},
     "Group the like terms: {terms}\n"
     "Add their coefficients: {coefficients}\n"
     "Result: {combined_term}"},
    {{Algebra, T::IdentityElement, 0}, "Identity Element", {},
     "An identity element leaves every value unchanged:\n"
     "a + 0 = a for addition\n"
     "a * 1 = a for multiplication"},
    {{Algebra, T::IdentityElement, 1}, "Additive Identity", {"expression"},
     "Adding zero changes nothing: a + 0 = a\n"
     "{expression} + 0 = {expression}"},
    {{Algebra, T::IdentityElement, 2}, "Multiplicative Identity", {"expression"},
     "Multiplying by one changes nothing: a * 1 = a\n"
     "{expression} * 1 = {expression}"},
    {{Algebra, T::IdentityElement, 3}, "Zero Property of Multiplication", {"expression"},
     "A product with a factor of zero is zero: a * 0 = 0\n"
     "{expression} * 0 = 0"},
    {{Algebra, T::Step, 0}, "Collect Variable Terms", {"variable", "equation"},
     "Move every term containing {variable} to one side and every other term to the other side:\n"
     "{equation}"},
    {{Algebra, T::Step, 1}, "Simplification Strategy", {},
     "To simplify an expression:\n"
     "1. Expand products and powers where it helps\n"
     "2. Combine like terms\n"
     "3. Apply the identity rules: a + 0 = a, a * 1 = a, a * 0 = 0"},
    {{Algebra, T::DistributiveProperty, 0}, "Distributive Property", {},
     "Multiplication distributes over addition:\n"
     "a(b + c) = ab + ac"},
    {{Algebra, T::DistributiveProperty, 1}, "Distribute Factor", {"factor", "sum", "result"},
     "Multiply {factor} by each term of {sum}:\n"
     "{factor}({sum}) = {result}"},
    {{Algebra, T::FoilMethod, 0}, "FOIL Method", {},
     "Multiply two binomials term by term in the order First, Outer, Inner, Last:\n"
     "(a + b)(c + d) = ac + ad + bc + bd"},
    {{Algebra, T::FoilMethod, 1}, "FOIL Expansion Steps", {"first", "outer", "inner", "last", "result"},
     "First: {first}\n"
     "Outer: {outer}\n"
     "Inner: {inner}\n"
     "Last: {last}\n"
     "Sum: {result}"},
    {{Algebra, T::BinomialExpansion, 0}, "Binomial Expansion", {"binomial", "exponent", "result"},
     "Expand ({binomial})^{exponent} with the binomial theorem:\n"
     "(a + b)^n = Σ C(n,k) * a^(n-k) * b^k for k = 0 to n\n"
     "Result: {result}"},
    {{Algebra, T::BinomialExpansion, 1}, "Perfect Square Expansion", {"first_term", "second_term", "result"},
     "The square of a sum: (a + b)^2 = a^2 + 2ab + b^2\n"
     "With a = {first_term} and b = {second_term}:\n"
     "{result}"},
    {{Algebra, T::BinomialExpansion, 2}, "Difference of Squares Pattern", {"first_term", "second_term", "result"},
     "A sum times a difference: (a + b)(a - b) = a^2 - b^2\n"
     "With a = {first_term} and b = {second_term}:\n"
     "{result}"},
    {{Algebra, T::CommonFactor, 0}, "Common Factor", {"expression", "common_factor"},
     "Every term of {expression} is divisible by {common_factor}.\n"
     "A factor that all terms share can be taken out of the whole sum: ab + ac = a(b + c)"},
    {{Algebra, T::CommonFactor, 1}, "Extract Common Factor", {"common_factor", "expression", "remaining_factor"},
     "Take {common_factor} out of every term:\n"
     "{expression} = {common_factor}({remaining_factor})"},
    {{Algebra, T::FactoringByGrouping, 0}, "Factoring by Grouping", {"expression"},
     "Factor {expression} by grouping:\n"
     "split the terms into pairs and factor each pair,\n"
     "then take out the binomial factor the pairs share."},
    {{Algebra, T::FactoringByGrouping, 1}, "Grouping Method Steps", {"grouped", "partially_factored", "factored"},
     "Group the terms: {grouped}\n"
     "Factor each group: {partially_factored}\n"
     "Take out the common binomial: {factored}"},
    {{Algebra, T::FactorQuadratic, 0}, "Factor Quadratic", {"quadratic", "product", "sum"},
     "To factor {quadratic}, find two numbers\n"
     "whose product is {product} and whose sum is {sum}."},
    {{Algebra, T::FactorQuadratic, 1}, "Quadratic Factoring Pattern",
     {"first_number", "second_number", "quadratic", "factored"},
     "The numbers {first_number} and {second_number} fit:\n"
     "{quadratic} = {factored}"},
    {{Algebra, T::FactorQuadratic, 2}, "Difference of Squares Factoring",
     {"expression", "first_term", "second_term", "factored"},
     "A difference of squares factors as a^2 - b^2 = (a + b)(a - b).\n"
     "{expression} has a = {first_term} and b = {second_term}:\n"
     "{expression} = {factored}"},
    {{Algebra, T::RationalExpression, 0}, "Simplify Rational Expression", {"numerator", "denominator"},
     "Simplify the fraction ({numerator}) / ({denominator})\n"
     "by factoring the numerator and the denominator and cancelling common factors."},
    {{Algebra, T::RationalExpression, 1}, "Cancel Common Factors", {"common_factor", "result"},
     "Cancel the common factor {common_factor} from the numerator and the denominator:\n"
     "{result}\n"
     "This holds wherever {common_factor} ≠ 0."},
    {{Algebra, T::RationalExpression, 2}, "Rational Expression Addition", {"common_denominator", "result"},
     "To add fractions, write them over a common denominator:\n"
     "a/b + c/d = (ad + bc)/(bd)\n"
     "Common denominator: {common_denominator}\n"
     "Sum: {result}"},
    {{Algebra, T::RationalExpression, 3}, "Rational Expression Multiplication", {"result"},
     "To multiply fractions, multiply the numerators and multiply the denominators:\n"
     "(a/b) * (c/d) = (ac)/(bd)\n"
     "Product: {result}"},

    // ---- 6: general advice ----
    {{GeneralMath, T::Insight, 0}, "Mathematical Insight", {"insight"},
     "{insight}\n"
     "Knowing why a method works makes it easier to choose the right one next time."},
    {{GeneralMath, T::Insight, 1}, "Problem-Solving Tip", {"tip"},
     "Tip: {tip}\n"
     "Check the answer by substituting it back into the original problem."},
};

}  // namespace

// The span views the constant table, which lives for the whole program, so callers may keep it.
std::span<const Entry> algebra_templates() { return kEntries; }

}  // namespace zentrope::catalogue
