#pragma once
// Monomials packed into a few 64-bit words, laid out so that the monomial
// order is (nearly) a comparison of words and the other operations of a
// Gröbner computation work on whole words at a time.
//
// Every exponent, and for the graded orders the total degree, takes a field
// of `field_bits` bits, fields filling each word from its top.  The fields
// come in the order that decides the comparison:
//   Lex      e0, e1, ..., e(n-1)
//   Grlex    degree, e0, ..., e(n-1)
//   Grevlex  degree, e(n-1), ..., e0
// so for Lex and Grlex the greater monomial has the greater words, and for
// Grevlex the greater degree wins and, on equal degrees, the SMALLER words.
//
// A field holds values below 2^(field_bits - 1): its top bit is a guard that
// stays clear, so a product (the sum of two fields) can neither carry into
// the next field unseen nor go unnoticed when it leaves the range, and
// divisibility is one subtraction per word.  A value that does not fit is
// reported, and the caller starts again with wider fields.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/polynomial/sparse_polynomial/monomial_order.hpp"

namespace zentrope::groebner {

class MonomialPacking {
public:
    // field_bits is 8, 16 or 32.
    MonomialPacking(std::size_t variable_count, MonomialOrder order, unsigned field_bits);

    std::size_t words() const { return words_; }
    std::size_t variable_count() const { return variable_count_; }
    MonomialOrder order() const { return order_; }
    // The largest exponent (and total degree) a field holds.
    std::uint64_t limit() const { return (std::uint64_t{1} << (field_bits_ - 1)) - 1; }

    // Packs an exponent vector into words() words; false when an exponent or
    // the total degree is above limit().
    bool pack(std::span<const std::uint64_t> exponents, std::uint64_t* out) const;
    std::uint64_t exponent(const std::uint64_t* m, std::size_t variable) const {
        std::size_t f = variable_field_[variable];
        return (m[f / per_word_] >> shift(f)) & field_mask_;
    }

    std::strong_ordering compare(const std::uint64_t* a, const std::uint64_t* b) const {
        for (std::size_t w = 0; w < words_; ++w) {
            if (a[w] == b[w]) continue;
            if (order_ != MonomialOrder::Grevlex) return a[w] <=> b[w];
            if (w == 0 && (a[0] >> degree_shift_) != (b[0] >> degree_shift_)) return a[0] <=> b[0];
            return b[w] <=> a[w];
        }
        return std::strong_ordering::equal;
    }

    // Whether `a` divides `b`: no field of a exceeds b's.  Word by word, the
    // first word that fails ends the scan.
    bool divides(const std::uint64_t* a, const std::uint64_t* b) const {
        for (std::size_t w = 0; w < words_; ++w) {
            if ((((b[w] | guards_) - a[w]) & guards_) != guards_) return false;
        }
        return true;
    }

    // out = a * b; false when a field passes limit() (out is then garbage).
    bool multiply(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) const {
        std::uint64_t overflow = 0;
        for (std::size_t w = 0; w < words_; ++w) {
            out[w] = a[w] + b[w];
            overflow |= out[w];
        }
        return (overflow & guards_) == 0;
    }

    // out = a / b, for b dividing a.
    void divide(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* out) const {
        for (std::size_t w = 0; w < words_; ++w) out[w] = a[w] - b[w];
    }

    bool is_one(const std::uint64_t* m) const {
        for (std::size_t w = 0; w < words_; ++w) {
            if (m[w] != 0) return false;
        }
        return true;
    }

private:
    unsigned shift(std::size_t field) const {
        return static_cast<unsigned>((per_word_ - 1 - field % per_word_) * field_bits_);
    }

    std::size_t variable_count_;
    MonomialOrder order_;
    unsigned field_bits_;
    std::size_t per_word_;
    std::size_t words_;
    std::uint64_t field_mask_;
    std::uint64_t guards_;  // the top bit of every field
    unsigned degree_shift_;
    std::vector<std::size_t> variable_field_;  // the field of each variable
};

}  // namespace zentrope::groebner
