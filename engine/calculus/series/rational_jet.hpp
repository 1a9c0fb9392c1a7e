#pragma once
// Truncated power series with exact rational coefficients, kept as the
// derivatives they stand for: the jet of f at a of length n holds f(a),
// f'(a), …, f^(n−1)(a).  In that form the rules of calculus need no
// division by k (Leibniz's rule for products, the recurrences of exp, sin
// and powers below), so a function built from integers has integer
// derivatives at 0 and stays in integers throughout.  All entries of a jet
// share one positive denominator, so the arithmetic runs on GMP integers,
// an order of magnitude faster than on GMP rationals.
//
// Every operation costs at most O(n²) products of its numbers.  What has no
// exact rational jet (exp of a series whose value is not 0, ln of one whose
// value is not 1, a root that is not exact, …) is answered with nothing.
// The work is metered (JetWork): past its limit an operation throws
// JetWorkExceeded, so a caller can hand the rest to another method.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zentrope {

class RationalJet {
public:
    // c, 0, 0, …: a constant.
    static RationalJet constant(const mpq_class& c, std::size_t length);
    // a, 1, 0, …: the variable about a.
    static RationalJet variable(const mpq_class& a, std::size_t length);
    // From integer entries over a positive denominator, reduced.
    static RationalJet from_parts(std::vector<mpz_class> numerators, mpz_class denominator);

    std::size_t length() const { return numerators_.size(); }
    // The k-th derivative at the point.
    mpq_class at(std::size_t k) const;
    // The value at the point: f(a).
    mpq_class value() const { return at(0); }
    int value_sign() const { return sgn(numerators_.front()); }

    const std::vector<mpz_class>& numerators() const { return numerators_; }
    const mpz_class& denominator() const { return denominator_; }

private:
    RationalJet(std::vector<mpz_class> numerators, mpz_class denominator);
    void reduce();

    std::vector<mpz_class> numerators_;
    mpz_class denominator_;
};

// Thrown when the work of a JetWork runs past its limit.
struct JetWorkExceeded {};

// The work of the jet operations, in products of GMP limbs (an upper
// bound: a schoolbook product).  Each operation charges what it does and
// checks the limit once per derivative it completes; that is also where it
// polls the stop request, and where large products make sure of their
// memory first.
class JetWork {
public:
    explicit JetWork(std::uint64_t limit) : limit_(limit) {}

    // out = a·b, charged.
    void multiply(mpz_class& out, const mpz_class& a, const mpz_class& b);
    // Charges work proportional to the size of `n` (sums, copies, gcds).
    void charge(const mpz_class& n);
    // Throws JetWorkExceeded past the limit; polls the stop request.
    void check() const;

private:
    std::uint64_t spent_ = 0;
    std::uint64_t limit_;
};

// The operations; every jet argument and result has the length of the
// shortest argument unless said otherwise.
namespace jet {

RationalJet sum(const RationalJet& f, const RationalJet& g, JetWork& work);
RationalJet negated(const RationalJet& f);
RationalJet scaled(const RationalJet& f, const mpq_class& c, JetWork& work);
RationalJet product(const RationalJet& f, const RationalJet& g, JetWork& work);
// 1/f; nothing when f(a) = 0.
std::optional<RationalJet> reciprocal(const RationalJet& f, JetWork& work);
// f^r for a rational r: a positive integer r for any f; otherwise f(a) ≠ 0,
// and for r not an integer f(a) > 0 with f(a)^r rational.  Nothing where
// these fail, or where a power f(a)^(r−k) of the derivatives could pass
// `max_value_bits` bits.
std::optional<RationalJet> power(const RationalJet& f, const mpq_class& r, double max_value_bits, JetWork& work);

// f' (one entry shorter; f of length at least 2) and the antiderivative
// with value c at the point (one entry longer).
RationalJet derivative(const RationalJet& f);
RationalJet antiderivative(const RationalJet& f, const mpq_class& c, JetWork& work);

// These need f(a) = 0, except ln, which needs f(a) = 1; nothing otherwise.
std::optional<RationalJet> exp(const RationalJet& f, JetWork& work);
// (sin f, cos f), and (sinh f, cosh f).
std::optional<std::pair<RationalJet, RationalJet>> sin_cos(const RationalJet& f, JetWork& work);
std::optional<std::pair<RationalJet, RationalJet>> sinh_cosh(const RationalJet& f, JetWork& work);
std::optional<RationalJet> tan(const RationalJet& f, JetWork& work);
std::optional<RationalJet> tanh(const RationalJet& f, JetWork& work);
std::optional<RationalJet> ln(const RationalJet& f, JetWork& work);
std::optional<RationalJet> arctan(const RationalJet& f, JetWork& work);
std::optional<RationalJet> artanh(const RationalJet& f, JetWork& work);
std::optional<RationalJet> arcsin(const RationalJet& f, JetWork& work);
std::optional<RationalJet> arsinh(const RationalJet& f, JetWork& work);

}  // namespace jet
}  // namespace zentrope
