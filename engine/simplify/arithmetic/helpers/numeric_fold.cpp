#include "simplify/arithmetic/helpers/numeric_fold.hpp"

#include <cmath>

#include "core/expression/expression.hpp"
#include "core/guard/big_number_memory.hpp"

namespace zentrope {
namespace {

// A float total vanishes only when it is exactly zero: however small, a
// non-zero value is a value (and a NaN stays).
std::optional<Expression> float_total(double total) {
    if (total == 0.0) return std::nullopt;
    return Expression::float_value(total);
}

// A float coefficient is dropped only when it is exactly one.
std::optional<Expression> float_coefficient(double c) {
    if (c == 1.0) return std::nullopt;
    return Expression::float_value(c);
}

}  // namespace

bool is_foldable_number(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    return !n.is_rational() || sgn(n.as_rational().denom) != 0;
}

void FirstNumber::note(const Expression& number) {
    if (number.is_integer(neutral_)) return;  // leaves every total as it is
    if (++count_ > 1) return;
    const Number& n = number.as_number();
    reusable_ = is_canonical_number(n) && !(n.is_float() && std::isnan(n.as_float()));
    if (reusable_) number_ = number;
}

bool NumericSum::absorb(const Expression& term) {
    if (!is_foldable_number(term)) return false;
    first_.note(term);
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
            if (rationals_) ensure_room_for(*rationals_, value);
            rationals_ = rationals_ ? mpq_class(*rationals_ + value) : value;
            break;
        }
    }
    return true;
}

std::optional<Expression> NumericSum::result() const {
    if (const Expression* only = first_.only()) {
        if (only->as_number().is_exactly(0)) return std::nullopt;  // -0.0 too
        return *only;
    }
    if (!rationals_) {
        if (saw_float_) return float_total(floats_ + integers_.to_double());
        if (integers_.is_zero()) return std::nullopt;
        return Expression::number(integers_.to_number());
    }
    mpq_class total = *rationals_;
    if (!integers_.is_zero()) {
        mpq_class integers(integers_.value());
        ensure_room_for(total, integers);
        total += integers;
    }
    if (saw_float_) return float_total(floats_ + nearest_double(total));
    if (sgn(total) == 0) return std::nullopt;
    return Expression::number(exact_number(std::move(total)));
}

bool NumericProduct::absorb(const Expression& factor) {
    if (!is_foldable_number(factor)) return false;
    first_.note(factor);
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
            if (rationals_) ensure_room_for(*rationals_, value);
            rationals_ = rationals_ ? mpq_class(*rationals_ * value) : value;
            break;
        }
    }
    return true;
}

bool NumericProduct::is_zero() const {
    const bool exact_zero = integers_.is_zero() || (rationals_ && sgn(*rationals_) == 0);
    if (!saw_float_) return exact_zero;
    // Zero times an infinite float is no number (the coefficient is a NaN).
    return std::isfinite(floats_) && (exact_zero || floats_ == 0.0);
}

std::optional<Expression> NumericProduct::coefficient() const {
    if (const Expression* only = first_.only()) {
        if (only->as_number().is_exactly(1)) return std::nullopt;  // 1.0 too
        return *only;
    }
    if (!rationals_) {
        if (saw_float_) return float_coefficient(floats_ * integers_.to_double());
        if (integers_.is_one()) return std::nullopt;
        return Expression::number(integers_.to_number());
    }
    mpq_class product = *rationals_;
    if (!integers_.is_one()) {
        mpq_class integers(integers_.value());
        ensure_room_for(product, integers);
        product *= integers;
    }
    if (saw_float_) return float_coefficient(floats_ * nearest_double(product));
    if (product == 1) return std::nullopt;
    return Expression::number(exact_number(std::move(product)));
}

bool folds_to_itself_in_sum(const Expression& value) {
    NumericSum again;
    again.absorb(value);
    std::optional<Expression> refolded = again.result();
    return refolded && same_structural_text(*refolded, value);
}

bool folds_to_itself_in_product(const Expression& value) {
    NumericProduct again;
    again.absorb(value);
    std::optional<Expression> refolded = again.coefficient();
    return refolded && same_structural_text(*refolded, value);
}

}  // namespace zentrope
