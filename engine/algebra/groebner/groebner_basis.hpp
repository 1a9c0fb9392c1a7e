#pragma once
// Gröbner bases of polynomial ideals over Q: the record behind the Python
// class PyGroebnerBasis and the operations on it.
//
// `polynomials` is the one list: the generators at creation, the computed
// basis after `compute`, the inter-reduced basis after `reduce`.  Failed
// operations leave the record as it was.

#include <span>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/math_error.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/monomial_order.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// A generator that is not a polynomial over Q in the variables.  Dropping
// it would give the basis of another ideal, so the computation refuses it.
struct NotAPolynomial {
    Expression generator;
    NonPolynomialPart cause;
};
// The caller's StopRequest asked the computation to stop.
struct Interrupted {};

// MathError: MaxIterationsReached when the pair budget runs out,
// NumericOverflow when an exponent would pass 2^64 - 1.
using GroebnerFailure = std::variant<MathError, NotAPolynomial, Interrupted>;

template <typename T>
using GroebnerResult = std::variant<T, GroebnerFailure>;

// Buchberger's algorithm stops with MaxIterationsReached after this many pairs.
inline constexpr std::size_t kMaxBuchbergerPairs = 10000;
// Membership tests take at most this many reduction steps.
inline constexpr std::size_t kMaxReductionSteps = 1000;

// What one Buchberger run did, for measuring it.
struct BuchbergerStatistics {
    std::size_t pairs_taken = 0;
    std::size_t pairs_skipped = 0;    // by the coprime criterion
    std::size_t zero_remainders = 0;  // S-polynomials that were zero or top-reduced to zero
    std::size_t elements = 0;         // basis elements before the inter-reduction
    // Packed runs only (0 for an unpacked one):
    std::size_t reduction_steps = 0;  // in the pair loop and the inter-reduction
    std::size_t largest_coefficient_bits = 0;  // of a primitive S-polynomial or remainder
    unsigned exponent_bits = 0;       // bits per packed exponent; 64 when unpacked
};

// The Gröbner basis of the ideal of `polynomials` (Buchberger's algorithm,
// pairs first in first out, the coprime criterion, elements inter-reduced
// by their leading terms at the end, not made monic), converted back to
// expressions.  The ideal {0} gives the single expression 0.  When given,
// `statistics` receives what the run did, also when it fails.
GroebnerResult<ExprList> efficient_buchberger(std::span<const Expression> polynomials,
                                              std::span<const Symbol> variables, MonomialOrder ordering,
                                              const StopRequest& stop = {},
                                              BuchbergerStatistics* statistics = nullptr);

struct GroebnerBasis {
    ExprList polynomials;
    std::vector<Symbol> variables;
    MonomialOrder ordering = MonomialOrder::Lex;
    bool is_reduced = false;

    // Replaces `polynomials` by their Gröbner basis; `is_reduced` becomes false.
    std::optional<GroebnerFailure> compute(const StopRequest& stop = {});
    // Whether top-reducing `p` by `polynomials`, at most kMaxReductionSteps
    // steps on the expressions themselves, reaches zero.  Decides membership
    // once `polynomials` is a Gröbner basis; before, it tests reduction by
    // the generators as they are.
    bool contains(const Expression& p) const;
    // Inter-reduces `polynomials`: every term of every element is reduced by
    // the leading terms of the others, repeatedly, and zeros are dropped.  A
    // Gröbner basis becomes the reduced basis, each element keeping its
    // leading coefficient.  Elements that do not change stay as they were;
    // the others take the form `compute` gives.  Nothing happens while
    // `is_reduced` is true.
    std::optional<GroebnerFailure> reduce(const StopRequest& stop = {});
};

namespace groebner {

// Each expression as a polynomial over `variables`, in order; the first that
// is not one fails the whole.
GroebnerResult<std::vector<SparsePolynomial>> to_polynomials(std::span<const Expression> expressions,
                                                             std::span<const Symbol> variables);

// The failure of the Gröbner computation for a failed polynomial operation.
GroebnerFailure failure_of(PolynomialFailure failure);

}  // namespace groebner
}  // namespace zentrope
