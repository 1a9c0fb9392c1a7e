#pragma once
// Multivariate polynomials with exact rational coefficients over an ordered
// list of variables: the working form of the Gröbner-basis computation.
//
// A polynomial maps monomials (one unsigned 64-bit exponent per variable, in
// variable-list order) to nonzero rationals; the zero polynomial has no
// terms.  It is stored as a positive rational content times a primitive
// integer polynomial (integer coefficients without a common factor): sums
// are then integer multiply-adds with one content step per operation, not a
// rational normalisation per coefficient, which is where exact Gröbner
// computations spend their time.  The terms are packed and kept sorted by
// descending lex order, so every value has one representation (equality is
// plain comparison) and the lex order the conversion back needs comes for
// free.  Multiplying by a monomial keeps any monomial order, so sums are
// merges.
//
// Operations return new polynomials and leave their operands unchanged; the
// operands of one operation share the variable list.
// Exponents never wrap: an operation whose result would need an exponent
// beyond 2^64 - 1 reports that instead of a result.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/monomial_order.hpp"

namespace zentrope {

using Monomial = std::vector<std::uint64_t>;
using ExponentView = std::span<const std::uint64_t>;

// Why an arithmetic step gave no result.
enum class PolynomialFailure : std::uint8_t {
    ExponentOverflow,  // an exponent would pass 2^64 - 1
    Stopped,           // the caller's StopRequest asked to stop
};

template <typename T>
using PolynomialResult = std::variant<T, PolynomialFailure>;

// Why an expression is not a polynomial over Q in the variables: the first
// part, in reading order, that cannot be read, and what is wrong with it.
struct NonPolynomialPart {
    enum class Reason : std::uint8_t {
        InexactNumber,     // a Float
        OtherSymbol,       // a symbol that is not one of the variables
        BadPower,          // a power other than a variable to a positive integer
        SumInProduct,      // a sum as a factor of a product (not expanded)
        PowerOfSum,        // a sum to a power (not expanded)
        ExponentOverflow,  // a variable's exponent would pass 2^64 - 1
        NotATerm,          // a call, a constant or any other kind of node
    };
    Expression part;
    Reason reason;
};

class SparsePolynomial {
public:
    // The zero polynomial in `variable_count` variables.
    explicit SparsePolynomial(std::size_t variable_count) : variable_count_(variable_count) {}

    // ---- Conversion (expression_conversion.cpp) ----
    // The part that fails when `e` is not a sum of terms, each an exact
    // rational times non-negative integer powers of listed variables.
    // Products nested in products and sums nested in sums are read through;
    // a product or power of a sum is not expanded and fails.
    static std::variant<SparsePolynomial, NonPolynomialPart> from_expression(const Expression& e,
                                                                           std::span<const Symbol> variables);
    // The terms in descending lex order, built as unsimplified nodes: a
    // coefficient 1 is left out, -1 is the Integer -1, a variable's power is
    // Expression::pow(variable, exponent); one term stands alone, no term is 0.
    Expression to_expression(std::span<const Symbol> variables) const;

    // ---- Terms ----
    std::size_t variable_count() const { return variable_count_; }
    std::size_t term_count() const { return numerators_.size(); }
    bool is_zero() const { return numerators_.empty(); }
    // Term i in descending lex order.
    ExponentView exponents(std::size_t term) const {
        return ExponentView(exponents_).subspan(term * variable_count_, variable_count_);
    }
    mpq_class coefficient(std::size_t term) const;

    // The index of the greatest term under `order`; absent for zero.
    std::optional<std::size_t> leading_term(MonomialOrder order) const;
    std::optional<Monomial> leading_monomial(MonomialOrder order) const;

    // ---- Arithmetic ----
    // this + c * x^shift * other, the workhorse of everything below.
    PolynomialResult<SparsePolynomial> add_multiple(const SparsePolynomial& other, const mpq_class& c,
                                                    ExponentView shift) const;
    PolynomialResult<SparsePolynomial> mul_monomial(ExponentView m) const;
    SparsePolynomial neg() const;
    SparsePolynomial add(const SparsePolynomial& other) const;

    // ---- Reduction (reduction.cpp); zero divisors are passed over and
    // `stop` is polled once per reduction step. ----
    // Top-reduction: only the leading term of the running remainder is
    // cancelled.  Passes run over the divisors in order, each divisor used
    // while its leading monomial divides the remainder's; passes repeat
    // until one changes nothing.
    PolynomialResult<SparsePolynomial> reduce(std::span<const SparsePolynomial> divisors, MonomialOrder order,
                                              const StopRequest& stop = {}) const;
    // Full reduction: every term in turn, from the greatest, is cancelled by
    // the first divisor whose leading monomial divides it, or else kept.
    PolynomialResult<SparsePolynomial> normal_form(std::span<const SparsePolynomial> divisors, MonomialOrder order,
                                                   const StopRequest& stop = {}) const;

    friend bool operator==(const SparsePolynomial&, const SparsePolynomial&) = default;

    // ---- Integer terms (integer_terms.cpp): the representation read and
    // built directly, so that integer algorithms (the exact gcd, exact
    // division) pay no rational arithmetic per coefficient. ----
    // Coefficient i is content() * numerator(i).
    const mpq_class& content() const { return content_; }
    const mpz_class& numerator(std::size_t term) const { return numerators_[term]; }
    // scale times the terms given in strictly descending lex order with
    // nonzero integer coefficients, term i's exponents at
    // [i * variable_count, (i + 1) * variable_count) of `exponents`.
    static SparsePolynomial from_sorted_integer_terms(std::size_t variable_count, std::vector<std::uint64_t> exponents,
                                                      std::vector<mpz_class> coefficients,
                                                      const mpq_class& scale = 1);

private:
    friend class TermCollector;
    friend class SparseRemainder;
    // scale * (u * this + v * x^shift * other), on the numerators; made
    // primitive when `settle` is true.
    PolynomialResult<SparsePolynomial> combine(const mpz_class& u, const SparsePolynomial& other, const mpz_class& v,
                                               ExponentView shift, mpq_class scale, bool settle = true) const;
    // The value becomes scale * (the numerators as they stand), with the
    // numerators' common factor moved into the content.
    void make_primitive(mpq_class scale);

    std::size_t variable_count_;
    // Term i's exponents are [i * variable_count_, (i + 1) * variable_count_).
    std::vector<std::uint64_t> exponents_;
    // Coefficient i is content_ * numerators_[i]; the numerators have no
    // common factor and the content is positive (1 for zero).
    std::vector<mpz_class> numerators_;
    mpq_class content_ = 1;
};

// Builds a polynomial from terms given in any order: equal monomials are
// summed and zero sums dropped.
class TermCollector {
public:
    explicit TermCollector(std::size_t variable_count) : variable_count_(variable_count) {}
    void add(ExponentView exponents, mpq_class coefficient);
    SparsePolynomial finish() &&;

private:
    std::size_t variable_count_;
    std::vector<std::uint64_t> exponents_;
    std::vector<mpq_class> coefficients_;
};

// The first position of a variable-list entry equal to `s` (same name and
// symbol type).
std::optional<std::size_t> variable_index(const Symbol& s, std::span<const Symbol> variables);

}  // namespace zentrope
