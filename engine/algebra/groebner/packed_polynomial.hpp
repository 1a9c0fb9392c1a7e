#pragma once
// The working form of Buchberger's run: packed monomials (see
// packed_monomials.hpp) with primitive integer coefficients, terms sorted by
// the run's monomial order from the greatest down, so the leading term is
// the first.
//
// The value of a polynomial is `scale` times the integer polynomial, and
// every polynomial the arithmetic hands out is primitive (its integer
// coefficients have no common factor).  Reduction steps are fraction-free
// on the running remainder; `scale` is the exact rational that relates the
// integers to the polynomial over Q, so the run's rational results come out
// exactly, whatever scaling the integer arithmetic took along the way.
//
// A top-reduction step rewrites the running remainder between two term
// buffers that live as long as the arithmetic object: their big integers
// keep their memory from step to step, and a coefficient that is only
// carried over moves by a swap, not a copy.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "algebra/groebner/packed_monomials.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope::groebner {

struct PackedPolynomial {
    std::vector<std::uint64_t> monomials;  // term i at [i * words, (i + 1) * words)
    std::vector<mpz_class> coefficients;   // the first `count` are the terms'
    std::size_t count = 0;
    mpq_class scale = 1;

    bool is_zero() const { return count == 0; }
};

// Why a packed computation gave no result.
enum class PackedFailure : std::uint8_t {
    FieldOverflow,  // an exponent or degree outgrew the fields: pack wider
    Stopped,        // the caller's StopRequest asked to stop
};

template <typename T>
using PackedResult = std::variant<T, PackedFailure>;

// What the arithmetic saw, for the run's statistics.
struct ArithmeticTally {
    std::size_t reduction_steps = 0;
    std::size_t largest_coefficient_bits = 0;
};

class PackedArithmetic {
public:
    explicit PackedArithmetic(const MonomialPacking& packing) : packing_(packing) {}

    const MonomialPacking& packing() const { return packing_; }
    const ArithmeticTally& tally() const { return tally_; }

    // The polynomial packed and sorted; FieldOverflow when a monomial does
    // not fit.
    PackedResult<PackedPolynomial> from_sparse(const SparsePolynomial& p) const;
    SparsePolynomial to_sparse(const PackedPolynomial& p) const;

    const std::uint64_t* monomial(const PackedPolynomial& p, std::size_t term) const {
        return p.monomials.data() + term * packing_.words();
    }

    // Whether the leading monomials share no variable.
    bool coprime_leads(const PackedPolynomial& f, const PackedPolynomial& g) const;
    // (1/c_f) f x^(L - m_f) - (1/c_g) g x^(L - m_g) for L = lcm(m_f, m_g),
    // c and m the leading coefficients and monomials.
    PackedResult<PackedPolynomial> s_polynomial(const PackedPolynomial& f, const PackedPolynomial& g);
    // Top-reduction of `p` by `divisors`: passes over the divisors in order,
    // each used while its leading monomial divides the remainder's, until a
    // pass changes nothing.  Zero divisors are passed over; `stop` is polled
    // once per step.
    PackedResult<PackedPolynomial> top_reduce(PackedPolynomial p, std::span<const PackedPolynomial> divisors,
                                              const StopRequest& stop);

private:
    // Moves the coefficients' common factor into the scale.
    void make_primitive(PackedPolynomial& p);
    // Cancels the leading term of `r` by `divisor`, whose leading monomial
    // divides it.
    bool reduction_step(PackedPolynomial& r, const PackedPolynomial& divisor);

    const MonomialPacking& packing_;
    ArithmeticTally tally_;
    PackedPolynomial spare_;  // the other buffer of the running remainder
    mpz_class common_, u_, v_;
    // The product of the steps' multipliers u in the running reduction:
    // the remainder's integers are its value times this over its scale.
    mpz_class steps_scale_;
    std::vector<std::uint64_t> shift_, shifted_a_, shifted_b_;
};

}  // namespace zentrope::groebner
