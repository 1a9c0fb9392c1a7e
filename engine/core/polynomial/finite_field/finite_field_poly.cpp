/*
 * Builds, queries, formats and does the non-failing arithmetic of FiniteFieldPoly. Each
 * constructor reduces its values through a modular::Divisor and trims trailing zeros, which keeps
 * the header's invariant. add and sub share coefficientwise, which reads the other operand through
 * finite_field::Residues at the receiver's modulus. Long loops run in in_polled_pieces or call
 * poll_stop_request, so the work can be stopped. Results whose size could exhaust memory are
 * refused before any allocation.
 */
#include "core/polynomial/finite_field/finite_field_poly.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/guard/polled_pieces.hpp"
#include "core/guard/refusal.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/coefficient_helpers.hpp"

namespace zentrope {

using modular::u64;

namespace {

// Refuses a result of `count` coefficients (a double: it may pass 2^64)
// that would not fit in memory, before anything is allocated or zero-filled.
template <typename Describe>
void ensure_room_for_coefficients(double count, Describe&& describe) {
    // The byte count is formed in double as well, so a huge count cannot wrap before the check.
    ensure_room_for_bytes(count * sizeof(u64), std::forward<Describe>(describe));
}

// Terms are written from the highest degree down. A coefficient of 1 is omitted except at degree
// 0, and degree 1 prints as a bare x: (3,2) gives "3*x^2", (1,1) gives "x" and (5,0) gives "5".
void append_term(std::string& out, u64 c, std::size_t i) {
    if (!out.empty()) out += " + ";
    if (i == 0) {
        out += std::to_string(c);
        return;
    }
    if (c != 1) {
        out += std::to_string(c);
        out += '*';
    }
    out += 'x';
    if (i >= 2) {
        out += '^';
        out += std::to_string(i);
    }
}

// a_i (op) b_i over the longer length, a missing coefficient counting as 0.
FiniteFieldPoly coefficientwise(const FiniteFieldPoly& a, const FiniteFieldPoly& other, u64 (*op)(u64, u64, u64)) {
    finite_field::Residues b(other, a.modulus);
    // When the top coefficients cancel, as in x^2+1 minus x^2, zeros are left at the top, and the
    // trim below removes them.
    std::vector<u64> result = polled_zeros<u64>(std::max(a.coefficients.size(), b.size()));
    in_polled_pieces(result.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            u64 x = i < a.coefficients.size() ? a.coefficients[i] : 0;
            u64 y = i < b.size() ? b[i] : 0;
            result[i] = op(x, y, a.modulus);
        }
    });
    finite_field::trim(result);
    return FiniteFieldPoly{std::move(result), a.modulus};
}

}  // namespace

// The vector is taken by value, so it is reduced in place and moved into the result without a
// second buffer.
FiniteFieldPoly FiniteFieldPoly::from_values(std::vector<u64> values, u64 modulus) {
    modular::Divisor divisor(modulus);
    in_polled_pieces(values.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) values[i] = divisor.reduce(values[i]);
    });
    finite_field::trim(values);
    return FiniteFieldPoly{std::move(values), modulus};
}

FiniteFieldPoly FiniteFieldPoly::from_signed(std::span<const std::int64_t> values, u64 modulus) {
    modular::Divisor divisor(modulus);
    std::vector<u64> residues(values.size());
    in_polled_pieces(values.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            std::int64_t c = values[i];
            if (c >= 0) {
                residues[i] = divisor.reduce(static_cast<u64>(c));
            } else {
                // The magnitude as unsigned: 2^63 for the most negative value.
                u64 m = divisor.reduce(u64{0} - static_cast<u64>(c));
                // For example, with p=7 and c=-10, m=3 gives 4. With c=-14, m=0 gives 0, not 7,
                // which keeps the value below p.
                residues[i] = m == 0 ? 0 : modulus - m;
            }
        }
    });
    finite_field::trim(residues);
    return FiniteFieldPoly{std::move(residues), modulus};
}

std::optional<std::size_t> FiniteFieldPoly::degree() const {
    if (coefficients.empty()) return std::nullopt;
    return coefficients.size() - 1;
}

u64 FiniteFieldPoly::coeff(u64 i) const {
    if (i >= coefficients.size()) return 0;
    // The reduction happens again on read, so a coefficient that was stored unreduced still comes
    // back below p.
    return coefficients[i] % modulus;
}

std::optional<u64> FiniteFieldPoly::leading_coeff() const {
    if (coefficients.empty()) return std::nullopt;
    return coefficients.back() % modulus;
}

u64 FiniteFieldPoly::evaluate(u64 x) const {
    modular::Divisor divisor(modulus);
    u64 xr = divisor.reduce(x);
    u64 acc = 0;
    // Horner's rule sets acc = acc*x + c_i from the top down. With p=7, evaluating 3x^2+2x+1 at 2
    // gives 3, then 8→1, then 3, which matches 17 mod 7.
    for (std::size_t i = coefficients.size(); i-- > 0;) {
        if (i % 4096 == 0) poll_stop_request(1 + 4096 / kValuesPerPollUnit);
        acc = modular::add(divisor.reduce(coefficients[i]), divisor.mul(acc, xr), modulus);
    }
    return acc;
}

std::string FiniteFieldPoly::fmt() const {
    // Each term at most its coefficient's and its exponent's digits and
    // " + *x^"; the text grows by doubling, and is copied once more into a
    // Python string.
    const auto digits = [](u64 v) { return static_cast<double>(std::to_string(v).size()); };
    const double term_bytes = digits(modulus) + digits(coefficients.size()) + 6;
    // For example, with p=7 and 3 coefficients, one term is 1+1+6=8 bytes, so the check is for 72
    // bytes.
    ensure_room_for_bytes(3 * term_bytes * static_cast<double>(coefficients.size()), [&] {
        return "text of a polynomial of " + std::to_string(coefficients.size()) + " coefficients";
    });
    std::string out;
    for (std::size_t i = coefficients.size(); i-- > 0;) {
        poll_stop_request();
        if (coefficients[i] != 0) append_term(out, coefficients[i], i);
    }
    // out stays empty only when every coefficient is zero.
    return out.empty() ? "0" : out;
}

FiniteFieldPoly FiniteFieldPoly::add(const FiniteFieldPoly& other) const {
    return coefficientwise(*this, other, modular::add);
}

FiniteFieldPoly FiniteFieldPoly::sub(const FiniteFieldPoly& other) const {
    return coefficientwise(*this, other, modular::sub);
}

FiniteFieldPoly FiniteFieldPoly::scale(u64 c) const {
    // The trim after scaling is still needed, because a non-prime modulus can zero a product, e.g.
    // 2*3 mod 6.
    if (c == 0 || coefficients.empty()) return zero(modulus);
    modular::Divisor divisor(modulus);
    std::vector<u64> scaled(coefficients.size());
    in_polled_pieces(scaled.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) scaled[i] = divisor.mul(divisor.reduce(coefficients[i]), c);
    });
    finite_field::trim(scaled);
    return FiniteFieldPoly{std::move(scaled), modulus};
}

// With p=1, (p-1)%p is 0, so the result is the zero polynomial, the only polynomial mod 1. With
// p=7, the scale factor is 6, which is -1.
FiniteFieldPoly FiniteFieldPoly::neg() const { return scale((modulus - 1) % modulus); }

FiniteFieldPoly FiniteFieldPoly::shift(u64 n) const {
    // This returns a copy without allocating a new buffer, and the zero polynomial stays zero for
    // any n.
    if (n == 0 || coefficients.empty()) return *this;
    ensure_room_for_coefficients(static_cast<double>(n) + static_cast<double>(coefficients.size()), [&] {
        return "multiplication by x^" + std::to_string(n) + " of a polynomial of degree " +
               std::to_string(coefficients.size() - 1);
    });
    // This placement leaves the low n coefficients zero.
    std::vector<u64> shifted = polled_zeros<u64>(n + coefficients.size());
    std::copy(coefficients.begin(), coefficients.end(), shifted.begin() + static_cast<std::ptrdiff_t>(n));
    // The result goes through from_values, so it is reduced and trimmed like any other
    // construction.
    return from_values(std::move(shifted), modulus);
}

FiniteFieldPoly FiniteFieldPoly::mul(const FiniteFieldPoly& other) const {
    if (coefficients.empty() || other.coefficients.empty()) return zero(modulus);
    // Sizes of 3 and 2 give 4 coefficients. Because the empty case returns first, the size sum
    // minus 1 cannot wrap.
    ensure_room_for_coefficients(static_cast<double>(coefficients.size() + other.coefficients.size() - 1), [&] {
        return "product of " + std::to_string(coefficients.size()) + " by " +
               std::to_string(other.coefficients.size()) + " coefficients";
    });
    return FiniteFieldPoly{finite_field::schoolbook_product(coefficients, finite_field::Residues(other, modulus).view(),
                                                            modulus),
                           modulus};
}

}  // namespace zentrope
