/*
 * Holds the reading rules for the renderings people read: spotting a product that prints as a
 * negation or a quotient, deciding whether a number shows a minus sign, turning calculus nodes
 * into named calls, and ranking how tightly each node binds. binding_of hands numbers to
 * binding_of_number, which relies on prints_with_minus, and the Binding it returns is what the
 * needs_parentheses_* tests take.
 */
#include "core/expression/smart_display.hpp"

#include <cmath>
#include <initializer_list>
#include <variant>

#include "core/expression/expression.hpp"

namespace zentrope {

const Expression* as_negation(const Expression& e) {
    if (!e.is_mul()) return nullptr;
    const ExprList& factors = e.operands();
    if (factors.size() != 2 || !factors[0].is_number() || !factors[0].as_number().is_exactly(-1)) return nullptr;
    return &factors[1];
}

const Expression* quotient_denominator(const ExprList& factors) {
    if (factors.size() != 2 || !factors[1].is_pow()) return nullptr;
    const Expression& exponent = factors[1].exponent();
    if (!exponent.is_number() || !exponent.as_number().is_exactly(-1)) return nullptr;
    return &factors[1].base();
}

// A NaN never prints a minus, even with its sign bit set. -0.0 does print one, because the sign
// bit is read rather than compared with zero.
bool prints_with_minus(const Number& n) {
    if (n.is_float()) return !std::isnan(n.as_float()) && std::signbit(n.as_float());
    return n.is_negative();
}

namespace {

ExprList with_variable(const Expression& body, const Symbol& variable, std::initializer_list<Expression> rest) {
    ExprList args;
    args.reserve(2 + rest.size());
    args.push_back(body);
    args.push_back(Expression::symbol(variable));
    for (const Expression& e : rest) args.push_back(e);
    return args;
}

// An order of 1 drops the order argument: order 3 gives derivative(f, x, 3), and order 1 gives
// derivative(f, x).
Expression call_of(const CalculusData::Derivative& d) {
    if (d.order == 1) return Expression::function("derivative", with_variable(d.expression, d.variable, {}));
    return Expression::function("derivative",
                                with_variable(d.expression, d.variable, {Expression::integer(d.order)}));
}

Expression call_of(const CalculusData::Integral& i) {
    if (!i.bounds) return Expression::function("integrate", with_variable(i.integrand, i.variable, {}));
    return Expression::function("integrate",
                                with_variable(i.integrand, i.variable, {i.bounds->first, i.bounds->second}));
}

// A two-sided limit has three arguments; a one-sided limit adds a fourth, a symbol named left or
// right.
Expression call_of(const CalculusData::Limit& l) {
    if (l.direction == LimitDirection::Both)
        return Expression::function("limit", with_variable(l.expression, l.variable, {l.point}));
    const Expression side = Expression::symbol(l.direction == LimitDirection::Left ? "left" : "right");
    return Expression::function("limit", with_variable(l.expression, l.variable, {l.point, side}));
}

Expression call_of(const CalculusData::Sum& s) {
    return Expression::function("sum", with_variable(s.expression, s.variable, {s.start, s.end}));
}

Expression call_of(const CalculusData::Product& p) {
    return Expression::function("product", with_variable(p.expression, p.variable, {p.start, p.end}));
}

// The fraction test comes before the sign test, so -3/4 is a Product, not Negative. A rational
// whose denominator is 1 or -1 falls through to the sign test.
Binding binding_of_number(const Number& n) {
    if (n.is_rational() && n.as_rational().denom != 1 && n.as_rational().denom != -1) return Binding::Product;
    return prints_with_minus(n) ? Binding::Negative : Binding::Atom;
}

}  // namespace

// std::visit picks the call_of overload that matches the form the variant holds.
Expression calculus_as_call(const CalculusData& c) {
    return std::visit([](const auto& form) { return call_of(form); }, c.value);
}

Binding binding_of(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Number: return binding_of_number(e.as_number());
        case ExprKind::Add:
        case ExprKind::Complex: return Binding::Sum;
        case ExprKind::Mul: return Binding::Product;
        case ExprKind::Pow: return Binding::Power;
        case ExprKind::Relation: return Binding::Relation;
        // Negative infinity prints with a leading minus, so it binds like a negated value; every
        // other constant is an atom.
        case ExprKind::Constant:
            return e.as_constant() == MathConstant::NegativeInfinity ? Binding::Negative : Binding::Atom;
        default: return Binding::Atom;
    }
}

}  // namespace zentrope
