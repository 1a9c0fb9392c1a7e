#pragma once
// Taylor polynomials: the sum of f^(k)(a)/k!·(x − a)^k for k = 0 … N, as an
// ordinary expression (no remainder term).  exp, sin and cos of the bare
// variable about 0 and ln of it about the Integer 1 have known expansions.
// Where every derivative at the point is an exact rational, they are read
// off the power series of f (exact_derivatives.hpp); everything else goes
// through successive derivatives, which stop as soon as one is 0 (a
// polynomial is expanded in as many steps as its degree).  Both routes
// write the same polynomial.
// Coefficients are exact: k! stays an exact integer however large.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "core/expression/expression.hpp"

namespace zentrope {

// Orders beyond this are built only when a derivative vanishes first: a
// longer polynomial would take unbounded time and memory (and could not be
// printed: the formatters stop at 10000 terms).
inline constexpr std::uint64_t kMaxTaylorOrder = 10000;

// Why a Taylor polynomial was not built.  Without `derivative`: the order
// exceeds kMaxTaylorOrder and no derivative of f up to that bound is 0.
// With it: the derivative of that order (0 for f itself) has more than
// kMaxDifferentiatedNodes nodes, so the next one is not taken; a large or
// deeply nested expression gets there within a few orders.
struct TaylorTooLarge {
    std::optional<std::uint64_t> derivative;
};

// The Taylor polynomial of f in x about a up to and including `order`, or
// why it is too large to build.  Where f or one of its derivatives is
// singular at a (ln(x) or sqrt(x) about 0), or a is infinite, there is no
// Taylor polynomial: the answer is the unevaluated call
// taylor_series(f, x, a, order).
std::variant<Expression, TaylorTooLarge> taylor_series(const Expression& f, const Symbol& x, const Expression& a,
                                                       std::uint32_t order);

// The two routes to the coefficients after the known expansions.  The
// first is taken where it applies (order >= 1, an exact rational point, f
// small enough to differentiate, every derivative there an exact rational
// that exact_derivatives.hpp finds) and answers nothing elsewhere; the
// second differentiates f over and over.  Both write the same polynomial;
// the tests hold them to it.
std::optional<Expression> taylor_series_by_exact_derivatives(const Expression& f, const Symbol& x, const Expression& a,
                                                             std::uint32_t order);
std::variant<Expression, TaylorTooLarge> taylor_series_by_derivatives(const Expression& f, const Symbol& x,
                                                                      const Expression& a, std::uint32_t order);

// The call taylor_series(f, x, a, order).
Expression unevaluated_taylor_series(const Expression& f, const Symbol& x, const Expression& a, std::uint32_t order);

// The expansion of name(x) about a when it is one of the known cases, the
// terms summed without a further simplification; nothing otherwise.  The
// order is at most kMaxTaylorOrder.
std::optional<Expression> known_taylor_series(std::string_view name, const Symbol& x, const Expression& a,
                                              std::uint32_t order);

// e with a in place of x: sums, products and powers rebuilt through their
// simplifiers, calls rebuilt but left unevaluated; other kinds of node are
// copied without being searched.
Expression series_substitute_point(const Expression& e, const Symbol& x, const Expression& a);

}  // namespace zentrope
