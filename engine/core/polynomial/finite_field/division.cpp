// Division with remainder, monic normalisation and greatest common divisors.

#include <utility>

#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/coefficient_helpers.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/finite_field/long_division.hpp"

namespace zentrope {

using modular::u64;

namespace {

// The inverse of a non-zero polynomial's leading coefficient modulo its own
// modulus.
FieldResult<u64> leading_inverse(const FiniteFieldPoly& poly) {
    u64 p = poly.modulus;
    // The lead is reduced modulo p first. A zero lead gives DivisionByZero; a lead sharing a
    // factor with a composite modulus, such as 4 modulo 6, has no inverse and gives NoInverse.
    u64 lead = poly.coefficients.back() % p;
    if (lead == 0) return FiniteFieldError::DivisionByZero{};
    std::optional<u64> inverse = modular::inverse(lead, p);
    if (!inverse) return FiniteFieldError::NoInverse{lead, p};
    return *inverse;
}

// A copy of `other` with the receiver's modulus, its coefficients reduced:
// the working copies of the gcd loops share one modulus, so every division
// lowers the degree and the loops end even for operands of different moduli.
FiniteFieldPoly with_modulus(const FiniteFieldPoly& other, u64 p) {
    // When the moduli already match, the operand is returned as is, coefficients untouched.
    if (other.modulus == p) return other;
    return FiniteFieldPoly::from_values(other.coefficients, p);
}

}  // namespace

FieldResult<FiniteFieldPoly> FiniteFieldPoly::make_monic() const {
    // The zero polynomial has no leading coefficient to normalise and is refused.
    if (coefficients.empty()) return FiniteFieldError::EmptyPolynomial{};
    FieldResult<u64> inverse = leading_inverse(*this);
    if (auto* error = std::get_if<FiniteFieldError>(&inverse)) return std::move(*error);
    // An already monic polynomial is returned without scaling; otherwise scaling by the inverse
    // makes the lead 1, e.g. modulo 7 a lead 3 times its inverse 5 is 15 = 1.
    if (coefficients.back() % modulus == 1) return *this;
    return scale(std::get<u64>(inverse));
}

FieldResult<std::pair<FiniteFieldPoly, FiniteFieldPoly>> FiniteFieldPoly::div_rem(
    const FiniteFieldPoly& divisor) const {
    if (divisor.coefficients.empty()) return FiniteFieldError::DivisionByZero{};
    // Zero divided by anything non-zero gives zero for both quotient and remainder.
    if (coefficients.empty()) return std::pair{zero(modulus), zero(modulus)};
    // A dividend shorter than the divisor gives a zero quotient, with the dividend unchanged as
    // the remainder.
    if (coefficients.size() < divisor.coefficients.size()) return std::pair{zero(modulus), *this};
    FieldResult<u64> inverse = leading_inverse(divisor);
    if (auto* error = std::get_if<FiniteFieldError>(&inverse)) return std::move(*error);

    std::vector<u64> remainder = coefficients;
    // One quotient slot per possible degree: a degree-5 dividend over a degree-2 divisor has 6 - 3
    // + 1 = 4 slots.
    std::vector<u64> quotient(coefficients.size() - divisor.coefficients.size() + 1);
    // The divisor's coefficients are read as residues modulo the receiver's modulus.
    finite_field::Residues b(divisor, modulus);
    finite_field::long_division(remainder, b.view(), std::get<u64>(inverse), modular::Divisor(modulus),
                                quotient.data());
    finite_field::trim(quotient);
    // Trimming makes a zero remainder empty, which is the test that ends the loop in extended_gcd.
    finite_field::trim(remainder);
    return std::pair{FiniteFieldPoly{std::move(quotient), modulus}, FiniteFieldPoly{std::move(remainder), modulus}};
}

FieldResult<FiniteFieldPoly> FiniteFieldPoly::gcd(const FiniteFieldPoly& other) const {
    FiniteFieldPoly b = with_modulus(other, modulus);
    // gcd(0, 0) is the zero polynomial, the one result that is not made monic.
    if (coefficients.empty() && b.coefficients.empty()) return zero(modulus);
    // When one operand is zero, the gcd is the other operand made monic.
    if (coefficients.empty()) return b.make_monic();
    if (b.coefficients.empty()) return make_monic();

    // Euclid's loop on two working lists: r0 takes the remainder of r0 by r1
    // in place, then the two swap.
    modular::Divisor divisor(modulus);
    FiniteFieldPoly r0 = *this;
    FiniteFieldPoly r1 = std::move(b);
    while (!r1.coefficients.empty()) {
        // Only the first pass can find r0 shorter than r1; it then skips the division and the swap
        // alone orders the pair, since every later r1 is a remainder shorter than its r0.
        if (r0.coefficients.size() >= r1.coefficients.size()) {
            FieldResult<u64> inverse = leading_inverse(r1);
            if (auto* error = std::get_if<FiniteFieldError>(&inverse)) return std::move(*error);
            // No quotient buffer is passed, since Euclid's loop needs only the remainder.
            finite_field::long_division(r0.coefficients, r1.coefficients, std::get<u64>(inverse), divisor, nullptr);
            // Trimmed so that a zero remainder is empty and ends the loop.
            finite_field::trim(r0.coefficients);
        }
        std::swap(r0, r1);
    }
    // r0 now holds the last non-zero remainder.
    return r0.make_monic();
}

FieldResult<std::tuple<FiniteFieldPoly, FiniteFieldPoly, FiniteFieldPoly>> FiniteFieldPoly::extended_gcd(
    const FiniteFieldPoly& other) const {
    using Triple = std::tuple<FiniteFieldPoly, FiniteFieldPoly, FiniteFieldPoly>;
    FiniteFieldPoly b = with_modulus(other, modulus);
    if (coefficients.empty() && b.coefficients.empty()) return Triple{zero(modulus), zero(modulus), zero(modulus)};

    // One operand zero: the other made monic, with the inverse of its
    // leading coefficient as its cofactor.
    auto single = [&](const FiniteFieldPoly& poly, bool poly_is_self) -> FieldResult<Triple> {
        FieldResult<FiniteFieldPoly> monic = poly.make_monic();
        if (auto* error = std::get_if<FiniteFieldError>(&monic)) return std::move(*error);
        FieldResult<u64> inverse = leading_inverse(poly);
        if (auto* error = std::get_if<FiniteFieldError>(&inverse)) return std::move(*error);
        // The cofactor is the inverse as a constant, since poly times it equals the monic result.
        FiniteFieldPoly cofactor = constant(std::get<u64>(inverse), modulus);
        if (poly_is_self) return Triple{std::get<FiniteFieldPoly>(std::move(monic)), cofactor, zero(modulus)};
        return Triple{std::get<FiniteFieldPoly>(std::move(monic)), zero(modulus), cofactor};
    };
    if (coefficients.empty()) return single(b, false);
    if (b.coefficients.empty()) return single(*this, true);

    // The loop keeps s0*self + t0*other = r0 and s1*self + t1*other = r1, starting from the pairs
    // (1, 0) and (0, 1).
    FiniteFieldPoly r0 = *this, r1 = std::move(b);
    FiniteFieldPoly s0 = constant(1, modulus), s1 = zero(modulus);
    FiniteFieldPoly t0 = zero(modulus), t1 = constant(1, modulus);
    while (!r1.coefficients.empty()) {
        // When r0 is shorter than r1, div_rem returns q = 0 and r = r0, so this step only swaps
        // the two rows.
        auto division = r0.div_rem(r1);
        if (auto* error = std::get_if<FiniteFieldError>(&division)) return std::move(*error);
        auto& [q, r] = std::get<0>(division);
        // Since r = r0 - q*r1, the same combination of the s and t rows keeps the identity for r.
        FiniteFieldPoly s2 = s0.sub(q.mul_fast(s1));
        FiniteFieldPoly t2 = t0.sub(q.mul_fast(t1));
        // Each exchange shifts its pair down one step: row 1 becomes row 0 and the new row becomes
        // row 1.
        r0 = std::exchange(r1, std::move(r));
        s0 = std::exchange(s1, std::move(s2));
        t0 = std::exchange(t1, std::move(t2));
    }
    FieldResult<u64> inverse = leading_inverse(r0);
    if (auto* error = std::get_if<FiniteFieldError>(&inverse)) return std::move(*error);
    u64 l = std::get<u64>(inverse);
    // Scaling all three by the inverse lead makes the gcd monic while s*self + t*other = gcd still
    // holds.
    return Triple{r0.scale(l), s0.scale(l), t0.scale(l)};
}

}  // namespace zentrope
