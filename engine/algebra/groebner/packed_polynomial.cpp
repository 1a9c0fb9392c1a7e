/*
 * Arithmetic on packed polynomials for the Buchberger run: conversion from and to
 * SparsePolynomial, the coprime test, S-polynomials and top reduction. A PackedPolynomial keeps
 * its terms in decreasing monomial order, leading term at index 0, as integer coefficients with a
 * rational scale (from_sparse takes p's numerators and content). s_polynomial and reduction_step
 * both go through combine_terms, which merges two tails and cancels the leading terms without
 * dividing; the divisions are gathered into the scale, and top_reduce applies the gathered factor
 * once at the end before making the result primitive. Monomial operations may report
 * FieldOverflow, on which the caller starts again with wider fields; common_, u_, v_, the shift
 * buffers and spare_ are scratch reused by every call.
 */
#include "algebra/groebner/packed_polynomial.hpp"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <utility>

#include "core/guard/big_number_memory.hpp"

namespace zentrope::groebner {
namespace {

// Keeps the first `count` terms only and gives back the rest of the memory:
// a basis element lives for the whole run.
void trim(PackedPolynomial& p, std::size_t words) {
    // This also drops the slots that combine_terms left past count, whose coefficients may still
    // hold values from earlier steps.
    p.coefficients.resize(p.count);
    p.coefficients.shrink_to_fit();
    p.monomials.resize(p.count * words);
    p.monomials.shrink_to_fit();
}

void copy_monomial(const std::uint64_t* from, std::uint64_t* to, std::size_t words) {
    for (std::size_t w = 0; w < words; ++w) to[w] = from[w];
}

}  // namespace

// Packs every term, then sorts the term indices so that the greatest monomial in the packing's
// order comes first; the first term that does not fit fails with FieldOverflow before anything is
// built.
PackedResult<PackedPolynomial> PackedArithmetic::from_sparse(const SparsePolynomial& p) const {
    const std::size_t w = packing_.words();
    const std::size_t terms = p.term_count();
    std::vector<std::uint64_t> packed(terms * w);
    for (std::size_t i = 0; i < terms; ++i) {
        if (!packing_.pack(p.exponents(i), packed.data() + i * w)) return PackedFailure::FieldOverflow;
    }
    std::vector<std::size_t> order(terms);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return packing_.compare(packed.data() + a * w, packed.data() + b * w) > 0;
    });
    PackedPolynomial out;
    out.monomials.resize(terms * w);
    out.coefficients.reserve(terms);
    for (std::size_t k = 0; k < terms; ++k) {
        copy_monomial(packed.data() + order[k] * w, out.monomials.data() + k * w, w);
        // Each coefficient follows its monomial through the sort.
        out.coefficients.push_back(p.numerator(order[k]));
    }
    out.count = terms;
    out.scale = p.content();
    return out;
}

// Unpacks every exponent, then reorders the terms by Lex, descending, whatever the packing's
// order, and hands them over sorted that way; the scale passes through unchanged.
SparsePolynomial PackedArithmetic::to_sparse(const PackedPolynomial& p) const {
    const std::size_t n = packing_.variable_count();
    std::vector<std::uint64_t> exponents(p.count * n);
    for (std::size_t i = 0; i < p.count; ++i) {
        for (std::size_t v = 0; v < n; ++v) exponents[i * n + v] = packing_.exponent(monomial(p, i), v);
    }
    auto term = [&](std::size_t i) { return std::span<const std::uint64_t>(exponents).subspan(i * n, n); };
    std::vector<std::size_t> order(p.count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare_exponents(MonomialOrder::Lex, term(a), term(b)) > 0;
    });
    std::vector<std::uint64_t> sorted;
    sorted.reserve(exponents.size());
    std::vector<mpz_class> coefficients;
    coefficients.reserve(p.count);
    for (std::size_t i : order) {
        sorted.insert(sorted.end(), term(i).begin(), term(i).end());
        coefficients.push_back(p.coefficients[i]);
    }
    return SparsePolynomial::from_sorted_integer_terms(n, std::move(sorted), std::move(coefficients), p.scale);
}

// Reads term 0 of both, so both must be nonzero; only the variable fields are compared, never the
// degree field.
bool PackedArithmetic::coprime_leads(const PackedPolynomial& f, const PackedPolynomial& g) const {
    for (std::size_t v = 0; v < packing_.variable_count(); ++v) {
        if (packing_.exponent(monomial(f, 0), v) != 0 && packing_.exponent(monomial(g, 0), v) != 0) return false;
    }
    return true;
}

// out = u * x^shift_a * a[1:] - v * x^shift_b * b[1:] (a null shift is 1):
// the two polynomials without their leading terms, which the multipliers
// make cancel.  With Spend, a's coefficients are moved out, not copied.
// False when a monomial outgrows the fields.
template <bool Spend>
bool combine_terms(const MonomialPacking& packing, std::conditional_t<Spend, PackedPolynomial&, const PackedPolynomial&> a,
                   const mpz_class& u, const std::uint64_t* shift_a, const PackedPolynomial& b, const mpz_class& v,
                   const std::uint64_t* shift_b, std::uint64_t* shifted_a, std::uint64_t* shifted_b,
                   PackedPolynomial& out) {
    const std::size_t w = packing.words();
    // Both inputs lose their leading term, so the merge writes at most this many terms; out's
    // buffers only grow, and slots past the new count keep whatever they held.
    const std::size_t capacity = (a.count - 1) + (b.count - 1);
    if (out.coefficients.size() < capacity) out.coefficients.resize(capacity);
    if (out.monomials.size() < capacity * w) out.monomials.resize(capacity * w);
    // A multiplier of 1 skips the multiplication; with Spend, a's coefficient is then swapped out
    // instead of copied.
    const bool u_is_one = u == 1;
    const bool v_is_one = v == 1;
    std::size_t i = 1, j = 1, k = 0;
    const std::uint64_t* ma = nullptr;
    const std::uint64_t* mb = nullptr;
    // The monomial of a's term i (b's term j) times its shift.
    auto load_a = [&] {
        // Past the end nothing is loaded and ma keeps its old value, which the loops below never
        // read; the shifted monomial lives in one buffer, so each is copied to out before the next
        // load.
        if (i >= a.count) return true;
        ma = a.monomials.data() + i * w;
        if (!shift_a) return true;
        if (!packing.multiply(ma, shift_a, shifted_a)) return false;
        ma = shifted_a;
        return true;
    };
    auto load_b = [&] {
        if (j >= b.count) return true;
        mb = b.monomials.data() + j * w;
        if (!shift_b) return true;
        if (!packing.multiply(mb, shift_b, shifted_b)) return false;
        mb = shifted_b;
        return true;
    };
    // out's term k = u * a's term i.
    auto take_a = [&](mpz_class& c) {
        if (!u_is_one) {
            ensure_room_for(u, a.coefficients[i]);
            mpz_mul(c.get_mpz_t(), u.get_mpz_t(), a.coefficients[i].get_mpz_t());
        } else if constexpr (Spend) {
            mpz_swap(c.get_mpz_t(), a.coefficients[i].get_mpz_t());
        } else {
            c = a.coefficients[i];
        }
    };
    // Indices start at 1: the leading terms are the ones u and v make cancel, so they are never
    // computed.
    if (!load_a() || !load_b()) return false;
    while (i < a.count && j < b.count) {
        std::strong_ordering side = packing.compare(ma, mb);
        mpz_class& c = out.coefficients[k];
        // The greater monomial goes first, which keeps out in decreasing order: a's term in this
        // branch, b's negated term in the next.
        if (side > 0) {
            copy_monomial(ma, out.monomials.data() + k * w, w);
            take_a(c);
            ++k;
            ++i;
            if (!load_a()) return false;
        } else if (side < 0) {
            copy_monomial(mb, out.monomials.data() + k * w, w);
            if (v_is_one) {
                mpz_neg(c.get_mpz_t(), b.coefficients[j].get_mpz_t());
            } else {
                ensure_room_for(v, b.coefficients[j]);
                mpz_mul(c.get_mpz_t(), v.get_mpz_t(), b.coefficients[j].get_mpz_t());
                mpz_neg(c.get_mpz_t(), c.get_mpz_t());
            }
            ++k;
            ++j;
            if (!load_b()) return false;
        } else {
            copy_monomial(ma, out.monomials.data() + k * w, w);
            take_a(c);
            ensure_room_for(v, b.coefficients[j]);
            mpz_submul(c.get_mpz_t(), v.get_mpz_t(), b.coefficients[j].get_mpz_t());
            // On equal monomials the coefficients are combined; when they cancel, k stays and the
            // slot is overwritten by the next term.
            if (sgn(c) != 0) ++k;
            ++i;
            ++j;
            if (!load_a() || !load_b()) return false;
        }
    }
    // Only one side can have terms left; load_a reloads the term the main loop already loaded,
    // with the same result.
    for (; i < a.count; ++i) {
        if (!load_a()) return false;
        copy_monomial(ma, out.monomials.data() + k * w, w);
        take_a(out.coefficients[k++]);
    }
    for (; j < b.count; ++j) {
        if (!load_b()) return false;
        copy_monomial(mb, out.monomials.data() + k * w, w);
        mpz_class& c = out.coefficients[k++];
        ensure_room_for(v, b.coefficients[j]);
        mpz_mul(c.get_mpz_t(), v.get_mpz_t(), b.coefficients[j].get_mpz_t());
        mpz_neg(c.get_mpz_t(), c.get_mpz_t());
    }
    // Example: tails x·y + 1 and x with u = 2, v = 3 and no shifts give 2xy − 3x + 2, three terms.
    out.count = k;
    return true;
}

// A zero polynomial gets scale 1 and leaves the tally alone.
void PackedArithmetic::make_primitive(PackedPolynomial& p) {
    if (p.count == 0) {
        p.scale = 1;
        return;
    }
    // Starting from the shortest coefficient keeps every gcd small; the
    // common factor is usually 1 after one or two of them.
    std::size_t shortest = 0, longest = 0;
    // Sizes are counted in limbs (mpz_size), so shortest and longest are only approximate in bits.
    for (std::size_t i = 1; i < p.count; ++i) {
        const std::size_t size = mpz_size(p.coefficients[i].get_mpz_t());
        if (size < mpz_size(p.coefficients[shortest].get_mpz_t())) shortest = i;
        if (size > mpz_size(p.coefficients[longest].get_mpz_t())) longest = i;
    }
    mpz_abs(common_.get_mpz_t(), p.coefficients[shortest].get_mpz_t());
    // The loop stops once the gcd is 1; the gcd is nonnegative, so the division keeps every sign,
    // the leading one included.
    for (std::size_t i = 0; i < p.count && common_ != 1; ++i) {
        ensure_room_for(common_, p.coefficients[i]);
        mpz_gcd(common_.get_mpz_t(), common_.get_mpz_t(), p.coefficients[i].get_mpz_t());
    }
    // Dividing the coefficients by common and multiplying the scale by it keeps the polynomial's
    // value: 6x + 9 with scale 1/12 becomes 2x + 3 with scale 1/4.
    if (common_ != 1) {
        for (std::size_t i = 0; i < p.count; ++i) {
            mpz_divexact(p.coefficients[i].get_mpz_t(), p.coefficients[i].get_mpz_t(), common_.get_mpz_t());
        }
        ensure_room_for(p.scale, common_);
        p.scale *= common_;
    }
    // Measured after the division, on the coefficient that was longest in limbs before it.
    tally_.largest_coefficient_bits =
        std::max(tally_.largest_coefficient_bits, mpz_sizeinbase(p.coefficients[longest].get_mpz_t(), 2));
}

PackedResult<PackedPolynomial> PackedArithmetic::s_polynomial(const PackedPolynomial& f, const PackedPolynomial& g) {
    const std::size_t n = packing_.variable_count(), w = packing_.words();
    const std::uint64_t* mf = monomial(f, 0);
    const std::uint64_t* mg = monomial(g, 0);
    std::vector<std::uint64_t> lcm(n);
    // The lcm is the fieldwise maximum of the two leading monomials; packing it can still fail in
    // a graded order when its total degree passes limit().
    for (std::size_t v = 0; v < n; ++v) lcm[v] = std::max(packing_.exponent(mf, v), packing_.exponent(mg, v));
    std::vector<std::uint64_t> packed_lcm(w), shift_f(w), shift_g(w);
    if (!packing_.pack(lcm, packed_lcm.data())) return PackedFailure::FieldOverflow;
    // Both leading monomials divide the lcm, so the word subtraction is exact.
    packing_.divide(packed_lcm.data(), mf, shift_f.data());
    packing_.divide(packed_lcm.data(), mg, shift_g.data());

    const mpz_class& a = f.coefficients[0];
    const mpz_class& b = g.coefficients[0];
    ensure_room_for(a, b);
    // u and v are the leading coefficients divided by their gcd, so u·a = v·b. Example: leads
    // 6·x^2y and 4·xy^3 give shifts y^2 and x, common 2, u = 2, v = 3 and scale 2/24 = 1/12, that
    // is F·y^2/6 − G·x/4.
    mpz_gcd(common_.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    mpz_divexact(u_.get_mpz_t(), b.get_mpz_t(), common_.get_mpz_t());
    mpz_divexact(v_.get_mpz_t(), a.get_mpz_t(), common_.get_mpz_t());
    shifted_a_.resize(w);
    shifted_b_.resize(w);
    // A shift equal to 1 is passed as null, so combine_terms copies those monomials without a
    // multiplication.
    PackedPolynomial s;
    // S = (1/a) F x^(L-mf) - (1/b) G x^(L-mg) = (common / (a b)) (u F x^(L-mf) - v G x^(L-mg)).
    if (!combine_terms<false>(packing_, f, u_, packing_.is_one(shift_f.data()) ? nullptr : shift_f.data(), g, v_,
                              packing_.is_one(shift_g.data()) ? nullptr : shift_g.data(), shifted_a_.data(),
                              shifted_b_.data(), s)) {
        return PackedFailure::FieldOverflow;
    }
    // The scale is brought to lowest terms before make_primitive multiplies in the coefficients'
    // common factor.
    s.scale = mpq_class(common_, a * b);
    s.scale.canonicalize();
    make_primitive(s);
    trim(s, w);
    return s;
}

// a R - (a R_0 / (b G_0)) x^q (b G) = (a / u) (u R - v x^q G), with
// u = G_0 / gcd and v = R_0 / gcd: the leading terms cancel.  The common
// factor of the result is left in it: it is 1 in nine steps out of ten, and
// proving that takes a gcd of two of the largest numbers of the reduction,
// which costs more than the factor saves (katsura-6: 13.5 s with a content
// per step, 4.8 s every 16 steps, 3.5 s once per reduction).
bool PackedArithmetic::reduction_step(PackedPolynomial& r, const PackedPolynomial& divisor) {
    const std::size_t w = packing_.words();
    const mpz_class& a = r.coefficients[0];
    const mpz_class& b = divisor.coefficients[0];
    ensure_room_for(a, b);
    // The same u and v as in s_polynomial: u·a = v·b, so the leading terms cancel exactly.
    mpz_gcd(common_.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    mpz_divexact(u_.get_mpz_t(), b.get_mpz_t(), common_.get_mpz_t());
    mpz_divexact(v_.get_mpz_t(), a.get_mpz_t(), common_.get_mpz_t());
    shift_.resize(w);
    shifted_b_.resize(w);
    // top_reduce calls this only when the divisor's leading monomial divides r's, so the quotient
    // monomial is exact.
    packing_.divide(monomial(r, 0), monomial(divisor, 0), shift_.data());
    const std::uint64_t* shift = packing_.is_one(shift_.data()) ? nullptr : shift_.data();
    // r is spent, its coefficients possibly swapped into spare_; the buffers are then swapped
    // back, and r's old storage becomes spare_ for the next step.
    if (!combine_terms<true>(packing_, r, u_, nullptr, divisor, v_, shift, nullptr, shifted_b_.data(), spare_)) {
        return false;
    }
    std::swap(r.monomials, spare_.monomials);
    std::swap(r.coefficients, spare_.coefficients);
    r.count = spare_.count;
    // r now stands for u times what it stood for; these factors pile up in steps_scale_, which
    // top_reduce divides out of the scale once at the end.
    if (u_ != 1) {
        ensure_room_for(steps_scale_, u_);
        steps_scale_ *= u_;
    }
    return true;
}

PackedResult<PackedPolynomial> PackedArithmetic::top_reduce(PackedPolynomial p,
                                                            std::span<const PackedPolynomial> divisors,
                                                            const StopRequest& stop) {
    PackedPolynomial r = std::move(p);
    // Reset per call: the factor belongs to this one reduction.
    steps_scale_ = 1;
    // Only the leading term is reduced: each divisor in turn removes r's leading term while its
    // lead divides it, and passes repeat until one changes nothing or r reaches zero.
    for (bool changed = true; changed && !r.is_zero();) {
        changed = false;
        for (const PackedPolynomial& g : divisors) {
            // Zero divisors are the slots inter_reduce empties, so an element is never reduced by
            // itself.
            if (g.is_zero()) continue;
            const std::uint64_t* lead_g = monomial(g, 0);
            while (!r.is_zero() && packing_.divides(lead_g, monomial(r, 0))) {
                // The stop request is checked before every step; on Stopped the partly reduced r
                // is dropped.
                if (stop_requested(stop)) return PackedFailure::Stopped;
                if (!reduction_step(r, g)) return PackedFailure::FieldOverflow;
                ++tally_.reduction_steps;
                changed = true;
            }
            if (r.is_zero()) break;
        }
    }
    // Example: two steps with u = 2 and u = 3 make steps_scale_ 6, and the scale is divided by 6.
    if (steps_scale_ != 1) {
        ensure_room_for(r.scale, steps_scale_);
        r.scale /= steps_scale_;
    }
    // A zero remainder leaves with scale 1, a nonzero one primitive and with the tally updated.
    make_primitive(r);
    trim(r, packing_.words());
    return r;
}

}  // namespace zentrope::groebner
