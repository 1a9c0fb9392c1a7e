// Templates for first- and second-order ordinary differential equations
// (category 10).

#include "educational/catalogue/message_catalogue.hpp"

namespace zentrope::catalogue {
namespace {

// Every key in kEntries starts with this category, so all the templates here are filed under
// category 10. MessageKeyHash packs a key as category << 16 | type << 8 | variant. For this
// category the hash is therefore 655360 + 256 × type + variant; for example, variant 2 of a type
// whose value is 1 hashes to 655618. A key is matched on all three fields together, so the same
// type and variant may also appear under another category.
constexpr MessageCategory kOde = OrdinaryDifferentialEquation;

// Each entry holds a key, a title, the names of its placeholders and its content. Variants number
// the steps of one method in solving order; for separable equations that is 0 identify, 1
// separate, 2 integrate, 3 general solution. One type can serve two methods, as SubstitutionVOverX
// does with variant 0 (homogeneous) and 1 (Bernoulli). Keys must stay unique, because the
// registry's emplace keeps the first entry under a key and drops later ones. Listed names must
// match the braced names exactly: with dependent = y and independent = x,
// "d{dependent}/d{independent}" becomes "dy/dx". Letters such as C, μ and v are plain text.
constexpr Entry kEntries[] = {
    // ---- Separable ----
    {{kOde, T::SeparableOde, 0}, "Separable ODE Identified", {"equation", "dependent", "independent"},
     "The equation {equation} is separable:\n"
     "d{dependent}/d{independent} = f({independent})*g({dependent})\n"
     "The terms in {dependent} can go to one side and the terms in {independent} to the other."},
    {{kOde, T::SeparableOde, 1}, "Separate Variables", {"y_expression", "dependent", "x_expression", "independent"},
     "Move each variable to its own side:\n"
     "{y_expression} d{dependent} = {x_expression} d{independent}"},
    {{kOde, T::SeparableOde, 2}, "Integrate Both Sides", {"y_integral", "dependent", "x_integral", "independent"},
     "Integrate both sides:\n"
     "∫ {y_integral} d{dependent} = ∫ {x_integral} d{independent}"},
    {{kOde, T::SeparableOde, 3}, "General Solution", {"solution"},
     "The general solution is:\n"
     "{solution}\n"
     "C is an arbitrary constant, fixed by an initial condition."},

    // ---- Linear first order ----
    {{kOde, T::LinearFirstOrderOde, 0}, "Linear First-Order ODE",
     {"equation", "dependent", "independent", "p_function", "q_function"},
     "The equation {equation} is linear of first order:\n"
     "d{dependent}/d{independent} + P({independent})*{dependent} = Q({independent})\n"
     "P = {p_function}, Q = {q_function}"},
    {{kOde, T::IntegratingFactor, 0}, "Compute Integrating Factor",
     {"independent", "p_function", "integrating_factor"},
     "The integrating factor is μ({independent}) = e^(∫ P({independent}) d{independent})\n"
     "With P = {p_function}: μ = {integrating_factor}"},
    {{kOde, T::LinearFirstOrderOde, 1}, "Multiply by Integrating Factor",
     {"integrating_factor", "independent", "dependent", "right_side"},
     "Multiply both sides by μ = {integrating_factor}.\n"
     "The left side becomes the derivative of a product:\n"
     "d/d{independent}(μ*{dependent}) = {right_side}"},
    {{kOde, T::LinearFirstOrderOde, 2}, "Integrate to Solve", {"dependent", "integral", "independent"},
     "Integrate both sides:\n"
     "μ*{dependent} = ∫ {integral} d{independent} + C"},
    {{kOde, T::LinearFirstOrderOde, 3}, "General Solution", {"dependent", "solution"},
     "Divide by μ to get the general solution:\n"
     "{dependent} = {solution}"},

    // ---- Homogeneous ----
    {{kOde, T::HomogeneousOde, 0}, "Homogeneous ODE Identified", {"equation", "dependent", "independent"},
     "The equation {equation} is homogeneous:\n"
     "d{dependent}/d{independent} depends only on the ratio {dependent}/{independent}."},
    {{kOde, T::SubstitutionVOverX, 0}, "Substitution v = y/x", {"dependent", "independent"},
     "Substitute v = {dependent}/{independent}, so {dependent} = v*{independent}:\n"
     "d{dependent}/d{independent} = v + {independent}*dv/d{independent}"},
    {{kOde, T::HomogeneousOde, 1}, "Transform to Separable", {"separable_equation"},
     "After the substitution the variables separate:\n"
     "{separable_equation}"},
    {{kOde, T::HomogeneousOde, 2}, "Back-Substitute", {"dependent", "independent", "solution"},
     "Replace v by {dependent}/{independent} in the solution:\n"
     "{solution}"},

    // ---- Exact ----
    {{kOde, T::ExactOde, 0}, "Exact ODE Identified", {"m_function", "n_function", "dependent", "independent"},
     "Written as M dx + N dy = 0 with M = {m_function} and N = {n_function},\n"
     "the equation is exact because ∂M/∂{dependent} = ∂N/∂{independent}."},
    {{kOde, T::ExactOde, 1}, "Find Potential Function", {"potential"},
     "Find F with ∂F/∂x = M and ∂F/∂y = N:\n"
     "integrate M with respect to x, then fix the remaining function of y using N.\n"
     "F = {potential}"},
    {{kOde, T::ExactOde, 2}, "Implicit Solution", {"potential"},
     "The solutions are the level curves of F:\n"
     "{potential} = C"},

    // ---- Bernoulli ----
    {{kOde, T::BernoulliEquation, 0}, "Bernoulli Equation", {"equation", "dependent", "independent", "exponent"},
     "The equation {equation} is a Bernoulli equation:\n"
     "d{dependent}/d{independent} + P({independent})*{dependent} = Q({independent})*{dependent}^n "
     "with n = {exponent}"},
    {{kOde, T::SubstitutionVOverX, 1}, "Substitution to Linearize", {"dependent", "exponent"},
     "Substitute v = {dependent}^(1-n) with n = {exponent}.\n"
     "This turns the Bernoulli equation into a linear equation in v."},
    {{kOde, T::BernoulliEquation, 1}, "Linear ODE in v", {"linear_equation"},
     "The equation for v is linear of first order:\n"
     "{linear_equation}\n"
     "Solve it with an integrating factor, then return to the original variable."},

    // ---- Second order, constant coefficients ----
    {{kOde, T::SecondOrderConstantCoefficients, 0}, "Second-Order Constant Coefficients", {"equation", "a", "b", "c"},
     "The equation {equation} is linear of second order with constant coefficients:\n"
     "a*y'' + b*y' + c*y = 0 with a = {a}, b = {b}, c = {c}"},
    {{kOde, T::CharacteristicEquation, 0}, "Characteristic Equation", {"characteristic_equation"},
     "Try y = e^(r*x): every derivative brings down a factor r.\n"
     "This gives the characteristic equation:\n"
     "{characteristic_equation} = 0"},
    {{kOde, T::CharacteristicEquation, 1}, "Solve for Roots", {"roots"},
     "Solve the characteristic equation with the quadratic formula:\n"
     "r = {roots}"},
    {{kOde, T::SecondOrderConstantCoefficients, 1}, "Homogeneous Solution (Real Distinct Roots)",
     {"first_root", "second_root"},
     "Two distinct real roots r1 = {first_root} and r2 = {second_root}:\n"
     "y = C1*e^(r1*x) + C2*e^(r2*x)"},
    {{kOde, T::SecondOrderConstantCoefficients, 2}, "Homogeneous Solution (Repeated Root)", {"root"},
     "One repeated root r = {root}:\n"
     "y = (C1 + C2*x)*e^(r*x)"},
    {{kOde, T::SecondOrderConstantCoefficients, 3}, "Homogeneous Solution (Complex Roots)",
     {"real_part", "imaginary_part"},
     "Complex roots r = α ± βi with α = {real_part} and β = {imaginary_part}:\n"
     "y = e^(α*x)*(C1*cos(β*x) + C2*sin(β*x))"},
    {{kOde, T::UndeterminedCoefficients, 0}, "Method of Undetermined Coefficients",
     {"forcing_term", "trial_solution"},
     "Guess a particular solution shaped like the forcing term {forcing_term}:\n"
     "y_p = {trial_solution}\n"
     "Substitute it into the equation and match the coefficients."},
    {{kOde, T::VariationOfParameters, 0}, "Variation of Parameters",
     {"first_solution", "second_solution", "wronskian"},
     "Starting from the homogeneous solutions y1 = {first_solution} and y2 = {second_solution},\n"
     "look for y_p = u1*y1 + u2*y2 with unknown functions u1 and u2:\n"
     "u1' = -y2*g/W and u2' = y1*g/W, where W = {wronskian} is the Wronskian"},

    // ---- Cauchy-Euler ----
    {{kOde, T::CauchyEuler, 0}, "Cauchy-Euler Equation", {"equation"},
     "The equation {equation} is a Cauchy-Euler equation:\n"
     "a*x²*y'' + b*x*y' + c*y = 0\n"
     "Try y = x^m."},
    {{kOde, T::CauchyEuler, 1}, "Indicial Equation", {"indicial_equation", "roots"},
     "Substituting y = x^m gives the indicial equation:\n"
     "{indicial_equation} = 0\n"
     "m = {roots}"},
};

}  // namespace

// The span views the static array, so the span and the string views the registry takes from these
// entries stay valid for the whole run. init_message_registry reads this part last, after the
// equation, algebra, calculus and noncommutative parts. Because emplace keeps the first entry
// under a key, an entry here whose key an earlier part already used would be ignored. The span's
// length follows the array, so adding an entry needs no other change.
std::span<const Entry> ode_templates() { return kEntries; }

}  // namespace zentrope::catalogue
