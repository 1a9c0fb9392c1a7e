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

// ---- Floats meeting exact numbers ----
//
// Floats and exact numbers fold in doubles: the exact part rounded to the
// nearest double, then combined with the float part.  An exact number must
// not turn into a value it is not: where the exact part has no normal
// double (10^400 is no infinity, 10^-400 no 0), or where the double
// arithmetic with it leaves the range of the normal doubles (3 times the
// float 1e308 is no infinity), the fold is done exactly instead, every
// float taken at its exact binary value.  It gives the float nearest to
// that value when that is a normal double, else the exact value itself
// (10^400·1.0 is 10^400, 10^400·1e-300 is 1e100).  Floats among themselves
// keep their IEEE arithmetic.

// The exact value as a float where a normal double holds it; nothing for 0.
std::optional<Expression> nearest_float_or_exact(mpq_class value) {
    if (sgn(value) == 0) return std::nullopt;
    const double nearest = nearest_double(value);
    if (std::isnormal(nearest)) return Expression::float_value(nearest);
    return Expression::number(exact_number(std::move(value)));
}

// A finite double as the exact rational it is (a dyadic fraction).
mpq_class exact_binary_value(double v) { return mpq_class(v); }

int sign_of(double v) { return (v > 0.0) - (v < 0.0); }

// floats + an exact part that is not 0, whose nearest double is `rounded`;
// `exact` gives its value when it is needed.
template <typename ExactValue>
std::optional<Expression> mixed_sum(double floats, double rounded, ExactValue exact) {
    // A finite number leaves an infinite or NaN float sum as it is.
    if (!std::isfinite(floats)) return float_total(floats);
    // A sum that cancels to 0 or a subnormal is what the values give: only
    // an overflow, or an exact part without a double, is no value.
    const double total = floats + rounded;
    if (std::isnormal(rounded) && std::isfinite(total)) return float_total(total);
    mpq_class value = exact();
    ensure_room_for_result(bits_of(value) + 1100);
    value += exact_binary_value(floats);
    return nearest_float_or_exact(std::move(value));
}

// floats · an exact part of sign `sign`, whose nearest double is `rounded`.
template <typename ExactValue>
std::optional<Expression> mixed_product(double floats, double rounded, int sign, ExactValue exact) {
    // A float part of 0 or without bound takes only the sign of the exact
    // part, whose rounding may be 0 or infinite; a NaN, or ∞·0, is a NaN.
    if (floats == 0.0 || !std::isfinite(floats)) return float_coefficient(floats * static_cast<double>(sign));
    const double c = floats * rounded;
    // A subnormal float is as small as it is, whatever it meets.
    const bool leaves_the_range = std::isnormal(floats) && !std::isnormal(c);
    if (sign == 0 || (std::isnormal(rounded) && !leaves_the_range)) return float_coefficient(c);
    mpq_class value = exact();
    ensure_room_for_result(bits_of(value) + 1100);
    value *= exact_binary_value(floats);
    return nearest_float_or_exact(std::move(value));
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
        if (saw_float_) {
            if (integers_.is_zero()) return float_total(floats_);
            return mixed_sum(floats_, integers_.to_double(), [&] { return mpq_class(integers_.value()); });
        }
        if (integers_.is_zero()) return std::nullopt;
        return Expression::number(integers_.to_number());
    }
    mpq_class total = *rationals_;
    if (!integers_.is_zero()) {
        mpq_class integers(integers_.value());
        ensure_room_for(total, integers);
        total += integers;
    }
    if (saw_float_) {
        if (sgn(total) == 0) return float_total(floats_);
        return mixed_sum(floats_, nearest_double(total), [&] { return total; });
    }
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
        if (saw_float_) {
            const double rounded = integers_.to_double();  // keeps the sign, also beyond the range
            return mixed_product(floats_, rounded, sign_of(rounded), [&] { return mpq_class(integers_.value()); });
        }
        if (integers_.is_one()) return std::nullopt;
        return Expression::number(integers_.to_number());
    }
    mpq_class product = *rationals_;
    if (!integers_.is_one()) {
        mpq_class integers(integers_.value());
        ensure_room_for(product, integers);
        product *= integers;
    }
    if (saw_float_) return mixed_product(floats_, nearest_double(product), sgn(product), [&] { return product; });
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
