#include "core/polynomial/sparse_polynomial/division.hpp"

#include <algorithm>
#include <bit>
#include <vector>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"

namespace zentrope {
namespace {

// ---- Monomials as rows of words ----
//
// Exact division only meets monomials bounded entrywise by the dividend's
// degrees (see divide_exact), so they can be encoded for the bound: packed,
// every monomial in one word with the first variable in the highest bits
// and a guard bit above each field, or plain, one word per variable.  In
// both encodings lex order is the order of the rows read as words from the
// first, and the product of two monomials is the sum of their rows (no
// field carries into the next while the bound holds).
class MonomialCode {
public:
    // The encoding for monomials whose exponents stay within `bounds`.
    explicit MonomialCode(const std::vector<std::uint64_t>& bounds) : shifts_(bounds.size()), masks_(bounds.size()) {
        unsigned used = 0;
        for (std::size_t v = bounds.size(); v-- > 0;) {  // the last variable in the lowest bits
            const auto width = static_cast<unsigned>(std::bit_width(bounds[v]));
            if (used + width + 1 > 64) {
                packed_ = false;
                return;
            }
            shifts_[v] = used;
            masks_[v] = (std::uint64_t{1} << width) - 1;
            guards_ |= std::uint64_t{1} << (used + width);
            used += width + 1;
        }
        packed_ = true;
    }

    bool packed() const { return packed_; }
    // Words per row.
    std::size_t width() const { return packed_ ? 1 : shifts_.size(); }

    void encode(ExponentView e, std::uint64_t* row) const {
        if (!packed_) {
            std::copy(e.begin(), e.end(), row);
            return;
        }
        std::uint64_t word = 0;
        for (std::size_t v = 0; v < e.size(); ++v) word |= e[v] << shifts_[v];
        *row = word;
    }

    void decode(const std::uint64_t* row, std::uint64_t* e) const {
        if (!packed_) {
            std::copy(row, row + shifts_.size(), e);
            return;
        }
        for (std::size_t v = 0; v < shifts_.size(); ++v) e[v] = (*row >> shifts_[v]) & masks_[v];
    }

    // Whether d divides m (every entry of d at most m's); then m / d goes
    // to `quotient`.  Packed: m with its guard bits set, minus d, keeps a
    // guard bit exactly where that field did not go below zero.
    template <bool Packed>
    bool divides(const std::uint64_t* d, const std::uint64_t* m, std::uint64_t* quotient) const {
        if constexpr (Packed) {
            const std::uint64_t difference = (*m | guards_) - *d;
            if ((difference & guards_) != guards_) return false;
            *quotient = difference & ~guards_;
            return true;
        } else {
            for (std::size_t v = 0; v < shifts_.size(); ++v) {
                if (d[v] > m[v]) return false;
                quotient[v] = m[v] - d[v];
            }
            return true;
        }
    }

private:
    std::vector<unsigned> shifts_;
    std::vector<std::uint64_t> masks_;
    std::uint64_t guards_ = 0;
    bool packed_ = false;
};

// Rows of `width` words compared as words from the first.
template <bool Packed>
int compare_rows(const std::uint64_t* a, const std::uint64_t* b, std::size_t width) {
    if constexpr (Packed) {
        return *a < *b ? -1 : *a > *b ? 1 : 0;
    } else {
        for (std::size_t k = 0; k < width; ++k)
            if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
        return 0;
    }
}

template <bool Packed>
void add_rows(const std::uint64_t* a, const std::uint64_t* b, std::uint64_t* sum, std::size_t width) {
    if constexpr (Packed) {
        *sum = *a + *b;
    } else {
        for (std::size_t k = 0; k < width; ++k) sum[k] = a[k] + b[k];
    }
}

// ---- Division by a heap of products ----
//
// The dividend's terms are read in descending order, and every product of
// a quotient term found so far with a lower divisor term is subtracted when
// its monomial comes up: each quotient term keeps a cursor into the
// divisor, and a heap holds one product per quotient term, the greatest
// first.  The remainder is never built: every term of a and every product
// is touched once, and the heap stays as small as the quotient.
//
// a = q·b forces q's degree in each variable to be a's less b's, so a
// quotient term beyond that proves the division inexact; with that bound
// every monomial met stays within a's degrees.
template <bool Packed>
class HeapDivision {
public:
    HeapDivision(const SparsePolynomial& a, const SparsePolynomial& b, const MonomialCode& code,
                 const std::vector<std::uint64_t>& quotient_bound)
        : a_(a), b_(b), code_(code), width_(code.width()) {
        a_rows_ = encoded(a);
        b_rows_ = encoded(b);
        bound_.resize(width_);
        code_.encode(quotient_bound, bound_.data());
    }

    // The quotient of the numerators of a by those of b, in descending lex
    // order; nothing when it is not exact.
    bool run() {
        std::vector<std::uint64_t> m(width_), q(width_), unused(width_);
        const mpz_class& lead = b_.numerator(0);
        mpz_class sum;
        std::size_t next_a = 0;
        while (next_a < a_.term_count() || !heap_.empty()) {
            // The greatest monomial still to come, and its coefficient in
            // the running remainder.
            const int side = next_a == a_.term_count() ? -1
                             : heap_.empty()           ? 1
                                                       : compare_rows<Packed>(a_row(next_a), product_row(heap_.front()), width_);
            std::copy_n(side >= 0 ? a_row(next_a) : product_row(heap_.front()), width_, m.begin());
            sum = 0;
            if (side >= 0) sum = a_.numerator(next_a++);
            while (!heap_.empty() && compare_rows<Packed>(product_row(heap_.front()), m.data(), width_) == 0) {
                poll_stop_request();
                const std::size_t j = pop();
                const mpz_class& bi = b_.numerator(cursor_[j]);
                ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(sum) + bits_of(quotient_[j]) + bits_of(bi)));
                mpz_submul(sum.get_mpz_t(), quotient_[j].get_mpz_t(), bi.get_mpz_t());
                advance(j);
            }
            if (sgn(sum) == 0) continue;
            if (!code_.template divides<Packed>(b_rows_.data(), m.data(), q.data())) return false;
            if (!code_.template divides<Packed>(q.data(), bound_.data(), unused.data())) return false;
            ensure_room_for(sum, lead);
            if (!mpz_divisible_p(sum.get_mpz_t(), lead.get_mpz_t())) return false;
            const std::size_t j = quotient_.size();
            mpz_divexact(quotient_.emplace_back().get_mpz_t(), sum.get_mpz_t(), lead.get_mpz_t());
            quotient_rows_.insert(quotient_rows_.end(), q.begin(), q.end());
            cursor_.push_back(0);
            products_.resize(products_.size() + width_);
            advance(j);
        }
        return true;
    }

    SparsePolynomial quotient(const mpq_class& scale) && {
        const std::size_t n = a_.variable_count();
        std::vector<std::uint64_t> exponents(quotient_.size() * n);
        for (std::size_t j = 0; j < quotient_.size(); ++j)
            code_.decode(quotient_rows_.data() + j * width_, exponents.data() + j * n);
        return SparsePolynomial::from_sorted_integer_terms(n, std::move(exponents), std::move(quotient_), scale);
    }

private:
    std::vector<std::uint64_t> encoded(const SparsePolynomial& p) const {
        std::vector<std::uint64_t> rows(p.term_count() * width_);
        for (std::size_t i = 0; i < p.term_count(); ++i) code_.encode(p.exponents(i), rows.data() + i * width_);
        return rows;
    }

    const std::uint64_t* a_row(std::size_t i) const { return a_rows_.data() + i * width_; }
    const std::uint64_t* b_row(std::size_t i) const { return b_rows_.data() + i * width_; }
    std::uint64_t* product_row(std::size_t j) { return products_.data() + j * width_; }

    // Quotient term j moves on to the next divisor term, back into the heap
    // while there is one (the leading term's product is the one it cancels).
    void advance(std::size_t j) {
        if (++cursor_[j] == b_.term_count()) return;
        add_rows<Packed>(quotient_rows_.data() + j * width_, b_row(cursor_[j]), product_row(j), width_);
        heap_.push_back(j);
        std::push_heap(heap_.begin(), heap_.end(), [this](std::size_t x, std::size_t y) { return less(x, y); });
    }

    std::size_t pop() {
        std::pop_heap(heap_.begin(), heap_.end(), [this](std::size_t x, std::size_t y) { return less(x, y); });
        const std::size_t j = heap_.back();
        heap_.pop_back();
        return j;
    }

    bool less(std::size_t x, std::size_t y) {
        return compare_rows<Packed>(product_row(x), product_row(y), width_) < 0;
    }

    const SparsePolynomial& a_;
    const SparsePolynomial& b_;
    const MonomialCode& code_;
    const std::size_t width_;
    std::vector<std::uint64_t> a_rows_, b_rows_, bound_;
    std::vector<mpz_class> quotient_;
    std::vector<std::uint64_t> quotient_rows_;
    std::vector<std::size_t> cursor_;       // per quotient term: the divisor term of its pending product
    std::vector<std::uint64_t> products_;  // per quotient term: the monomial of its pending product
    std::vector<std::size_t> heap_;        // quotient terms, the greatest pending product first
};

// ---- Division on a dense array ----
//
// Where the box of monomials within a's degrees is not much larger than the
// operands, the running remainder is an array over the whole box, indexed so
// that lex order is index order (mixed radix, the first variable most
// significant, radix one more than a's degree).  Products index by sums: no
// heap and no comparison, only the box scanned once from the top.
class DenseDivision {
public:
    DenseDivision(const SparsePolynomial& a, const SparsePolynomial& b, const std::vector<std::uint64_t>& degrees,
                  const std::vector<std::uint64_t>& quotient_bound)
        : a_(a), b_(b), degrees_(degrees), bound_(quotient_bound), strides_(degrees.size()) {
        std::size_t stride = 1;
        for (std::size_t v = degrees.size(); v-- > 0;) {
            strides_[v] = stride;
            stride *= static_cast<std::size_t>(degrees[v]) + 1;
        }
        remainder_.resize(stride);
        for (std::size_t k = 0; k < a.term_count(); ++k) remainder_[index(a.exponents(k))] = a.numerator(k);
        b_indices_.reserve(b.term_count());
        for (std::size_t i = 0; i < b.term_count(); ++i) b_indices_.push_back(index(b.exponents(i)));
    }

    // The box that the division would take: 0 when it passes `limit`.
    static std::size_t box_size(const std::vector<std::uint64_t>& degrees, std::size_t limit) {
        std::size_t size = 1;
        for (std::uint64_t d : degrees) {
            if (d >= limit || size > limit / (static_cast<std::size_t>(d) + 1)) return 0;
            size *= static_cast<std::size_t>(d) + 1;
        }
        return size;
    }

    bool run() {
        const std::size_t n = degrees_.size();
        const mpz_class& lead = b_.numerator(0);
        const std::size_t lowest = b_indices_.front();  // no quotient term below: b's leading monomial divides none
        std::vector<std::uint64_t> m(n), q(n);
        for (std::size_t at = remainder_.size(); at-- > lowest;) {
            poll_stop_request();
            mpz_class& c = remainder_[at];
            if (sgn(c) == 0) continue;
            decode(at, m);
            ExponentView b0 = b_.exponents(0);
            for (std::size_t v = 0; v < n; ++v) {
                if (b0[v] > m[v] || m[v] - b0[v] > bound_[v]) return false;
                q[v] = m[v] - b0[v];
            }
            ensure_room_for(c, lead);
            if (!mpz_divisible_p(c.get_mpz_t(), lead.get_mpz_t())) return false;
            mpz_class& coefficient = quotient_.emplace_back();
            mpz_divexact(coefficient.get_mpz_t(), c.get_mpz_t(), lead.get_mpz_t());
            quotient_exponents_.insert(quotient_exponents_.end(), q.begin(), q.end());
            const std::size_t shift = at - lowest;
            poll_stop_request(b_.term_count());
            for (std::size_t i = 1; i < b_.term_count(); ++i) {
                mpz_class& target = remainder_[shift + b_indices_[i]];
                const mpz_class& bi = b_.numerator(i);
                ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(target) + bits_of(coefficient) + bits_of(bi)));
                mpz_submul(target.get_mpz_t(), coefficient.get_mpz_t(), bi.get_mpz_t());
            }
            c = 0;
        }
        for (std::size_t at = 0; at < lowest; ++at)
            if (sgn(remainder_[at]) != 0) return false;
        return true;
    }

    SparsePolynomial quotient(const mpq_class& scale) && {
        return SparsePolynomial::from_sorted_integer_terms(a_.variable_count(), std::move(quotient_exponents_),
                                                           std::move(quotient_), scale);
    }

private:
    std::size_t index(ExponentView e) const {
        std::size_t at = 0;
        for (std::size_t v = 0; v < e.size(); ++v) at += static_cast<std::size_t>(e[v]) * strides_[v];
        return at;
    }

    void decode(std::size_t at, std::vector<std::uint64_t>& e) const {
        for (std::size_t v = 0; v < e.size(); ++v) {
            e[v] = at / strides_[v];
            at %= strides_[v];
        }
    }

    const SparsePolynomial& a_;
    const SparsePolynomial& b_;
    const std::vector<std::uint64_t>& degrees_;
    const std::vector<std::uint64_t>& bound_;
    std::vector<std::size_t> strides_;
    std::vector<mpz_class> remainder_;
    std::vector<std::size_t> b_indices_;
    std::vector<mpz_class> quotient_;
    std::vector<std::uint64_t> quotient_exponents_;
};

template <bool Packed>
std::optional<SparsePolynomial> heap_divide(const SparsePolynomial& a, const SparsePolynomial& b,
                                            const MonomialCode& code, const std::vector<std::uint64_t>& bound,
                                            const mpq_class& scale) {
    HeapDivision<Packed> division(a, b, code, bound);
    if (!division.run()) return std::nullopt;
    return std::move(division).quotient(scale);
}

// The largest box the dense division takes on.
constexpr std::size_t kMaxDenseBox = std::size_t{1} << 20;

}  // namespace

std::optional<SparsePolynomial> divide_exact(const SparsePolynomial& a, const SparsePolynomial& b) {
    const std::size_t n = a.variable_count();
    if (b.is_zero()) return std::nullopt;
    if (a.is_zero()) return a;
    // By Gauss's lemma the content of a product is the product of the
    // contents: an integer quotient needs content(b) | content(a), and then
    // the quotient of the primitive parts (the numerators) is integral when
    // it exists.
    const mpz_class ca = integer_content(a), cb = integer_content(b);
    ensure_room_for(ca, cb);
    if (!mpz_divisible_p(ca.get_mpz_t(), cb.get_mpz_t())) return std::nullopt;
    std::vector<std::uint64_t> degrees(n), quotient_bound(n);
    for (std::size_t v = 0; v < n; ++v) {
        degrees[v] = degree_in(a, v);
        const std::uint64_t db = degree_in(b, v);
        if (db > degrees[v]) return std::nullopt;
        quotient_bound[v] = degrees[v] - db;
    }
    const mpq_class scale(ca / cb);
    // The dense array pays for the whole box, the heap for a logarithm per
    // product: the array wins while the box is a few times the operands.
    const std::size_t box_limit = std::min(kMaxDenseBox, 8 * (a.term_count() + b.term_count()));
    if (DenseDivision::box_size(degrees, box_limit) != 0) {
        ensure_room_for_bits(static_cast<double>(DenseDivision::box_size(degrees, box_limit)) * 8 * sizeof(mpz_class));
        DenseDivision division(a, b, degrees, quotient_bound);
        if (!division.run()) return std::nullopt;
        return std::move(division).quotient(scale);
    }
    const MonomialCode code(degrees);
    return code.packed() ? heap_divide<true>(a, b, code, quotient_bound, scale)
                         : heap_divide<false>(a, b, code, quotient_bound, scale);
}

SparsePolynomial times_power_of(const SparsePolynomial& p, std::size_t main, std::uint64_t k) {
    if (k == 0) return p;
    Monomial shift(p.variable_count(), 0);
    shift[main] = k;
    return std::get<SparsePolynomial>(p.mul_monomial(shift));  // degrees stay far below 2^64
}

SparsePolynomial pseudo_remainder(const SparsePolynomial& a, const SparsePolynomial& b, std::size_t main) {
    const SparsePolynomial lead = leading_coefficient_in(b, main);
    const std::uint64_t db = degree_in(b, main);
    std::uint64_t unused = degree_in(a, main) - db + 1;
    SparsePolynomial r = a;
    while (!r.is_zero() && r.exponents(0)[main] >= db) {
        poll_stop_request();
        SparsePolynomial cancelled =
            times_power_of(integer_product(b, leading_coefficient_in(r, main)), main, r.exponents(0)[main] - db);
        r = difference(integer_product(r, lead), cancelled);
        --unused;
    }
    return unused > 0 ? integer_product(r, integer_power(lead, unused)) : r;
}

}  // namespace zentrope
