#pragma once
// The sum of evaluated numbers rounded once, as evaluation adds a sum that
// holds a float: not term by term in IEEE arithmetic, which rounds at every
// step and can tie back to where it started.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// The evaluated terms of a sum, all numbers or forms made only of numbers
// with a float among them, added exactly and rounded once: the double where
// a normal one holds the value (1.0 + 2^-53 + 3·2^-57 is 1.0000000000000002,
// where adding them one at a time would tie back to 1.0, and 1.0 - 1.0 +
// 1e-310 keeps the tiny term) or where it is a double exactly, 0 where they
// cancel exactly.  Nothing where no double holds the value, or for any
// other sum: the sum then takes the simplifier's form, read through the
// range.
std::optional<Expression> rounded_once(const ExprList& terms);

}  // namespace zentrope
