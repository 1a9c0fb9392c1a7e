#pragma once
// The polynomial solver's integer_divisors and rational-root candidates live
// with the one rational-root search of the polynomial core.
#include "core/polynomial/roots/rational_roots.hpp"
