// Residue views and the schoolbook product.

#include <algorithm>

#include "core/guard/polled_pieces.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/coefficient_helpers.hpp"
#include "core/polynomial/finite_field/convolution_sum.hpp"

namespace zentrope::finite_field {

using modular::u64;

// When the polynomial's modulus is at most p, the coefficients are viewed in place with no copy.
// Otherwise each coefficient is reduced by p into the owned reduced_ buffer, in stop-polled
// pieces, and the view points at that buffer.
Residues::Residues(const FiniteFieldPoly& poly, u64 p) {
    if (poly.modulus <= p) {
        view_ = poly.coefficients;
        return;
    }
    modular::Divisor divisor(p);
    reduced_.resize(poly.coefficients.size());
    in_polled_pieces(reduced_.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) reduced_[i] = divisor.reduce(poly.coefficients[i]);
    });
    view_ = reduced_;
}

std::vector<u64> schoolbook_product(std::span<const u64> a, std::span<const u64> b, u64 p) {
    modular::Divisor divisor(p);
    ConvolutionSum sum(divisor);
    std::vector<u64> product(a.size() + b.size() - 1);
    for (std::size_t k = 0; k < product.size(); ++k) {
        // Coefficient k pairs a[i] with b[k-i] for i in [first, end). first keeps k-i below |b|
        // and end keeps i below |a|, so with |a| = 3, |b| = 2 and k = 3 only i = 2 remains.
        std::size_t first = k >= b.size() ? k - b.size() + 1 : 0;
        std::size_t end = std::min(k, a.size() - 1) + 1;
        poll_stop_request(1 + (end - first) / kProductsPerPoll);
        product[k] = sum(0, a.data(), b.data(), k, first, end);
    }
    trim(product);
    return product;
}

}  // namespace zentrope::finite_field
