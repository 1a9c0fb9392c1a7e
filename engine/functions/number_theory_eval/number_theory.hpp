#pragma once
// Number-theoretic values (factorial, primality, least common multiple,
// remainder) and the structural degree and roots of a polynomial.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope::functions {

// ---- number_theory.cpp ----
Expression evaluate_factorial(const Expression& x);
// n! exactly (n <= 1 gives 1), or nothing when it is out of reach: beyond
// the memory left, or its work beyond any use.
std::optional<Number> factorial_bigint(std::uint64_t n);
// 1 for a prime, 0 otherwise; the call for anything but an Integer.
Expression evaluate_isprime(const Expression& x);
Expression evaluate_lcm(const Expression& a, const Expression& b);
// The remainder of truncating division (the sign of a); unevaluated calls
// carry `name` ("mod", or "modulo" for the module function's node).
Expression evaluate_mod(const Expression& a, const Expression& b, std::string_view name = "mod");

// ---- degree_and_roots.cpp ----
Expression evaluate_degree(const Expression& e, const Symbol& v);
Expression evaluate_roots(const Expression& e, const Symbol& v);

}  // namespace zentrope::functions
