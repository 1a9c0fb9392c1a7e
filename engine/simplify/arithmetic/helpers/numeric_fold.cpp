#include "simplify/arithmetic/helpers/numeric_fold.hpp"

#include <cmath>

#include "core/expression/expression.hpp"

namespace zentrope {
namespace {

// A float total: a NaN is kept (it must never vanish), a value within the
// tolerance of zero vanishes.
std::optional<Expression> float_total(double total) {
    if (std::isnan(total) || std::fabs(total) >= kNumericTolerance) return Expression::float_value(total);
    return std::nullopt;
}

// A float coefficient: dropped when within the tolerance of one, kept
// otherwise (a NaN included).
std::optional<Expression> float_coefficient(double c) {
    if (std::fabs(c - 1.0) < kNumericTolerance) return std::nullopt;
    return Expression::float_value(c);
}

}  // namespace

bool is_foldable_number(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    return !n.is_rational() || sgn(n.as_rational().denom) != 0;
}

bool is_nan_float(const Expression& e) {
    return e.is_number() && e.as_number().is_float() && std::isnan(e.as_number().as_float());
}

bool NumericSum::absorb(const Expression& term) {
    if (!is_foldable_number(term)) return false;
    const Number& n = term.as_number();
    switch (n.kind()) {
        case Number::Kind::Integer: integers_.add(n.as_integer()); break;
        case Number::Kind::BigInteger: integers_.add(n.as_big_integer()); break;
        case Number::Kind::Float:
            floats_ += n.as_float();
            saw_float_ = true;
            break;
        case Number::Kind::Rational: {
            mpq_class value = *rational_value(n);
            rationals_ = rationals_ ? mpq_class(*rationals_ + value) : value;
            break;
        }
    }
    return true;
}

std::optional<Expression> NumericSum::result() const {
    if (!rationals_) {
        if (saw_float_) return float_total(floats_ + integers_.to_double());
        if (integers_.is_zero()) return std::nullopt;
        return Expression::number(integers_.to_number());
    }
    mpq_class total = *rationals_;
    if (!integers_.is_zero()) total += mpq_class(integers_.value());
    if (saw_float_) return float_total(floats_ + nearest_double(total));
    if (sgn(total) == 0) return std::nullopt;
    // An exact sum that involved a rational stays a Rational, 1/1 included.
    return Expression::number(rational_number(total));
}

bool NumericProduct::absorb(const Expression& factor) {
    if (!is_foldable_number(factor)) return false;
    const Number& n = factor.as_number();
    switch (n.kind()) {
        case Number::Kind::Integer: integers_.multiply(n.as_integer()); break;
        case Number::Kind::BigInteger: integers_.multiply(n.as_big_integer()); break;
        case Number::Kind::Float:
            floats_ *= n.as_float();
            saw_float_ = true;
            break;
        case Number::Kind::Rational: {
            mpq_class value = *rational_value(n);
            rationals_ = rationals_ ? mpq_class(*rationals_ * value) : value;
            break;
        }
    }
    return true;
}

bool NumericProduct::is_zero() const {
    return integers_.is_zero() || (saw_float_ && std::fabs(floats_) < kNumericTolerance) ||
           (rationals_ && sgn(*rationals_) == 0);
}

std::optional<Expression> NumericProduct::coefficient() const {
    if (!rationals_) {
        if (saw_float_) return float_coefficient(floats_ * integers_.to_double());
        if (integers_.is_one()) return std::nullopt;
        return Expression::number(integers_.to_number());
    }
    mpq_class product = *rationals_;
    if (!integers_.is_one()) product *= mpq_class(integers_.value());
    if (saw_float_) return float_coefficient(floats_ * nearest_double(product));
    if (product == 1) return std::nullopt;
    if (product.get_den() == 1) return Expression::number(integer_number(product.get_num()));
    return Expression::number(rational_number(product));
}

}  // namespace zentrope
