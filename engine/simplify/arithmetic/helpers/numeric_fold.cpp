#include "simplify/arithmetic/helpers/numeric_fold.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/expression/expression.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"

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

FoldedNumbers folded(std::optional<Expression> value) { return {std::move(value), {}}; }

// ---- The double range ----
//
// Floats and exact numbers fold in doubles: the exact part rounded to the
// nearest double, then combined with the floats (a product of floats and a
// fraction is rounded once instead, see float_times_fraction).  That is the
// value while every double on the way is a normal one.  Where one is not,
// the value is worked out exactly (a finite double is a dyadic fraction, so
// its exact value costs little) and rounded once: the fold gives that
// double when it holds the value, a normal double or one that is the value
// exactly.  When no double holds it (beyond the largest double, or a
// non-zero value below the normal doubles that rounding would blur or flush
// to 0), the numbers stay apart, and nothing is made up: not an infinity,
// not a 0, and not an exact number out of a float's binary value.

// The exact value of a finite double.
mpq_class exact_binary_value(double v) { return mpq_class(v); }

// The double that stands for a non-zero exact value, when one does.
std::optional<double> double_holding(const mpq_class& value) {
    const double nearest = nearest_double(value);
    if (std::isnormal(nearest)) return nearest;
    if (std::isfinite(nearest) && nearest != 0.0 && exact_binary_value(nearest) == value) return nearest;
    return std::nullopt;
}

// An exact part as a number of its own.
Expression exact_number_node(const mpq_class& value) { return Expression::number(reduced_number(value)); }

// log2 of |v| within one, for a non-zero finite double or exact value.
long binary_exponent(double v) { return std::ilogb(v); }
long binary_exponent(const mpq_class& v) {
    return static_cast<long>(mpz_sizeinbase(v.get_num_mpz_t(), 2)) -
           static_cast<long>(mpz_sizeinbase(v.get_den_mpz_t(), 2));
}

// Beyond these binary exponents no double holds a value whatever its
// digits; the margin covers the estimate's error of one per operand.
bool surely_beyond_the_doubles(long exponent, long operands) {
    return exponent > 1024 + operands || exponent < -1075 - operands;
}

using Wide = unsigned __int128;

int bit_width(Wide v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v));
}

// The double nearest to f·n/d, for a normal double f and 64-bit integers
// n and d (d not 0), where it is a normal one above the least: f is
// m·2^k for a 53-bit integer m, and m·n/d is worked out in 128 bits to 55
// bits or more, a last bit set for any remainder, which the conversion to
// a double then rounds once.  (At the least normal double the value may
// have been one below it, which rounds on the subnormals' coarser grid.)
std::optional<double> float_times_small_fraction(double f, std::uint64_t n, std::uint64_t d, bool negative) {
    int k = 0;
    const double mantissa = std::frexp(std::fabs(f), &k);  // in [0.5, 1)
    const Wide product = Wide{static_cast<std::uint64_t>(std::ldexp(mantissa, 53))} * n;
    // The scaled product has at most 55 + 64 bits, and the quotient 55 or more.
    const int shift = std::max(0, 55 + static_cast<int>(std::bit_width(d)) - bit_width(product));
    const Wide scaled = product << shift;
    Wide quotient = scaled / d;
    if (scaled % d != 0) quotient |= 1;
    const double c = std::ldexp(static_cast<double>(quotient), k - 53 - shift);
    if (!std::isnormal(c) || c == std::numeric_limits<double>::min()) return std::nullopt;
    return negative ? -c : c;
}

// The double nearest to f·q, for a normal double f and a fraction q: a
// float times a fraction is rounded once, so that f·(1/n) is f/n, one IEEE
// division (rounding 1/n first would make 9.5/5 1.9000000000000001).
// Nothing where that double is no normal one.
std::optional<double> float_times_fraction(double f, const mpq_class& q) {
    static_assert(sizeof(unsigned long) == sizeof(std::uint64_t), "mpz_get_ui reads 64 bits");
    const mpz_class& n = q.get_num();
    const mpz_class& d = q.get_den();
    const bool small = mpz_sizeinbase(n.get_mpz_t(), 2) <= 64 && mpz_sizeinbase(d.get_mpz_t(), 2) <= 64;
    if (small && mpz_cmpabs_ui(n.get_mpz_t(), 1) == 0 && mpz_sizeinbase(d.get_mpz_t(), 2) <= 53) {
        const double c = f / (sgn(n) * d.get_d());
        if (std::isnormal(c)) return c;
    } else if (small) {
        const bool negative = (sgn(n) < 0) != (f < 0.0);
        if (std::optional<double> c = float_times_small_fraction(f, mpz_get_ui(n.get_mpz_t()),
                                                                 mpz_get_ui(d.get_mpz_t()), negative))
            return c;
    }
    ensure_room_for_result(bits_of(q) + 128);
    const double c = nearest_double(exact_binary_value(f) * q);
    if (!std::isnormal(c)) return std::nullopt;
    return c;
}

// The floats as they stand, each a Float node.
void append_floats(const FloatOperands& floats, ExprList& out) {
    for (double v : floats.standing()) out.push_back(Expression::float_value(v));
}

}  // namespace

// ---- The floats ----

void FloatOperands::keep_apart(double v) {
    if (apart_.empty() && seen_) apart_.push_back(folded_);
    apart_.push_back(v);
}

bool FloatOperands::apart_has_zero() const {
    return std::any_of(apart_.begin(), apart_.end(), [](double v) { return v == 0.0; });
}

bool FloatOperands::apart_has_non_finite() const {
    return std::any_of(apart_.begin(), apart_.end(), [](double v) { return !std::isfinite(v); });
}

std::optional<double> float_pair_product_beyond_normals(double a, double b) {
    const double c = a * b;
    if (!std::isfinite(a) || !std::isfinite(b) || a == 0.0 || b == 0.0) return c;
    // Below the normal doubles only a product that is exact keeps its value.
    if (c != 0.0 && std::isfinite(c) && exact_binary_value(c) == exact_binary_value(a) * exact_binary_value(b))
        return c;
    return std::nullopt;
}

bool is_foldable_number(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    return !n.is_rational() || sgn(n.as_rational().denom) != 0;
}

// ---- Sums ----

bool NumericSum::absorb(const Expression& term) {
    if (!is_foldable_number(term)) return false;
    first_.note(term);
    const Number& n = term.as_number();
    switch (n.kind()) {
        case Number::Kind::Integer: integers_.add(n.as_integer()); break;
        case Number::Kind::BigInteger: integers_.add(n.as_big_integer()); break;
        case Number::Kind::Float: {
            const double v = n.as_float();
            const double total = floats_.folded() + v;
            floats_.take(v, total, std::isfinite(total));
            break;
        }
        case Number::Kind::Rational: {
            mpq_class value = *rational_value(n);
            rationals_ = rationals_ ? big::sum(*rationals_, value) : std::move(value);
            break;
        }
    }
    return true;
}

mpq_class NumericSum::exact_part() const {
    if (integers_.is_zero()) return rationals_ ? checked_copy(*rationals_) : mpq_class(0);
    const mpq_class integers = fraction_of(integers_.value(), 1);
    return rationals_ ? big::sum(*rationals_, integers) : integers;
}

FoldedNumbers NumericSum::fold() const {
    if (const Expression* only = first_.only()) {
        if (only->as_number().is_exactly(0)) return {};  // -0.0 too
        return folded(*only);
    }
    if (!floats_.seen()) {
        if (!rationals_) {
            if (integers_.is_zero()) return {};
            return folded(Expression::number(integers_.to_number()));
        }
        mpq_class exact = exact_part();
        if (sgn(exact) == 0) return {};
        return folded(Expression::number(reduced_number(std::move(exact))));
    }
    // A finite number leaves an infinite or NaN float sum as it is.
    if (floats_.any_apart() && floats_.apart_has_non_finite()) return folded(float_total(floats_.folded()));
    // Sums of floats below the normal doubles are exact: only an overflow
    // loses the value.
    const bool floats_fit = std::isfinite(floats_.folded());
    if (!rationals_) {
        if (integers_.is_zero())
            return floats_fit ? folded(float_total(floats_.folded())) : beyond_the_fast_path(mpq_class(0));
        const double rounded = integers_.to_double();
        const double total = floats_.folded() + rounded;
        if (floats_fit && std::isnormal(rounded) && std::isfinite(total)) return folded(float_total(total));
        return beyond_the_fast_path(exact_part());
    }
    mpq_class exact = exact_part();
    if (sgn(exact) == 0) return floats_fit ? folded(float_total(floats_.folded())) : beyond_the_fast_path(exact);
    const double rounded = nearest_double(exact);
    const double total = floats_.folded() + rounded;
    if (floats_fit && std::isnormal(rounded) && std::isfinite(total)) return folded(float_total(total));
    return beyond_the_fast_path(exact);
}

std::optional<double> NumericSum::float_zero() const {
    if (!floats_.seen() || floats_.any_apart()) return std::nullopt;
    // Floats that cancel an exact part give +0, as IEEE addition would.
    return sgn(exact_part()) == 0 ? floats_.folded() : 0.0;
}

// The floats and the exact part `exact` where a double on the way left the
// range: their value, or the numbers apart.
FoldedNumbers NumericSum::beyond_the_fast_path(const mpq_class& exact) const {
    ensure_room_for_result(bits_of(exact) + 1100);
    mpq_class value = exact;
    for (double v : floats_.standing()) value += exact_binary_value(v);
    if (sgn(value) == 0) return {};
    if (std::optional<double> holding = double_holding(value)) return folded(Expression::float_value(*holding));
    FoldedNumbers apart;
    if (floats_.any_apart() || floats_.folded() != 0.0) append_floats(floats_, apart.apart);
    if (sgn(exact) != 0) apart.apart.push_back(exact_number_node(exact));
    if (apart.apart.size() == 1) return folded(std::move(apart.apart.front()));
    return apart;
}

// ---- Products ----

bool NumericProduct::absorb(const Expression& factor) {
    if (!is_foldable_number(factor)) return false;
    first_.note(factor);
    const Number& n = factor.as_number();
    switch (n.kind()) {
        case Number::Kind::Integer: integers_.multiply(n.as_integer()); break;
        case Number::Kind::BigInteger: integers_.multiply(n.as_big_integer()); break;
        case Number::Kind::Float: {
            const double v = n.as_float();
            const double product = floats_.folded() * v;
            floats_.take(v, product, std::isnormal(product));
            break;
        }
        case Number::Kind::Rational: {
            mpq_class value = *rational_value(n);
            rationals_ = rationals_ ? big::product(*rationals_, value) : std::move(value);
            break;
        }
    }
    return true;
}

bool NumericProduct::is_zero() const {
    const bool exact_zero = integers_.is_zero() || (rationals_ && sgn(*rationals_) == 0);
    if (!floats_.seen()) return exact_zero;
    // Zero times an infinite float is no number (the coefficient is a NaN).
    if (!floats_.any_apart()) return exact_zero;
    return !floats_.apart_has_non_finite() && (exact_zero || floats_.apart_has_zero());
}

mpq_class NumericProduct::exact_part() const {
    if (integers_.is_one()) return rationals_ ? checked_copy(*rationals_) : mpq_class(1);
    const mpq_class integers = fraction_of(integers_.value(), 1);
    return rationals_ ? big::product(*rationals_, integers) : integers;
}

FoldedNumbers NumericProduct::fold() const {
    if (const Expression* only = first_.only()) {
        if (only->as_number().is_exactly(1)) return {};  // 1.0 too
        return folded(*only);
    }
    if (!floats_.seen()) {
        if (!rationals_) {
            if (integers_.is_one()) return {};
            return folded(Expression::number(integers_.to_number()));
        }
        mpq_class exact = exact_part();
        if (exact == 1) return {};
        return folded(Expression::number(reduced_number(std::move(exact))));
    }
    // The exact part rounded to a double (its sign kept beyond the range);
    // its exact value only where the fast path does not do.
    std::optional<mpq_class> exact;
    double rounded = 0.0;
    if (rationals_) {
        exact = exact_part();
        rounded = nearest_double(*exact);
    } else {
        rounded = integers_.to_double();
    }
    auto exact_value = [&] { return exact ? *exact : exact_part(); };
    const bool exact_zero = exact ? sgn(*exact) == 0 : integers_.is_zero();
    const bool exact_one = exact ? *exact == 1 : integers_.is_one();
    // A float of 0 or without bound takes only the sign of the exact part;
    // a NaN, or ∞·0, is a NaN.
    if (exact_zero || (floats_.any_apart() && (floats_.apart_has_zero() || floats_.apart_has_non_finite()))) {
        const double sign = exact ? sgn(*exact) : (rounded > 0.0) - (rounded < 0.0);
        return folded(float_coefficient(floats_.folded() * sign));
    }
    if (floats_.any_apart()) return beyond_the_fast_path(exact_value());
    if (exact_one) return folded(float_coefficient(floats_.folded()));
    if (exact && exact->get_den() != 1) {
        if (!std::isnormal(rounded)) return beyond_the_fast_path(*exact);
        std::optional<double> c = float_times_fraction(floats_.folded(), *exact);
        return c ? folded(float_coefficient(*c)) : beyond_the_fast_path(*exact);
    }
    const double c = floats_.folded() * rounded;
    if (std::isnormal(rounded) && std::isnormal(c)) return folded(float_coefficient(c));
    return beyond_the_fast_path(exact_value());
}

// The floats and the exact part `exact` (not 0) where a double on the way
// left the range: their value, or the numbers apart.
FoldedNumbers NumericProduct::beyond_the_fast_path(const mpq_class& exact) const {
    // Floats that fold to one are a coefficient of one, dropped here as in
    // the range: the exact part is the value (10^400·1.0 is 10^400).
    if (!floats_.any_apart() && floats_.folded() == 1.0) return folded(exact_number_node(exact));
    long exponent = binary_exponent(exact);
    long operands = 1;
    for (double v : floats_.standing()) {
        exponent += binary_exponent(v);
        ++operands;
    }
    if (!surely_beyond_the_doubles(exponent, operands)) {
        mpq_class value = exact;
        ensure_room_for_result(bits_of(value) + 64.0 * static_cast<double>(operands));
        for (double v : floats_.standing()) value *= exact_binary_value(v);
        if (std::optional<double> holding = double_holding(value)) return folded(float_coefficient(*holding));
    }
    FoldedNumbers apart;
    append_floats(floats_, apart.apart);
    if (exact != 1) apart.apart.push_back(exact_number_node(exact));
    if (apart.apart.size() == 1) return folded(std::move(apart.apart.front()));
    return apart;
}

bool folds_to_itself_in_sum(const Expression& value) {
    NumericSum again;
    again.absorb(value);
    FoldedNumbers refolded = again.fold();
    return refolded.value && same_structural_text(*refolded.value, value);
}

bool folds_to_itself_in_product(const Expression& value) {
    NumericProduct again;
    again.absorb(value);
    FoldedNumbers refolded = again.fold();
    return refolded.value && same_structural_text(*refolded.value, value);
}

}  // namespace zentrope
