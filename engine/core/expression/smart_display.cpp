#include "core/expression/smart_display.hpp"

#include <cmath>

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

bool prints_with_minus(const Number& n) {
    if (n.is_float()) return !std::isnan(n.as_float()) && std::signbit(n.as_float());
    return n.is_negative();
}

namespace {

Binding binding_of_number(const Number& n) {
    if (n.is_rational() && n.as_rational().denom != 1 && n.as_rational().denom != -1) return Binding::Product;
    return prints_with_minus(n) ? Binding::Negative : Binding::Atom;
}

}  // namespace

Binding binding_of(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Number: return binding_of_number(e.as_number());
        case ExprKind::Add:
        case ExprKind::Complex: return Binding::Sum;
        case ExprKind::Mul: return Binding::Product;
        case ExprKind::Pow: return Binding::Power;
        case ExprKind::Relation: return Binding::Relation;
        case ExprKind::Constant:
            return e.as_constant() == MathConstant::NegativeInfinity ? Binding::Negative : Binding::Atom;
        default: return Binding::Atom;
    }
}

}  // namespace zentrope
