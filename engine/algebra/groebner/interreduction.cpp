// Inter-reduction: GroebnerBasis::reduce.
//
// Every element is replaced by its normal form modulo the others (all of
// its terms reduced, not only the leading one), over and over until a whole
// pass changes nothing.  A leading term only ever gets smaller, and once
// the leading terms stand still one more pass settles every tail, so the
// loop ends.  On a Gröbner basis the result is the reduced basis, up to the
// leading coefficients, which are kept.

#include <utility>

#include "algebra/groebner/groebner_basis.hpp"

namespace zentrope {
std::optional<GroebnerFailure> GroebnerBasis::reduce(const StopRequest& stop) {
    if (is_reduced) return std::nullopt;
    auto converted = groebner::to_polynomials(polynomials, variables);
    if (auto* failure = std::get_if<GroebnerFailure>(&converted)) return *failure;
    std::vector<SparsePolynomial>& elements = std::get<0>(converted);

    std::vector<bool> changed(elements.size(), false);
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (elements[i].is_zero()) continue;
            // Out of its slot, the element leaves a zero there, which the
            // reduction passes over: it is reduced by the others only.
            SparsePolynomial own = std::exchange(elements[i], SparsePolynomial(variables.size()));
            auto normal = own.normal_form(elements, ordering, stop);
            if (auto* failure = std::get_if<PolynomialFailure>(&normal)) return groebner::failure_of(*failure);
            SparsePolynomial& reduced = std::get<SparsePolynomial>(normal);
            if (reduced != own) {
                changed[i] = true;
                again = true;
            }
            elements[i] = std::move(reduced);
        }
    }

    ExprList kept;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].is_zero()) continue;
        kept.push_back(changed[i] ? elements[i].to_expression(variables) : polynomials[i]);
    }
    polynomials = std::move(kept);
    is_reduced = true;
    return std::nullopt;
}

}  // namespace zentrope
