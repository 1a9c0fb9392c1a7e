#pragma once
// Exact numbers for the closed forms of the integration strategies.  The
// integer arithmetic of the rules (n + 1, 2(a − b), 4a, ...) is done on big
// integers, so a rule on 64-bit parameters never overflows: its numbers
// simply come out as BigIntegers or big Rationals in their one form.

#include <gmpxx.h>

#include <cstdint>

#include "core/expression/expression.hpp"
#include "functions/registry/notation.hpp"

namespace zentrope::exact_terms {

inline mpz_class big(std::int64_t value) { return mpz_class(static_cast<signed long>(value)); }

inline Expression integer(const mpz_class& value) { return Expression::number(integer_number(value)); }

// numerator/denominator reduced; the denominator is never 0.
inline Expression fraction(const mpz_class& numerator, const mpz_class& denominator) {
    return Expression::number(exact_number(mpq_class(numerator, denominator)));
}

// k·x as the product simplifier builds it.
inline Expression multiple(const mpz_class& k, const Symbol& x) {
    return registry_notation::times(integer(k), Expression::symbol(x));
}

}  // namespace zentrope::exact_terms
