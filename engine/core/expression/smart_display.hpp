#pragma once
// Reading rules shared by the renderings that people read: which product is
// written as a subtraction, and how tightly each kind of node binds, so that
// a rendering puts parentheses exactly where a reader (or the parser) would
// otherwise group the text differently.

#include "core/expression/expression_fwd.hpp"

namespace zentrope {

// The expression that `e` negates: the second factor of a product of exactly
// two factors whose first is a number exactly -1 (a Float -1.0 included; no
// tolerance, or -1.00000000001·x would print as -x).
// Sums print such a term as " - " followed by the negated expression.
// Null for every other expression; otherwise points into `e`.
const Expression* as_negation(const Expression& e);

// The denominator b of a product of exactly two factors [a, b^-1] whose
// exponent is a number exactly -1: the formatters write it as a / b.
// Null for every other factor list; otherwise points into `factors`.
const Expression* quotient_denominator(const ExprList& factors);

// The call that names a calculus node, as the readable renderings write it
// (these are the calls the parser reads, and the LaTeX formatter knows):
// derivative(f, x), derivative(f, x, n) for an order n other than 1,
// integrate(f, x), integrate(f, x, a, b), limit(f, x, a) with a fourth
// argument `left` or `right` for a one-sided limit, sum(f, k, a, b) and
// product(f, k, a, b).  The arguments share the node's children.
Expression calculus_as_call(const CalculusData& c);

// How tightly an expression's infix text holds together, loosest first.  The
// order follows the parser's levels: relations, sums, products and
// quotients, a leading minus sign, powers, and atoms (names, calls, numbers
// and everything with its own brackets).
enum class Binding : std::uint8_t { Relation, Sum, Product, Negative, Power, Atom };

// The binding of `e` as the simple text and the plain display write it.  A
// number written with a minus sign is Negative, a fraction 1/2 is a Product.
// A complex value reads as a sum (its display is "a + bi").
Binding binding_of(const Expression& e);

// Whether the number is written with a leading minus sign ("-0" included).
bool prints_with_minus(const Number& n);

// Where an operand needs parentheses, from its binding.
inline bool needs_parentheses_as_factor(Binding b) { return b <= Binding::Sum; }
inline bool needs_parentheses_as_numerator(Binding b) { return b <= Binding::Sum; }
inline bool needs_parentheses_as_denominator(Binding b) { return b <= Binding::Product; }
// After " - " in a sum: "x - (a + b)", "x - (-3)".
inline bool needs_parentheses_after_minus(Binding b) { return b <= Binding::Sum || b == Binding::Negative; }
// After " + " in a sum (or first in it): only a relation.
inline bool needs_parentheses_as_term(Binding b) { return b == Binding::Relation; }
// Powers associate to the right and a leading minus applies to the whole
// power, so every base that is not an atom is bracketed: "(x^2)^3", "(-2)^x".
inline bool needs_parentheses_as_base(Binding b) { return b != Binding::Atom; }
inline bool needs_parentheses_as_exponent(Binding b) { return b < Binding::Power; }

}  // namespace zentrope
