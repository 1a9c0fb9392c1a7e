// Reduction of a polynomial by a list of divisors: top-reduction (only the
// leading term is ever cancelled) and the full normal form.

#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// The running remainder of a reduction.  A step leaves the numerators'
// common factor in place: it is rarely more than 1, and finding it is a gcd
// over the largest numbers of the computation.  It is taken out every few
// steps, so that it cannot grow, and at the end.
class SparseRemainder {
public:
    explicit SparseRemainder(SparsePolynomial p) : p_(std::move(p)) {}

    const SparsePolynomial& polynomial() const { return p_; }

    // Cancels term `term` by the multiple of `divisor` whose term
    // `divisor_term` matches it:
    // a*R - (a*R_i / (b*G_j)) * x^q * (b*G) = (a / G_j') * (G_j' * R - R_i' * x^q * G),
    // R_i' and G_j' being the two integer coefficients over their gcd.
    std::optional<PolynomialFailure> cancel(std::size_t term, const SparsePolynomial& divisor,
                                            std::size_t divisor_term) {
        const mpz_class& r_i = p_.numerators_[term];
        const mpz_class& g_j = divisor.numerators_[divisor_term];
        ensure_room_for(r_i, g_j);
        mpz_class common, u, v;
        mpz_gcd(common.get_mpz_t(), r_i.get_mpz_t(), g_j.get_mpz_t());
        mpz_divexact(u.get_mpz_t(), g_j.get_mpz_t(), common.get_mpz_t());
        mpz_divexact(v.get_mpz_t(), r_i.get_mpz_t(), common.get_mpz_t());
        mpz_neg(v.get_mpz_t(), v.get_mpz_t());
        Monomial quotient(p_.variable_count());
        ExponentView m = p_.exponents(term), m_g = divisor.exponents(divisor_term);
        for (std::size_t k = 0; k < quotient.size(); ++k) quotient[k] = m[k] - m_g[k];
        ensure_room_for(p_.content_, u);
        mpq_class scale(p_.content_);
        scale /= u;
        bool settle = ++unsettled_steps_ == kSettleInterval;
        auto next = p_.combine(u, divisor, v, quotient, std::move(scale), settle);
        if (auto* failure = std::get_if<PolynomialFailure>(&next)) return *failure;
        p_ = std::move(std::get<SparsePolynomial>(next));
        if (settle) unsettled_steps_ = 0;
        return std::nullopt;
    }

    // Removes term `term` (a normal form moves it to its result).
    void drop(std::size_t term) {
        const std::size_t n = p_.variable_count();
        auto first = p_.exponents_.begin() + static_cast<std::ptrdiff_t>(term * n);
        p_.exponents_.erase(first, first + static_cast<std::ptrdiff_t>(n));
        p_.numerators_.erase(p_.numerators_.begin() + static_cast<std::ptrdiff_t>(term));
        ++unsettled_steps_;
    }

    SparsePolynomial settle() && {
        if (unsettled_steps_ > 0) p_.make_primitive(p_.content_);
        return std::move(p_);
    }

private:
    static constexpr std::size_t kSettleInterval = 16;
    SparsePolynomial p_;
    std::size_t unsettled_steps_ = 0;
};

namespace {

std::vector<std::optional<std::size_t>> leading_terms(std::span<const SparsePolynomial> divisors,
                                                      MonomialOrder order) {
    std::vector<std::optional<std::size_t>> leads;
    leads.reserve(divisors.size());
    for (const SparsePolynomial& g : divisors) leads.push_back(g.leading_term(order));
    return leads;
}

}  // namespace

PolynomialResult<SparsePolynomial> SparsePolynomial::reduce(std::span<const SparsePolynomial> divisors,
                                                            MonomialOrder order, const StopRequest& stop) const {
    const std::vector<std::optional<std::size_t>> leads = leading_terms(divisors, order);
    SparseRemainder r(*this);
    std::optional<std::size_t> lead_r = leading_term(order);
    bool changed = true;
    while (changed && lead_r) {
        changed = false;
        for (std::size_t d = 0; d < divisors.size() && lead_r; ++d) {
            if (!leads[d]) continue;
            while (lead_r && divides(divisors[d].exponents(*leads[d]), r.polynomial().exponents(*lead_r))) {
                if (stop_requested(stop)) return PolynomialFailure::Stopped;
                if (auto failure = r.cancel(*lead_r, divisors[d], *leads[d])) return *failure;
                lead_r = r.polynomial().leading_term(order);
                changed = true;
            }
        }
    }
    return std::move(r).settle();
}

PolynomialResult<SparsePolynomial> SparsePolynomial::normal_form(std::span<const SparsePolynomial> divisors,
                                                                 MonomialOrder order, const StopRequest& stop) const {
    const std::vector<std::optional<std::size_t>> leads = leading_terms(divisors, order);
    SparseRemainder r(*this);
    TermCollector kept(variable_count_);
    while (std::optional<std::size_t> lead = r.polynomial().leading_term(order)) {
        ExponentView m = r.polynomial().exponents(*lead);
        std::size_t d = 0;
        while (d < divisors.size() && !(leads[d] && divides(divisors[d].exponents(*leads[d]), m))) ++d;
        if (d == divisors.size()) {
            kept.add(m, r.polynomial().coefficient(*lead));
            r.drop(*lead);
            continue;
        }
        if (stop_requested(stop)) return PolynomialFailure::Stopped;
        if (auto failure = r.cancel(*lead, divisors[d], *leads[d])) return *failure;
    }
    return std::move(kept).finish();
}

}  // namespace zentrope
