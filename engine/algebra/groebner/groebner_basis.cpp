/*
 * Turns expressions into sparse polynomials, maps polynomial failures to Gröbner failures, and
 * implements GroebnerBasis::compute and contains. compute hands the list to efficient_buchberger
 * and only on success replaces `polynomials` and clears `is_reduced`; contains calls
 * groebner::reduce on the expression until it stops stepping, reaches zero or the step budget runs
 * out.
 */
#include "algebra/groebner/groebner_basis.hpp"

#include "algebra/groebner/term_reduction.hpp"

namespace zentrope {
namespace groebner {

GroebnerResult<std::vector<SparsePolynomial>> to_polynomials(std::span<const Expression> expressions,
                                                             std::span<const Symbol> variables) {
    std::vector<SparsePolynomial> polynomials;
    polynomials.reserve(expressions.size());
    for (const Expression& e : expressions) {
        std::variant<SparsePolynomial, NonPolynomialPart> p = SparsePolynomial::from_expression(e, variables);
        if (auto* cause = std::get_if<NonPolynomialPart>(&p)) return NotAPolynomial{e, std::move(*cause)};
        polynomials.push_back(std::move(std::get<SparsePolynomial>(p)));
    }
    return polynomials;
}

GroebnerFailure failure_of(PolynomialFailure failure) {
    if (failure == PolynomialFailure::Stopped) return Interrupted{};
    // Every failure other than Stopped is reported as this one overflow.
    return MathError(MathError::NumericOverflow{"SparsePolynomial::mul_monomial"});
}

}  // namespace groebner

std::optional<GroebnerFailure> GroebnerBasis::compute(const StopRequest& stop) {
    auto basis = efficient_buchberger(polynomials, variables, ordering, stop);
    if (auto* failure = std::get_if<GroebnerFailure>(&basis)) return *failure;
    polynomials = std::move(std::get<ExprList>(basis));
    is_reduced = false;
    return std::nullopt;
}

bool GroebnerBasis::contains(const Expression& p) const {
    Expression running = p;
    // If the budget runs out while the remainder is still nonzero, the answer is false even if
    // more steps would reach zero.
    for (std::size_t step = 0; step < kMaxReductionSteps; ++step) {
        auto [next, stepped] = groebner::reduce(running, polynomials, variables, ordering);
        running = std::move(next);
        if (!stepped || running.is_zero()) break;
    }
    return running.is_zero();
}

}  // namespace zentrope
