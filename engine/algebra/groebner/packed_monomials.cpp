/*
 * Lays out the fields of a MonomialPacking and packs exponent vectors into them.
 */
#include "algebra/groebner/packed_monomials.hpp"

namespace zentrope::groebner {

MonomialPacking::MonomialPacking(std::size_t variable_count, MonomialOrder order, unsigned field_bits)
    : variable_count_(variable_count),
      order_(order),
      field_bits_(field_bits),
      per_word_(64 / field_bits),
      field_mask_((std::uint64_t{1} << field_bits) - 1),
      guards_(0),
      degree_shift_(64 - field_bits),
      variable_field_(variable_count) {
    const bool graded = order != MonomialOrder::Lex;
    const std::size_t fields = variable_count + (graded ? 1 : 0);
    // Even with no fields (Lex, no variables) one word is kept; for example 16-bit fields, four
    // per word, Grlex with 5 variables give 6 fields and 2 words.
    words_ = fields == 0 ? 1 : (fields + per_word_ - 1) / per_word_;
    // Every slot of a word gets its guard bit, also slots past the last field, which stay zero.
    for (std::size_t f = 0; f < per_word_; ++f) guards_ |= std::uint64_t{1} << (shift(f) + field_bits - 1);
    for (std::size_t i = 0; i < variable_count; ++i) {
        if (order == MonomialOrder::Grevlex) {
            // The last variable comes right after the degree: with 3 variables e2 takes field 1,
            // e1 field 2, e0 field 3.
            variable_field_[i] = 1 + (variable_count - 1 - i);
        } else {
            variable_field_[i] = graded ? i + 1 : i;
        }
    }
}

bool MonomialPacking::pack(std::span<const std::uint64_t> exponents, std::uint64_t* out) const {
    for (std::size_t w = 0; w < words_; ++w) out[w] = 0;
    std::uint64_t degree = 0;
    for (std::size_t i = 0; i < variable_count_; ++i) {
        const std::uint64_t e = exponents[i];
        if (e > limit()) return false;
        degree += e;  // no wrap: at most n * 2^31
        const std::size_t f = variable_field_[i];
        out[f / per_word_] |= e << shift(f);
    }
    if (order_ != MonomialOrder::Lex) {
        if (degree > limit()) return false;
        // The degree is field 0, whose shift equals degree_shift_, at the top of the first word.
        out[0] |= degree << degree_shift_;
    }
    return true;
}

}  // namespace zentrope::groebner
