#pragma once
// What the limit rules share: the unevaluated form, infinities with a sign,
// and the sign of a value.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope::limits {

// ∞ for a positive sign, −∞ for a negative one.
Expression signed_infinity(int sign);
bool is_infinite(const Expression& e);
// +1 or −1 for ∞ and −∞.
int sign_of_infinity(const Expression& e);

// +1, −1 or 0 for a value that evaluates to a real number whose sign is
// certain; nothing for anything else (free symbols, failed evaluation, a
// value too close to 0 to tell).
std::optional<int> sign_of(const Expression& value);

// Whether an intermediate answer no longer depends on the variable (so it is
// a value, not an undecided limit).
bool is_decided(const Expression& answer, const Symbol& v);

}  // namespace zentrope::limits
