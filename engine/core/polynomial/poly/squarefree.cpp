#include "core/polynomial/poly/squarefree.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "core/guard/stop_request.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"

namespace zentrope {
namespace {

std::uint64_t degree(const SparsePolynomial& p) { return p.is_zero() ? 0 : p.exponents(0)[0]; }

// Whether P is certainly square-free: modulo a prime that does not divide
// its leading coefficient, P and P′ have no common factor.  (A repeated
// factor over Q stays one modulo every prime.)
bool squarefree_modulo_prime(const poly::BigDensePoly& P) {
    constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    auto residue = [&](const mpz_class& c, std::size_t factor) {
        poll_stop_request();
        const std::uint64_t r = mpz_fdiv_ui(c.get_mpz_t(), kPrime);
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(r) * factor) % kPrime);
    };
    std::vector<std::uint64_t> values, derivative;
    for (std::size_t i = 0; i < P.size(); ++i) {
        values.push_back(residue(P[i], 1));
        if (i > 0) derivative.push_back(residue(P[i], i));
    }
    if (values.back() == 0) return false;
    FieldResult<FiniteFieldPoly> g = FiniteFieldPoly::from_values(std::move(values), kPrime)
                                         .gcd(FiniteFieldPoly::from_values(std::move(derivative), kPrime));
    const FiniteFieldPoly* common = std::get_if<FiniteFieldPoly>(&g);
    return common && common->degree() == std::optional<std::size_t>(0);
}

}  // namespace

std::vector<RationalPolynomial> squarefree_decomposition(const RationalPolynomial& p) {
    if (p.degree() < 1) return {};
    const poly::BigDensePoly dense = primitive_integer_polynomial(p.coefficients());
    if (squarefree_modulo_prime(dense)) return {p.monic()};
    // Yun's algorithm over Z.  With f = Π s_i^i, a_0 = gcd(f, f′) leaves
    // b = Π s_i and d = f′/a_0 − b′ = s_1·c with gcd(b, c) = 1, so
    // gcd(b, d) = s_1; dividing both by it gives the same shape for the
    // factors from s_2 on.  Every division is exact over Z (the divisors
    // are gcds), and every polynomial met divides f or one of these d.
    const SparsePolynomial f = in_one_variable(dense);
    const SparsePolynomial df = derivative(f);
    const SparsePolynomial a0 = integer_gcd(f, df);
    SparsePolynomial b = known_quotient(f, a0);
    SparsePolynomial d = difference(known_quotient(df, a0), derivative(b));
    std::vector<RationalPolynomial> factors;
    while (degree(b) > 0) {
        poll_stop_request();
        const SparsePolynomial a = integer_gcd(b, d);
        b = known_quotient(b, a);
        d = difference(known_quotient(d, a), derivative(b));
        factors.push_back(monic_rational(a));
    }
    return factors;
}

poly::BigDensePoly squarefree_part(const poly::BigDensePoly& P) {
    if (P.size() < 3 || squarefree_modulo_prime(P)) return P;
    const SparsePolynomial f = in_one_variable(P);
    const SparsePolynomial g = integer_gcd(f, derivative(f));
    if (degree(g) < 1) return P;
    return dense_integers(primitive_form(known_quotient(f, g)));
}

}  // namespace zentrope
