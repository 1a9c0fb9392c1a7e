// Templates for equations in one variable and for systems: categories 0 to 3.

#include "educational/catalogue/message_catalogue.hpp"

namespace zentrope::catalogue {
namespace {

// Each key is category, message type and an index that tells apart the variants of one pair.
// Linear Error 0 is the no-solution case and Error 1 the every-value case. System Result 0, 1 and
// 2 are one solution, no solution and infinitely many. For substitution and elimination, index 0
// is the introduction and index n is the step numbered n in its title. As an example, the
// discriminant template filled with b = 3, a = 1, c = 2 and discriminant = 1 reads "(3)^2 - 4 *
// (1) * (2) = 1" on its second line.
constexpr Entry kEntries[] = {
    // ---- 0: linear equations ----
    {{LinearEquation, T::Introduction, 0}, "Given Equation", {"equation", "variable"},
     "We need to solve: {equation} = 0\n"
     "This is a linear equation because {variable} appears only to the first power."},
    {{LinearEquation, T::Strategy, 0}, "Solution Strategy", {"variable"},
     "To solve for {variable}, isolate it on one side of the equation:\n"
     "1. Move the constant term to the other side\n"
     "2. Divide both sides by the coefficient of {variable}"},
    {{LinearEquation, T::Step, 0}, "Move Constant Term", {"constant", "variable_term", "right_side"},
     "Subtract {constant} from both sides:\n"
     "{variable_term} = {right_side}"},
    {{LinearEquation, T::Calculation, 0}, "Divide by Coefficient", {"coefficient", "variable", "solution"},
     "Divide both sides by the coefficient {coefficient}:\n"
     "{variable} = {solution}"},
    {{LinearEquation, T::Result, 0}, "Solution Found", {"variable", "solution"},
     "The solution is {variable} = {solution}\n"
     "This is the only value that makes the equation true."},
    {{LinearEquation, T::Verification, 0}, "Verify Solution", {"variable", "solution", "substituted", "result"},
     "Substitute {variable} = {solution} back into the original equation:\n"
     "{substituted} = {result}\n"
     "Both sides agree, so the solution is correct."},
    {{LinearEquation, T::Error, 0}, "No Solution", {"equation"},
     "The equation {equation} = 0 reduces to a false statement such as 1 = 0.\n"
     "No value of the variable can make it true, so there is no solution."},
    {{LinearEquation, T::Error, 1}, "Infinite Solutions", {"equation", "variable"},
     "The equation {equation} = 0 reduces to 0 = 0, which is always true.\n"
     "Every value of {variable} is a solution."},

    // ---- 1: quadratic equations ----
    {{QuadraticEquation, T::Introduction, 0}, "Quadratic Equation", {"equation", "variable"},
     "Solve the quadratic equation: {equation} = 0\n"
     "It is quadratic because the highest power of {variable} is 2."},
    {{QuadraticEquation, T::Strategy, 0}, "Quadratic Formula", {},
     "For quadratic equations ax^2 + bx + c = 0, we use the quadratic formula:\n"
     "x = (-b +/- sqrt(b^2 - 4ac)) / (2a)"},
    {{QuadraticEquation, T::Step, 0}, "Identify Coefficients", {"a", "b", "c"},
     "Compare with the standard form ax^2 + bx + c = 0:\n"
     "a = {a}\n"
     "b = {b}\n"
     "c = {c}"},
    {{QuadraticEquation, T::Calculation, 0}, "Calculate Discriminant", {"b", "a", "c", "discriminant"},
     "The discriminant is b^2 - 4ac:\n"
     "({b})^2 - 4 * ({a}) * ({c}) = {discriminant}\n"
     "Positive: two real roots; zero: one repeated root; negative: two complex roots."},
    {{QuadraticEquation, T::Result, 0}, "Solutions", {"variable", "solutions"},
     "The solutions of the quadratic equation are:\n"
     "{variable} = {solutions}"},

    // ---- 2: systems of equations ----
    {{SystemEquation, T::Introduction, 0}, "System of Equations", {"equations", "variables"},
     "Solve the system of equations:\n"
     "{equations}\n"
     "Unknowns: {variables}"},
    {{SystemEquation, T::Strategy, 0}, "Solution Method", {"method", "reason"},
     "Method chosen: {method}\n"
     "{reason}"},
    {{SystemEquation, T::SubstitutionMethod, 0}, "Substitution Method Introduction", {},
     "The substitution method solves one equation for one variable\n"
     "and replaces that variable in the other equations.\n"
     "Each substitution removes one unknown from the system."},
    {{SystemEquation, T::SubstitutionMethod, 1}, "Substitution Step 1: Isolate Variable",
     {"variable", "equation", "isolated_expression"},
     "Choose an equation in which {variable} is easy to isolate: {equation}\n"
     "Solving it for {variable} gives {variable} = {isolated_expression}"},
    {{SystemEquation, T::SubstitutionMethod, 2}, "Substitution Step 2: Substitute",
     {"variable", "isolated_expression", "other_equation", "substituted_equation"},
     "Replace {variable} with {isolated_expression} in {other_equation}:\n"
     "{substituted_equation}\n"
     "This equation has one unknown fewer."},
    {{SystemEquation, T::SubstitutionMethod, 3}, "Substitution Step 3: Solve Single Variable",
     {"substituted_equation", "variable", "value"},
     "Solve {substituted_equation} for the remaining unknown:\n"
     "{variable} = {value}"},
    {{SystemEquation, T::SubstitutionMethod, 4}, "Substitution Step 4: Back-Substitute",
     {"known_variable", "known_value", "variable", "isolated_expression", "value"},
     "Put {known_variable} = {known_value} into {variable} = {isolated_expression}:\n"
     "{variable} = {value}"},
    {{SystemEquation, T::EliminationMethod, 0}, "Elimination Method Introduction", {},
     "The elimination method adds or subtracts multiples of the equations\n"
     "so that one variable cancels out.\n"
     "It works well when the coefficients line up neatly."},
    {{SystemEquation, T::EliminationMethod, 1}, "Elimination Step 1: Align Equations",
     {"first_equation", "second_equation"},
     "Write both equations with the variables in the same order:\n"
     "(1) {first_equation}\n"
     "(2) {second_equation}"},
    {{SystemEquation, T::EliminationMethod, 2}, "Elimination Step 2: Multiply for Elimination",
     {"first_multiplier", "second_multiplier", "variable", "first_scaled", "second_scaled"},
     "Multiply equation (1) by {first_multiplier} and equation (2) by {second_multiplier}\n"
     "so that the coefficients of {variable} are opposites:\n"
     "(1') {first_scaled}\n"
     "(2') {second_scaled}"},
    {{SystemEquation, T::EliminationMethod, 3}, "Elimination Step 3: Add/Subtract Equations",
     {"variable", "combined_equation"},
     "Add the scaled equations so that {variable} cancels:\n"
     "{combined_equation}"},
    {{SystemEquation, T::EliminationMethod, 4}, "Elimination Step 4: Solve for Remaining Variable",
     {"variable", "value"},
     "Solve the combined equation, which has one unknown left:\n"
     "{variable} = {value}"},
    {{SystemEquation, T::EliminationMethod, 5}, "Elimination Step 5: Find Other Variable",
     {"known_variable", "known_value", "equation", "variable", "value"},
     "Substitute {known_variable} = {known_value} into {equation}:\n"
     "{variable} = {value}"},
    {{SystemEquation, T::MatrixMethod, 0}, "Matrix Method Introduction", {},
     "The matrix method writes the system as A * x = b,\n"
     "where A holds the coefficients, x the unknowns and b the constants.\n"
     "Row reduction then finds every unknown at once."},
    {{SystemEquation, T::MatrixMethod, 1}, "Matrix Form Setup",
     {"coefficient_matrix", "variable_vector", "constant_vector"},
     "Write the system in matrix form A * x = b:\n"
     "A = {coefficient_matrix}\n"
     "x = {variable_vector}\n"
     "b = {constant_vector}"},
    {{SystemEquation, T::MatrixMethod, 2}, "Augmented Matrix", {"augmented_matrix"},
     "Form the augmented matrix [A | b]:\n"
     "{augmented_matrix}"},
    {{SystemEquation, T::MatrixMethod, 3}, "Row Reduction Step", {"operation", "matrix"},
     "Apply the row operation {operation}:\n"
     "{matrix}"},
    {{SystemEquation, T::MatrixMethod, 4}, "Reduced Row Echelon Form", {"matrix"},
     "The augmented matrix in reduced row echelon form:\n"
     "{matrix}\n"
     "Each row now gives the value of one unknown."},
    {{SystemEquation, T::Result, 0}, "Unique Solution Found", {"solution"},
     "The system has exactly one solution:\n"
     "{solution}"},
    {{SystemEquation, T::Result, 1}, "No Solution", {},
     "The equations contradict each other: row reduction leads to 0 = a nonzero number.\n"
     "The system is inconsistent and has no solution."},
    {{SystemEquation, T::Result, 2}, "Infinitely Many Solutions", {"free_variables", "solution"},
     "The equations are dependent, so the system has infinitely many solutions.\n"
     "Free variables: {free_variables}\n"
     "General solution: {solution}"},
    {{SystemEquation, T::Verification, 0}, "Verify System Solution", {"solution", "checks"},
     "Substitute {solution} into every original equation:\n"
     "{checks}\n"
     "Every equation holds, so the solution is correct."},
    {{SystemEquation, T::Insight, 0}, "System Solving Strategy", {},
     "Substitution suits small systems where one variable is easy to isolate.\n"
     "Elimination suits systems with matching or simple coefficients.\n"
     "Matrix methods scale best to large systems."},
    {{SystemEquation, T::Insight, 1}, "Geometric Interpretation", {},
     "Each linear equation in two unknowns describes a line.\n"
     "One solution: the lines cross at a single point.\n"
     "No solution: the lines are parallel.\n"
     "Infinitely many solutions: the lines coincide."},

    // ---- 3: polynomial equations (the polynomial solver looks these up) ----
    {{PolynomialEquation, T::Introduction, 0}, "Polynomial Equation", {"equation", "degree", "degree_name"},
     "Solve polynomial equation: {equation} = 0\n"
     "Degree: {degree} ({degree_name})"},
    {{PolynomialEquation, T::Strategy, 0}, "Polynomial Solution Strategy", {"degree", "strategy_description"},
     "Strategy for degree {degree} polynomial:\n"
     "{strategy_description}\n"
     "We will use the Rational Root Theorem and factorization"},
    {{PolynomialEquation, T::RationalRootTheorem, 0}, "Rational Root Theorem",
     {"constant_term", "leading_coeff", "candidates"},
     "Apply Rational Root Theorem:\n"
     "Possible rational roots are p/q where:\n"
     "- p divides constant term: {constant_term}\n"
     "- q divides leading coefficient: {leading_coeff}\n"
     "Candidates: {candidates}"},
    {{PolynomialEquation, T::RationalRootTheorem, 1}, "Test Rational Root Candidate",
     {"variable", "candidate", "equation", "evaluation", "result"},
     "Test {variable} = {candidate}:\n"
     "Substitute into {equation}:\n"
     "P({candidate}) = {evaluation} {result}"},
    {{PolynomialEquation, T::SyntheticDivision, 0}, "Synthetic Division", {"variable", "root", "polynomial"},
     "Factor out ({variable} - {root}) using synthetic division:\n"
     "Divide {polynomial} by ({variable} - {root})"},
    {{PolynomialEquation, T::SyntheticDivision, 1}, "Synthetic Division Result",
     {"variable", "root", "original_polynomial", "quotient_polynomial"},
     "After dividing by ({variable} - {root}):\n"
     "{original_polynomial} = ({variable} - {root}) * ({quotient_polynomial})"},
    {{PolynomialEquation, T::CompleteFactorization, 0}, "Complete Factorization",
     {"original_polynomial", "factored_form"},
     "Complete factorization:\n"
     "{original_polynomial} = {factored_form}\n"
     "Each factor gives a root"},
    {{PolynomialEquation, T::Result, 0}, "Polynomial Solutions", {"equation", "solutions", "count"},
     "Solutions to {equation} = 0:\n"
     "{solutions}\n"
     "Total: {count} roots found"},
    {{PolynomialEquation, T::Verification, 0}, "Verify Polynomial Root",
     {"variable", "root", "verification_expression", "result"},
     "Verify {variable} = {root}:\n"
     "Substitute into original equation:\n"
     "{verification_expression} = {result}"},
    {{PolynomialEquation, T::Insight, 0}, "Fundamental Theorem of Algebra", {"degree", "real_count"},
     "By the Fundamental Theorem of Algebra, a polynomial of degree {degree} has exactly {degree} roots "
     "(counting multiplicity) in the complex numbers.\n"
     "We found {real_count} real roots"},
};

}  // namespace

// Returns a view over the whole array in declaration order. Its length comes from the array type,
// so an entry added above is included with no other change, and the array's static storage keeps
// the view valid for the program's whole run. No entry here uses more than five of the eight
// placeholder slots. Adjacent literals with no "\n" between them render as one line, so the first
// sentence of the polynomial insight stays whole.
std::span<const Entry> equation_templates() { return kEntries; }

}  // namespace zentrope::catalogue
