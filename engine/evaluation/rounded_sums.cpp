#include "evaluation/rounded_sums.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/expression/error_free_sums.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/wide_forms.hpp"
#include "core/guard/big_number_memory.hpp"

namespace zentrope {
namespace {

// The exact sum of the evaluated terms of a sum, each a number or a form
// made only of numbers: the doubles and the other dyadic values (a float
// times a power of two) in one integer scaled by a power of two, anything
// else as a rational.
class ExactSum {
public:
    // Adds a term; false for a term that has no exact value here.
    bool add(const Expression& term) {
        if (term.is_number() && term.as_number().is_float()) {
            const double v = term.as_number().as_float();
            if (!std::isfinite(v)) return false;
            inexact_ = true;
            add_double(v);
            return true;
        }
        if (term.is_number() && term.as_number().is_integer()) {
            add_scaled(mpz_class(static_cast<long>(term.as_number().as_integer())), 0);
            return true;
        }
        if (!term.is_number() && term.kind() != ExprKind::Mul && term.kind() != ExprKind::Pow) return false;
        std::optional<ExactForm> exact = exact_numbers_value(term);
        if (!exact) return false;
        inexact_ = inexact_ || exact->inexact;
        ensure_room_for(rest_, exact->value, BigWork::Sum);
        rest_ += exact->value;
        return true;
    }

    bool inexact() const { return inexact_; }

    // The sum.
    mpq_class total() const {
        mpz_class numer = scaled_, denom = 1;
        if (exponent_ >= 0)
            numer <<= static_cast<mp_bitcnt_t>(exponent_);
        else
            denom <<= static_cast<mp_bitcnt_t>(-exponent_);
        mpq_class total(numer, denom);
        total.canonicalize();
        return total + rest_;
    }

private:
    void add_double(double v) {
        if (v == 0.0) return;
        int e = 0;
        const double mantissa = std::frexp(v, &e);  // v = mantissa·2^e, |mantissa| in [0.5, 1)
        add_scaled(mpz_class(static_cast<long>(std::ldexp(mantissa, 53))), e - 53);
    }

    // Adds m·2^e.
    void add_scaled(const mpz_class& m, long e) {
        if (sgn(m) == 0) return;
        if (sgn(scaled_) == 0) {
            scaled_ = m;
            exponent_ = e;
        } else if (e >= exponent_) {
            scaled_ += m << static_cast<mp_bitcnt_t>(e - exponent_);
        } else {
            scaled_ <<= static_cast<mp_bitcnt_t>(exponent_ - e);
            scaled_ += m;
            exponent_ = e;
        }
    }

    mpz_class scaled_;   // the dyadic part is scaled_·2^exponent_
    long exponent_ = 0;
    mpq_class rest_;
    bool inexact_ = false;
};

// A sum of doubles added in IEEE arithmetic with the error of every step
// carried beside it (each error is a double, exactly): the double nearest to
// the exact sum wherever the carried errors, and a bound on the rounding of
// their own sum, leave no doubt about it, which is nearly always; exact
// arithmetic settles the rest.
class CarriedSum {
public:
    void add(double x) {
        const auto [sum, error] = two_sum(sum_, x);
        sum_ = sum;
        errors_ += error;
        error_sizes_ += std::fabs(error);
        ++count_;
    }

    // The double nearest to the exact sum, when it is beyond doubt.
    std::optional<double> nearest() const {
        const auto [d, error] = two_sum(sum_, errors_);
        if (!std::isfinite(d) || !std::isfinite(error_sizes_)) return std::nullopt;
        // The errors' own sum is off by at most (n - 1)·u·Σ|error| (u = 2^-53;
        // additions below the normal doubles are exact), taken twice over.
        const double bound = error_sizes_ == 0.0 ? 0.0
                                                 : 2.0 * count_ * 0x1p-53 * error_sizes_ + count_ * 0x1p-1074;
        // The exact sum lies within |error| + bound of d: inside half the gap
        // to either neighbour, it rounds to d.
        const double gap = std::min(std::nextafter(d, INFINITY) - d, d - std::nextafter(d, -INFINITY));
        if (2.0 * (std::fabs(error) + bound) * (1 + 0x1p-40) < gap) return d;
        return std::nullopt;
    }

private:
    double sum_ = 0.0, errors_ = 0.0, error_sizes_ = 0.0;
    double count_ = 0;
};

// The double of a term that is a finite float, or an integer that a double
// holds exactly.
std::optional<double> double_term(const Expression& term) {
    if (!term.is_number()) return std::nullopt;
    const Number& n = term.as_number();
    if (n.is_float() && std::isfinite(n.as_float())) return n.as_float();
    constexpr std::int64_t kExact = std::int64_t{1} << 53;
    if (n.is_integer() && n.as_integer() >= -kExact && n.as_integer() <= kExact)
        return static_cast<double>(n.as_integer());
    return std::nullopt;
}

// The double nearest to the sum of terms that are all floats or small
// integers, a float among them; nothing for other terms, or where IEEE
// addition with its errors carried cannot tell.
std::optional<double> nearest_sum_of_doubles(const ExprList& terms) {
    CarriedSum sum;
    bool has_float = false;
    for (const Expression& term : terms) {
        std::optional<double> v = double_term(term);
        if (!v) return std::nullopt;
        has_float = has_float || term.as_number().is_float();
        sum.add(*v);
    }
    if (!has_float) return std::nullopt;
    return sum.nearest();
}

}  // namespace

std::optional<Expression> rounded_once(const ExprList& terms) {
    if (terms.size() < 2) return std::nullopt;
    if (std::optional<double> nearest = nearest_sum_of_doubles(terms)) {
        // A sum of doubles is a whole multiple of the least subnormal: below
        // the normal doubles it is a double exactly, and 0 where that is 0.
        if (*nearest == 0.0) return Expression::integer(0);
        return Expression::float_value(*nearest);
    }
    ExactSum sum;
    for (const Expression& term : terms)
        if (!sum.add(term)) return std::nullopt;
    if (!sum.inexact()) return std::nullopt;
    const mpq_class total = sum.total();
    if (sgn(total) == 0) return Expression::integer(0);
    const double nearest = nearest_double(total);
    if (std::isnormal(nearest) || (std::isfinite(nearest) && mpq_class(nearest) == total))
        return Expression::float_value(nearest);
    return std::nullopt;
}

}  // namespace zentrope
