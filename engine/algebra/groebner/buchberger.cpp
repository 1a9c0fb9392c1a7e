// Buchberger's algorithm on sparse polynomials.
//
// Every step of the run is fixed, and with it the basis it returns: pairs
// are taken first in first out, the coprime criterion is the only one
// applied, every S-polynomial is top-reduced by the whole basis in index
// order, and a nonzero remainder joins the basis with its pairs against all
// earlier elements.  The budget counts every pair taken, also a skipped one.
// Nothing here normalises coefficients, so they can grow large on harder
// systems; exact integer arithmetic on primitive numerators (see
// SparsePolynomial) keeps that as cheap as it can be.

#include <deque>
#include <utility>

#include "algebra/groebner/groebner_basis.hpp"

namespace zentrope {
namespace {

using Pair = std::pair<std::size_t, std::size_t>;

struct LeadingTerm {
    ExponentView monomial;
    mpq_class coefficient;
};

LeadingTerm leading(const SparsePolynomial& p, MonomialOrder order) {
    std::size_t term = *p.leading_term(order);
    return {p.exponents(term), p.coefficient(term)};
}

bool coprime(ExponentView a, ExponentView b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != 0 && b[i] != 0) return false;
    }
    return true;
}

// (1/c_f) * f * x^(L - m_f) - (1/c_g) * g * x^(L - m_g), L = lcm(m_f, m_g):
// the leading terms cancel.
PolynomialResult<SparsePolynomial> s_polynomial(const SparsePolynomial& f, const LeadingTerm& lf,
                                                const SparsePolynomial& g, const LeadingTerm& lg) {
    const std::size_t n = f.variable_count();
    Monomial shift_f(n), shift_g(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t lcm = std::max(lf.monomial[i], lg.monomial[i]);
        shift_f[i] = lcm - lf.monomial[i];
        shift_g[i] = lcm - lg.monomial[i];
    }
    auto scaled_f = SparsePolynomial(n).add_multiple(f, 1 / lf.coefficient, shift_f);
    if (auto* failure = std::get_if<PolynomialFailure>(&scaled_f)) return *failure;
    return std::get<SparsePolynomial>(scaled_f).add_multiple(g, -1 / lg.coefficient, shift_g);
}

class BuchbergerRun {
public:
    BuchbergerRun(std::vector<SparsePolynomial> basis, MonomialOrder order, const StopRequest& stop)
        : basis_(std::move(basis)), order_(order), stop_(stop) {
        for (std::size_t i = 0; i < basis_.size(); ++i) {
            for (std::size_t j = i + 1; j < basis_.size(); ++j) queue_.emplace_back(i, j);
        }
    }

    // Runs the pair loop to its end; the basis is then complete.
    std::optional<GroebnerFailure> run() {
        std::size_t taken = 0;
        while (!queue_.empty() && taken < kMaxBuchbergerPairs) {
            Pair pair = queue_.front();
            queue_.pop_front();
            ++taken;
            if (stop_requested(stop_)) return Interrupted{};
            if (auto failure = process(pair)) return failure;
        }
        if (taken == kMaxBuchbergerPairs) return MathError(MathError::MaxIterationsReached{kMaxBuchbergerPairs});
        return std::nullopt;
    }

    // Each element top-reduced by all the others (those before it already
    // replaced); elements that reach zero are dropped.
    std::optional<GroebnerFailure> inter_reduce() {
        for (SparsePolynomial& element : basis_) {
            // Taken out of its slot, the element leaves a zero there, which
            // the reduction passes over: it is reduced by the others only.
            SparsePolynomial own = std::exchange(element, SparsePolynomial(element.variable_count()));
            auto reduced = own.reduce(basis_, order_, stop_);
            if (auto* failure = std::get_if<PolynomialFailure>(&reduced)) return groebner::failure_of(*failure);
            element = std::move(std::get<SparsePolynomial>(reduced));
        }
        std::erase_if(basis_, [](const SparsePolynomial& p) { return p.is_zero(); });
        return std::nullopt;
    }

    const std::vector<SparsePolynomial>& basis() const { return basis_; }

private:
    std::optional<GroebnerFailure> process(Pair pair) {
        const SparsePolynomial& f = basis_[pair.first];
        const SparsePolynomial& g = basis_[pair.second];
        LeadingTerm lf = leading(f, order_), lg = leading(g, order_);
        if (coprime(lf.monomial, lg.monomial)) return std::nullopt;
        auto s = s_polynomial(f, lf, g, lg);
        if (auto* failure = std::get_if<PolynomialFailure>(&s)) return groebner::failure_of(*failure);
        if (std::get<SparsePolynomial>(s).is_zero()) return std::nullopt;
        auto remainder = std::get<SparsePolynomial>(s).reduce(basis_, order_, stop_);
        if (auto* failure = std::get_if<PolynomialFailure>(&remainder)) return groebner::failure_of(*failure);
        if (std::get<SparsePolynomial>(remainder).is_zero()) return std::nullopt;
        std::size_t n = basis_.size();
        basis_.push_back(std::move(std::get<SparsePolynomial>(remainder)));
        for (std::size_t i = 0; i < n; ++i) queue_.emplace_back(i, n);
        return std::nullopt;
    }

    std::vector<SparsePolynomial> basis_;
    MonomialOrder order_;
    const StopRequest& stop_;
    std::deque<Pair> queue_;
};

}  // namespace

GroebnerResult<ExprList> efficient_buchberger(std::span<const Expression> polynomials,
                                              std::span<const Symbol> variables, MonomialOrder ordering,
                                              const StopRequest& stop) {
    auto converted = groebner::to_polynomials(polynomials, variables);
    if (auto* failure = std::get_if<GroebnerFailure>(&converted)) return *failure;
    std::vector<SparsePolynomial> generators = std::move(std::get<0>(converted));
    std::erase_if(generators, [](const SparsePolynomial& p) { return p.is_zero(); });
    if (generators.empty()) return ExprList{Expression::integer(0)};

    BuchbergerRun run(std::move(generators), ordering, stop);
    if (auto failure = run.run()) return *failure;
    if (auto failure = run.inter_reduce()) return *failure;
    ExprList basis;
    for (const SparsePolynomial& p : run.basis()) basis.push_back(p.to_expression(variables));
    return basis;
}

}  // namespace zentrope
