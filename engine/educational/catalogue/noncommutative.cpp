// Templates for matrix, operator and quaternion equations, where the order
// of factors matters (category 9).  Besides snake_case placeholders they use
// the matrix names {A}, {B}, {X} and {A_inv}.

#include "educational/catalogue/message_catalogue.hpp"

namespace zentrope::catalogue {
namespace {

// LeftDivision and RightDivision mirror each other index by index: 0 sets up the equation, 1
// explains the rule, 2 gives the step with the inverse named {A_inv} and 3 adds a note on sides.
// Placeholder lists follow first occurrence, so the right-division setup lists X before A because
// {X}*{A} = {B} opens its text. With A = M and B = N, the commutator definition reads [M,N] = M*N
// - N*M. Entries with empty lists carry only fixed explanatory text.
constexpr Entry kEntries[] = {
    {{NoncommutativeAlgebra, T::LeftDivision, 0}, "Left Multiplication by Inverse", {"A", "X", "B"},
     "To solve {A}*{X} = {B}, multiply both sides on the left by {A}^(-1):\n"
     "{A}^(-1)*{A}*{X} = {A}^(-1)*{B}\n"
     "{X} = {A}^(-1)*{B}"},
    {{NoncommutativeAlgebra, T::LeftDivision, 1}, "Left Division Explanation", {},
     "Left division undoes a multiplication from the left.\n"
     "For A*X = B the solution is X = A^(-1)*B, with the inverse on the left.\n"
     "It exists only when A is invertible."},
    {{NoncommutativeAlgebra, T::LeftDivision, 2}, "Left Division Step", {"A", "A_inv", "B", "X"},
     "The inverse of {A} is {A_inv}\n"
     "Multiply {B} on the left by it: {X} = {A_inv}*{B}"},
    {{NoncommutativeAlgebra, T::LeftDivision, 3}, "Left Division Educational Note", {},
     "Why the side matters: for matrices, A^(-1)*B and B*A^(-1) differ in general.\n"
     "Because A stands to the left of X, its inverse must also go on the left."},
    {{NoncommutativeAlgebra, T::RightDivision, 0}, "Right Multiplication by Inverse", {"X", "A", "B"},
     "To solve {X}*{A} = {B}, multiply both sides on the right by {A}^(-1):\n"
     "{X}*{A}*{A}^(-1) = {B}*{A}^(-1)\n"
     "{X} = {B}*{A}^(-1)"},
    {{NoncommutativeAlgebra, T::RightDivision, 1}, "Right Division Explanation", {},
     "Right division undoes a multiplication from the right.\n"
     "For X*A = B the solution is X = B*A^(-1), with the inverse on the right.\n"
     "It exists only when A is invertible."},
    {{NoncommutativeAlgebra, T::RightDivision, 2}, "Right Division Step", {"A", "A_inv", "B", "X"},
     "The inverse of {A} is {A_inv}\n"
     "Multiply {B} on the right by it: {X} = {B}*{A_inv}"},
    {{NoncommutativeAlgebra, T::RightDivision, 3}, "Right Division Educational Note", {},
     "Because A stands to the right of X, its inverse must also go on the right.\n"
     "Writing B/A is ambiguous for matrices: say B*A^(-1) or A^(-1)*B."},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 0}, "Noncommutative Object Warning", {"object"},
     "{object} is noncommutative: a*b and b*a may differ.\n"
     "Every product keeps its written order while solving."},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 1}, "Matrix Noncommutativity", {},
     "Matrix multiplication is not commutative: in general A*B ≠ B*A.\n"
     "Even when both products exist they can differ, or even have different sizes."},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 2}, "Operator Noncommutativity", {},
     "Operators act in order: (A*B)f means apply B first, then A.\n"
     "Swapping them generally gives a different operator, as for position and momentum in quantum mechanics."},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 3}, "Quaternion Noncommutativity", {},
     "Quaternion units do not commute:\n"
     "i*j = k but j*i = -k\n"
     "i² = j² = k² = i*j*k = -1"},
    {{NoncommutativeAlgebra, T::Commutator, 0}, "Commutator Definition", {"A", "B"},
     "The commutator measures how far two objects are from commuting:\n"
     "[{A},{B}] = {A}*{B} - {B}*{A}\n"
     "It is zero exactly when {A} and {B} commute."},
    // The brace pairs of the second line are no placeholders of this
    // template, but a builder given those names still fills them in.
    {{NoncommutativeAlgebra, T::Commutator, 1}, "Commutator Significance", {},
     "Commutators reveal fundamental properties:\n"
     "In quantum mechanics, [{position},{momentum}] = i*hbar (uncertainty principle)\n"
     "In matrix algebra, commutators determine if matrices can be simultaneously diagonalized\n"
     "Commutators are central to Lie algebra theory."},
    {{NoncommutativeAlgebra, T::OrderMatters, 0}, "Order Matters", {"expression"},
     "In {expression} the order of the factors matters.\n"
     "Rearranging noncommutative factors can change the value, so they stay as written."},
    {{NoncommutativeAlgebra, T::OrderMatters, 1}, "Left vs Right Division Choice", {},
     "Use left division when the known factor stands left of the unknown: A*X = B gives X = A^(-1)*B.\n"
     "Use right division when it stands to the right: X*A = B gives X = B*A^(-1)."},
    {{NoncommutativeAlgebra, T::OrderMatters, 2}, "Associativity Still Valid", {},
     "Matrix multiplication is still associative: (A*B)*C = A*(B*C).\n"
     "Factors may be regrouped freely; only their order is fixed."},
    {{NoncommutativeAlgebra, T::OrderMatters, 3}, "Common Errors to Avoid", {},
     "Avoid these common errors:\n"
     "- Assuming A*B = B*A without checking\n"
     "- Putting an inverse on the wrong side\n"
     "- Cancelling a factor that is not invertible\n"
     "- Writing (A*B)^(-1) = A^(-1)*B^(-1); the correct rule is (A*B)^(-1) = B^(-1)*A^(-1)"},
};

}  // namespace

// Returns a view over all entries in declaration order, sized from the array type and valid for
// the program's whole run because the array has static storage.
std::span<const Entry> noncommutative_templates() { return kEntries; }

}  // namespace zentrope::catalogue
