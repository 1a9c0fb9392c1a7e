#pragma once
// A Taylor series handed to Python: the polynomial, or MemoryError naming
// what was too large to build.

#include <cstdint>
#include <variant>

#include "calculus/series/taylor.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

PyObject* taylor_series_result(std::variant<Expression, TaylorTooLarge> series, std::uint32_t order);

}  // namespace zentrope::py
