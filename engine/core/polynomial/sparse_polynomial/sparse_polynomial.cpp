/*
 * Implements the arithmetic and construction of the content-times-primitive form. add_multiple
 * folds both rational contents and the multiplier into two integer factors and one rational scale,
 * then hands them to combine, which merges the two descending-lex term lists; mul_monomial and add
 * both go through add_multiple. make_primitive then restores the one representation. TermCollector
 * sorts and sums unordered terms, clears their denominators with an lcm and ends in the same
 * make_primitive step. Shifted exponents are built and overflow-checked before any term of a sum
 * is written.
 */
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/guard/big_number_memory.hpp"

namespace zentrope {
namespace {

// Lex is the storage order, so every merge and sort in this file compares with it, whatever order
// the caller reduces by.
std::strong_ordering compare_lex(ExponentView a, ExponentView b) {
    return compare_exponents(MonomialOrder::Lex, a, b);
}

// x^shift times every monomial of `p`, packed like p's own; absent when an
// exponent would overflow.
std::optional<std::vector<std::uint64_t>> shifted_exponents(const SparsePolynomial& p, ExponentView shift) {
    // One slot per exponent, in the same term-major packed layout as the polynomial; a zero
    // polynomial gives an empty vector. `shift` must have at least variable_count entries.
    std::vector<std::uint64_t> out(p.term_count() * p.variable_count());
    std::uint64_t* next = out.data();
    for (std::size_t term = 0; term < p.term_count(); ++term) {
        ExponentView e = p.exponents(term);
        for (std::size_t v = 0; v < e.size(); ++v) {
            // The builtin writes the wrapped sum and returns true on overflow, e.g. exponent 2^64
            // - 1 plus shift 1, and then the whole vector is discarded.
            if (__builtin_add_overflow(e[v], shift[v], next++)) return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// A linear scan that returns the first match, so a variable listed twice is only ever found at its
// first position.
std::optional<std::size_t> variable_index(const Symbol& s, std::span<const Symbol> variables) {
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (variables[i] == s) return i;
    }
    return std::nullopt;
}

// For orders other than lex this is a linear scan; a strict > keeps the earliest index among equal
// exponent vectors.
std::optional<std::size_t> SparsePolynomial::leading_term(MonomialOrder order) const {
    if (is_zero()) return std::nullopt;
    if (order == MonomialOrder::Lex) return 0;  // stored in descending lex order
    std::size_t best = 0;
    for (std::size_t term = 1; term < term_count(); ++term) {
        if (compare_exponents(order, exponents(term), exponents(best)) > 0) best = term;
    }
    return best;
}

std::optional<Monomial> SparsePolynomial::leading_monomial(MonomialOrder order) const {
    std::optional<std::size_t> term = leading_term(order);
    if (!term) return std::nullopt;
    ExponentView e = exponents(*term);
    return Monomial(e.begin(), e.end());
}

// `term` must be below term_count(). E.g. numerator 3 with content 2/5 gives 6/5.
mpq_class SparsePolynomial::coefficient(std::size_t term) const {
    ensure_room_for(numerators_[term], content_);
    mpq_class value(numerators_[term]);
    value *= content_;
    return value;
}

// Trace: numerators [6, -4] with scale 1/3 give gcd(6, 6) = 6, then gcd(6, -4) = 2, so numerators
// [3, -2] and content 2/3. With scale -1/3 the content -2/3 is flipped, giving numerators [-3, 2]
// and content 2/3.
void SparsePolynomial::make_primitive(mpq_class scale) {
    if (numerators_.empty()) {
        content_ = 1;
        return;
    }
    // Starting from the shortest numerator keeps every gcd small; the
    // common factor is usually 1 after one or two of them.
    auto shortest = std::min_element(numerators_.begin(), numerators_.end(), [](const mpz_class& a, const mpz_class& b) {
        // mpz_size counts limbs, so this compares magnitude length and ignores sign.
        return mpz_size(a.get_mpz_t()) < mpz_size(b.get_mpz_t());
    });
    mpz_class common = abs(*shortest);
    // The loop stops once common reaches 1, since a gcd can never grow back.
    for (std::size_t i = 0; i < numerators_.size() && common != 1; ++i) {
        ensure_room_for(common, numerators_[i]);
        mpz_gcd(common.get_mpz_t(), common.get_mpz_t(), numerators_[i].get_mpz_t());
    }
    if (common != 1) {
        for (mpz_class& n : numerators_) {
            ensure_room_for(n, common);
            mpz_divexact(n.get_mpz_t(), n.get_mpz_t(), common.get_mpz_t());
        }
    }
    ensure_room_for(scale, common);
    content_ = scale * common;
    // The sign moves into the numerators: negating them leaves their gcd unchanged, so they stay
    // primitive while the content becomes positive.
    if (sgn(content_) < 0) {
        content_ = -content_;
        for (mpz_class& n : numerators_) n = -n;
    }
}

PolynomialResult<SparsePolynomial> SparsePolynomial::add_multiple(const SparsePolynomial& other, const mpq_class& c,
                                                                  ExponentView shift) const {
    // This early return happens before the shift is examined, so a zero multiplier never reports
    // ExponentOverflow.
    if (sgn(c) == 0 || other.is_zero()) return *this;
    ensure_room_for_bits(2 * kGmpWorkspaceFactor * (bits_of(c) + bits_of(other.content_) + bits_of(content_)));
    const mpq_class weight = c * other.content_;
    // content * A + weight * B = (scale / denominator) * (u * A + v * B).
    mpz_class denominator;
    mpz_lcm(denominator.get_mpz_t(), content_.get_den_mpz_t(), weight.get_den_mpz_t());
    // Trace: content 1/2, c = 3 and other content 1/3 give weight 1, denominator lcm(2, 1) = 2, u
    // = 1 and v = 2. Then scale = gcd(1, 2) = 1, so the result is (1/2)(A + 2B).
    mpz_class u = content_.get_num() * (denominator / content_.get_den());
    mpz_class v = weight.get_num() * (denominator / weight.get_den());
    mpz_class scale;
    mpz_gcd(scale.get_mpz_t(), u.get_mpz_t(), v.get_mpz_t());
    mpz_divexact(u.get_mpz_t(), u.get_mpz_t(), scale.get_mpz_t());
    mpz_divexact(v.get_mpz_t(), v.get_mpz_t(), scale.get_mpz_t());
    // scale and denominator can share factors, e.g. 2 over 4, so canonicalize brings the ratio to
    // lowest terms.
    mpq_class ratio(scale, denominator);
    ratio.canonicalize();
    return combine(u, other, v, shift, std::move(ratio));
}

// scale * (u * this + v * x^shift * other) on the numerators, as a merge of
// two lists sorted by descending lex order.  An unsettled result may have a
// common factor left in its numerators or a negative content: a valid
// value, not yet in its one representation.  The shifted exponents are
// computed first, so an overflow leaves nothing half-built.
PolynomialResult<SparsePolynomial> SparsePolynomial::combine(const mpz_class& u, const SparsePolynomial& other,
                                                             const mpz_class& v, ExponentView shift,
                                                             mpq_class scale, bool settle) const {
    const std::size_t n = variable_count_;
    std::vector<std::uint64_t> moved;
    // With no variables there is nothing to shift or to overflow.
    if (n > 0) {
        std::optional<std::vector<std::uint64_t>> shifted = shifted_exponents(other, shift);
        if (!shifted) return PolynomialFailure::ExponentOverflow;
        moved = std::move(*shifted);
    }
    auto other_exponents = [&](std::size_t j) { return ExponentView(moved).subspan(j * n, n); };
    SparsePolynomial sum(n);
    // This reserves for the case where no terms cancel.
    sum.exponents_.reserve(exponents_.size() + moved.size());
    sum.numerators_.reserve(term_count() + other.term_count());
    // Each push appends the exponents and a zero numerator, then returns a reference for GMP to
    // write in place. The reference is used up before the next push, which may reallocate.
    auto push = [&](ExponentView e) -> mpz_class& {
        sum.exponents_.insert(sum.exponents_.end(), e.begin(), e.end());
        return sum.numerators_.emplace_back();
    };
    std::size_t i = 0, j = 0;
    while (i < term_count() || j < other.term_count()) {
        // Once one list is exhausted, the side is forced to the other list, so its remaining terms
        // are copied.
        std::strong_ordering side = i == term_count()         ? std::strong_ordering::less
                                    : j == other.term_count() ? std::strong_ordering::greater
                                                              : compare_lex(exponents(i), other_exponents(j));
        // This term is lex-greater, so it is emitted first, which keeps the sum in descending
        // order.
        if (side > 0) {
            ensure_room_for(u, numerators_[i]);
            mpz_mul(push(exponents(i)).get_mpz_t(), u.get_mpz_t(), numerators_[i].get_mpz_t());
            ++i;
        } else if (side < 0) {
            ensure_room_for(v, other.numerators_[j]);
            mpz_mul(push(other_exponents(j)).get_mpz_t(), v.get_mpz_t(), other.numerators_[j].get_mpz_t());
            ++j;
        } else {
            ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(u) + bits_of(numerators_[i]) + bits_of(v) +
                                                        bits_of(other.numerators_[j])));
            mpz_class& value = push(exponents(i));
            mpz_mul(value.get_mpz_t(), u.get_mpz_t(), numerators_[i].get_mpz_t());
            mpz_addmul(value.get_mpz_t(), v.get_mpz_t(), other.numerators_[j].get_mpz_t());
            // On cancellation the just-pushed numerator and its n exponents are removed, so zero
            // coefficients are never stored.
            if (sgn(value) == 0) {
                sum.numerators_.pop_back();
                sum.exponents_.resize(sum.exponents_.size() - n);
            }
            ++i;
            ++j;
        }
    }
    if (settle) {
        sum.make_primitive(std::move(scale));
    } else {
        sum.content_ = std::move(scale);
    }
    return sum;
}

PolynomialResult<SparsePolynomial> SparsePolynomial::mul_monomial(ExponentView m) const {
    // This is zero plus 1 * x^m * this. Zero has content 1 and no terms, so only the v side is
    // emitted and the content carries over.
    return SparsePolynomial(variable_count_).add_multiple(*this, 1, m);
}

SparsePolynomial SparsePolynomial::neg() const {
    // Negating the numerators leaves their gcd and the positive content as they were, so the copy
    // needs no make_primitive.
    SparsePolynomial negated = *this;
    for (mpz_class& c : negated.numerators_) c = -c;
    return negated;
}

SparsePolynomial SparsePolynomial::add(const SparsePolynomial& other) const {
    // With c = 1 and an all-zero shift, other's exponents pass through unchanged.
    const Monomial unit(variable_count_, 0);
    // A zero shift cannot overflow.
    return std::get<SparsePolynomial>(add_multiple(other, 1, unit));
}

void TermCollector::add(ExponentView exponents, mpq_class coefficient) {
    // No checks are made here: duplicate monomials and zero coefficients are accepted and are
    // settled by finish.
    exponents_.insert(exponents_.end(), exponents.begin(), exponents.end());
    coefficients_.push_back(std::move(coefficient));
}

SparsePolynomial TermCollector::finish() && {
    const std::size_t n = variable_count_;
    auto term_exponents = [&](std::size_t i) { return ExponentView(exponents_).subspan(i * n, n); };
    // This sorts a permutation of indices rather than moving the packed exponents.
    std::vector<std::size_t> order(coefficients_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable sorting keeps insertion order among equal monomials, which fixes the order in which a
    // group's coefficients are added.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare_lex(term_exponents(a), term_exponents(b)) > 0;
    });
    // The summed terms over one common denominator, then made primitive.
    SparsePolynomial p(n);
    std::vector<mpq_class> sums;
    mpz_class denominator = 1;
    // k advances in the inner loop, so the outer loop has no increment, and a `continue` after a
    // zero sum has already passed the run.
    for (std::size_t k = 0; k < order.size();) {
        ExponentView e = term_exponents(order[k]);
        mpq_class sum = std::move(coefficients_[order[k]]);
        for (++k; k < order.size() && compare_lex(term_exponents(order[k]), e) == 0; ++k) {
            ensure_room_for(sum, coefficients_[order[k]]);
            sum += coefficients_[order[k]];
        }
        if (sgn(sum) == 0) continue;
        p.exponents_.insert(p.exponents_.end(), e.begin(), e.end());
        ensure_room_for(denominator, sum);
        // Trace: x terms 1/2 and 1/3 sum to 5/6 and a y term is -1/4, so the denominator is lcm(6,
        // 4) = 12.
        mpz_lcm(denominator.get_mpz_t(), denominator.get_mpz_t(), sum.get_den_mpz_t());
        sums.push_back(std::move(sum));
    }
    for (const mpq_class& sum : sums) {
        ensure_room_for(sum, denominator);
        // The division is exact because the denominator is a multiple of every sum's denominator.
        // In the trace above, 5/6 becomes 10 and -1/4 becomes -3.
        p.numerators_.push_back(sum.get_num() * (denominator / sum.get_den()));
    }
    // In the trace, gcd(10, -3) = 1, so the content is 1/12. An empty collector gives zero with
    // content 1.
    p.make_primitive(mpq_class(mpz_class(1), denominator));
    return p;
}

}  // namespace zentrope
