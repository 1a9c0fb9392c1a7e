// Buchberger's algorithm on sparse polynomials.
//
// Every step of the run is fixed, and with it the basis it returns: pairs
// are taken first in first out, the coprime criterion is the only one
// applied, every S-polynomial is top-reduced by the whole basis in index
// order, and a nonzero remainder joins the basis with its pairs against all
// earlier elements.  The budget counts every pair taken, also a skipped one.
// Nothing here normalises coefficients beyond what that fixes.
//
// The run works on packed monomials with primitive integer coefficients
// (packed_polynomial.hpp), first with narrow exponent fields; when an
// exponent outgrows them it starts again with wider ones, the run being a
// pure function of its input.  Exponents beyond 2^31 take the unpacked
// SparsePolynomial form, which also reports exponents beyond 2^64 - 1.

#include <deque>
#include <utility>

#include "algebra/groebner/groebner_basis.hpp"
#include "algebra/groebner/packed_polynomial.hpp"

namespace zentrope {
namespace {

using Pair = std::pair<std::size_t, std::size_t>;

// The packed fields were too narrow: start again with wider ones.
struct Repack {};
using RunFailure = std::variant<GroebnerFailure, Repack>;

// The pair loop, the same for both forms of the polynomials: `work` holds
// the basis, processes one pair and may append one element.
template <typename Work>
std::optional<RunFailure> run_pairs(Work& work, const StopRequest& stop, BuchbergerStatistics& statistics) {
    std::deque<Pair> queue;
    for (std::size_t i = 0; i < work.size(); ++i) {
        for (std::size_t j = i + 1; j < work.size(); ++j) queue.emplace_back(i, j);
    }
    std::size_t& taken = statistics.pairs_taken;
    statistics.elements = work.size();
    while (!queue.empty() && taken < kMaxBuchbergerPairs) {
        Pair pair = queue.front();
        queue.pop_front();
        ++taken;
        if (stop_requested(stop)) return GroebnerFailure(Interrupted{});
        const std::size_t n = work.size();
        if (auto failure = work.process(pair, statistics)) return failure;
        if (work.size() > n) {
            for (std::size_t i = 0; i < n; ++i) queue.emplace_back(i, n);
            statistics.elements = n + 1;
        }
    }
    if (taken == kMaxBuchbergerPairs) {
        return GroebnerFailure(MathError(MathError::MaxIterationsReached{kMaxBuchbergerPairs}));
    }
    return std::nullopt;
}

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

// The basis as SparsePolynomial values, 64 bits per exponent: for
// exponents that no packing holds.
class SparseWork {
public:
    SparseWork(std::vector<SparsePolynomial> basis, MonomialOrder order, const StopRequest& stop)
        : basis_(std::move(basis)), order_(order), stop_(stop) {}

    std::size_t size() const { return basis_.size(); }

    std::optional<RunFailure> process(Pair pair, BuchbergerStatistics& statistics) {
        const SparsePolynomial& f = basis_[pair.first];
        const SparsePolynomial& g = basis_[pair.second];
        LeadingTerm lf = leading(f, order_), lg = leading(g, order_);
        if (coprime(lf.monomial, lg.monomial)) {
            ++statistics.pairs_skipped;
            return std::nullopt;
        }
        auto s = s_polynomial(f, lf, g, lg);
        if (auto* failure = std::get_if<PolynomialFailure>(&s)) return groebner::failure_of(*failure);
        auto remainder = std::get<SparsePolynomial>(s).reduce(basis_, order_, stop_);
        if (auto* failure = std::get_if<PolynomialFailure>(&remainder)) return groebner::failure_of(*failure);
        if (std::get<SparsePolynomial>(remainder).is_zero()) {
            ++statistics.zero_remainders;
            return std::nullopt;
        }
        basis_.push_back(std::move(std::get<SparsePolynomial>(remainder)));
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

    ExprList expressions(std::span<const Symbol> variables) const {
        ExprList out;
        for (const SparsePolynomial& p : basis_) out.push_back(p.to_expression(variables));
        return out;
    }

private:
    std::vector<SparsePolynomial> basis_;
    MonomialOrder order_;
    const StopRequest& stop_;
};

RunFailure failure_of(groebner::PackedFailure failure) {
    if (failure == groebner::PackedFailure::Stopped) return GroebnerFailure(Interrupted{});
    return Repack{};
}

// The basis packed, with `field_bits` bits per exponent.
class PackedWork {
public:
    PackedWork(std::size_t variable_count, MonomialOrder order, unsigned field_bits, const StopRequest& stop)
        : packing_(variable_count, order, field_bits), arithmetic_(packing_), stop_(stop) {}

    // False when a generator does not fit the fields.
    bool set_generators(std::span<const SparsePolynomial> generators) {
        for (const SparsePolynomial& g : generators) {
            auto packed = arithmetic_.from_sparse(g);
            if (std::holds_alternative<groebner::PackedFailure>(packed)) return false;
            basis_.push_back(std::move(std::get<groebner::PackedPolynomial>(packed)));
        }
        return true;
    }

    std::size_t size() const { return basis_.size(); }
    const groebner::ArithmeticTally& tally() const { return arithmetic_.tally(); }

    std::optional<RunFailure> process(Pair pair, BuchbergerStatistics& statistics) {
        const groebner::PackedPolynomial& f = basis_[pair.first];
        const groebner::PackedPolynomial& g = basis_[pair.second];
        if (arithmetic_.coprime_leads(f, g)) {
            ++statistics.pairs_skipped;
            return std::nullopt;
        }
        auto s = arithmetic_.s_polynomial(f, g);
        if (auto* failure = std::get_if<groebner::PackedFailure>(&s)) return failure_of(*failure);
        auto remainder = arithmetic_.top_reduce(std::move(std::get<groebner::PackedPolynomial>(s)), basis_, stop_);
        if (auto* failure = std::get_if<groebner::PackedFailure>(&remainder)) return failure_of(*failure);
        if (std::get<groebner::PackedPolynomial>(remainder).is_zero()) {
            ++statistics.zero_remainders;
            return std::nullopt;
        }
        basis_.push_back(std::move(std::get<groebner::PackedPolynomial>(remainder)));
        return std::nullopt;
    }

    // As SparseWork::inter_reduce.
    std::optional<RunFailure> inter_reduce() {
        for (groebner::PackedPolynomial& element : basis_) {
            groebner::PackedPolynomial own = std::exchange(element, groebner::PackedPolynomial{});
            auto reduced = arithmetic_.top_reduce(std::move(own), basis_, stop_);
            if (auto* failure = std::get_if<groebner::PackedFailure>(&reduced)) return failure_of(*failure);
            element = std::move(std::get<groebner::PackedPolynomial>(reduced));
        }
        std::erase_if(basis_, [](const groebner::PackedPolynomial& p) { return p.is_zero(); });
        return std::nullopt;
    }

    ExprList expressions(std::span<const Symbol> variables) const {
        ExprList out;
        for (const groebner::PackedPolynomial& p : basis_) out.push_back(arithmetic_.to_sparse(p).to_expression(variables));
        return out;
    }

private:
    groebner::MonomialPacking packing_;
    groebner::PackedArithmetic arithmetic_;
    const StopRequest& stop_;
    std::vector<groebner::PackedPolynomial> basis_;
};

// The pair loop and the inter-reduction on `work`, then the basis.
template <typename Work>
std::variant<ExprList, RunFailure> complete(Work& work, std::span<const Symbol> variables, const StopRequest& stop,
                                            BuchbergerStatistics& statistics) {
    if (auto failure = run_pairs(work, stop, statistics)) return *failure;
    if (auto failure = work.inter_reduce()) return RunFailure(*failure);
    return work.expressions(variables);
}

}  // namespace

GroebnerResult<ExprList> efficient_buchberger(std::span<const Expression> polynomials,
                                              std::span<const Symbol> variables, MonomialOrder ordering,
                                              const StopRequest& stop, BuchbergerStatistics* statistics) {
    auto converted = groebner::to_polynomials(polynomials, variables);
    if (auto* failure = std::get_if<GroebnerFailure>(&converted)) return *failure;
    std::vector<SparsePolynomial> generators = std::move(std::get<0>(converted));
    std::erase_if(generators, [](const SparsePolynomial& p) { return p.is_zero(); });
    if (generators.empty()) return ExprList{Expression::integer(0)};

    BuchbergerStatistics unused;
    BuchbergerStatistics& counts = statistics ? *statistics : unused;
    for (unsigned field_bits : {8u, 16u, 32u}) {
        counts = BuchbergerStatistics{};
        counts.exponent_bits = field_bits;
        PackedWork work(variables.size(), ordering, field_bits, stop);
        if (!work.set_generators(generators)) continue;
        auto basis = complete(work, variables, stop, counts);
        counts.reduction_steps = work.tally().reduction_steps;
        counts.largest_coefficient_bits = work.tally().largest_coefficient_bits;
        if (auto* done = std::get_if<ExprList>(&basis)) return std::move(*done);
        const RunFailure& failure = std::get<RunFailure>(basis);
        if (const auto* error = std::get_if<GroebnerFailure>(&failure)) return *error;
    }
    counts = BuchbergerStatistics{};
    counts.exponent_bits = 64;
    SparseWork work(std::move(generators), ordering, stop);
    auto basis = complete(work, variables, stop, counts);
    if (auto* done = std::get_if<ExprList>(&basis)) return std::move(*done);
    return std::get<GroebnerFailure>(std::get<RunFailure>(basis));
}

}  // namespace zentrope
