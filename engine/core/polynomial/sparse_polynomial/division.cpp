#include "core/polynomial/sparse_polynomial/division.hpp"

#include <algorithm>
#include <bit>
#include <limits>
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

// ---- Coefficients ----
//
// The running remainder's coefficients: exact integers, or machine integers
// while every value fits (the usual case): operands and quotient terms in 64
// bits, sums in 128.  A step that would leave that range reports it, and the
// division is done again on exact integers.

enum class Step : std::uint8_t { Done, Inexact, Overflow };

struct ExactIntegers {
    using Sum = mpz_class;     // a coefficient of the running remainder
    using Factor = mpz_class;  // a coefficient of the divisor or the quotient

    static bool load(const mpz_class& n, mpz_class& out) {
        out = n;
        return true;
    }
    static bool is_zero(const Sum& v) { return sgn(v) == 0; }
    // q = c / lead when lead divides c.
    static Step divide(const Sum& c, const Factor& lead, Factor& q) {
        ensure_room_for(c, lead);
        if (!mpz_divisible_p(c.get_mpz_t(), lead.get_mpz_t())) return Step::Inexact;
        mpz_divexact(q.get_mpz_t(), c.get_mpz_t(), lead.get_mpz_t());
        return Step::Done;
    }
    // target -= q * b
    static Step subtract_product(Sum& target, const Factor& q, const Factor& b) {
        ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(target) + bits_of(q) + bits_of(b)));
        mpz_submul(target.get_mpz_t(), q.get_mpz_t(), b.get_mpz_t());
        return Step::Done;
    }
    static mpz_class exact(const Factor& v) { return v; }
};

struct MachineIntegers {
    using Sum = __int128;
    using Factor = std::int64_t;

    template <typename Value>
    static bool load(const mpz_class& n, Value& out) {
        if (!mpz_fits_slong_p(n.get_mpz_t())) return false;
        out = n.get_si();
        return true;
    }
    static bool is_zero(Sum v) { return v == 0; }
    static Step divide(Sum c, Factor lead, Factor& q) {
        constexpr Factor kMax = std::numeric_limits<Factor>::max();
        if (lead == 1 || lead == -1) {  // c / -1 is the one quotient that can leave 128 bits
            if (c < -kMax || c > kMax) return Step::Overflow;
            q = static_cast<Factor>(c) * lead;
            return Step::Done;
        }
        if (c % lead != 0) return Step::Inexact;
        const Sum quotient = c / lead;
        if (quotient < -kMax - 1 || quotient > kMax) return Step::Overflow;  // the exact integers take over
        q = static_cast<Factor>(quotient);
        return Step::Done;
    }
    // Both factors fit 64 bits, so their product fits 127.
    static Step subtract_product(Sum& target, Factor q, Factor b) {
        return __builtin_sub_overflow(target, static_cast<Sum>(q) * b, &target) ? Step::Overflow : Step::Done;
    }
    static mpz_class exact(Factor v) { return mpz_class(static_cast<long>(v)); }
};

// The numerators of p as coefficients; false when one does not fit.
template <typename Coefficients, typename Value>
bool load_all(const SparsePolynomial& p, std::vector<Value>& out) {
    out.resize(p.term_count());
    for (std::size_t i = 0; i < p.term_count(); ++i)
        if (!Coefficients::load(p.numerator(i), out[i])) return false;
    return true;
}

// What a division leaves: its quotient terms in descending lex order.
struct QuotientTerms {
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> coefficients;
};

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
template <bool Packed, typename Coefficients>
class HeapDivision {
public:
    using Sum = typename Coefficients::Sum;
    using Factor = typename Coefficients::Factor;

    HeapDivision(const SparsePolynomial& a, const SparsePolynomial& b, const MonomialCode& code,
                 const std::vector<std::uint64_t>& quotient_bound)
        : a_(a), b_(b), code_(code), width_(code.width()) {
        a_rows_ = encoded(a);
        b_rows_ = encoded(b);
        bound_.resize(width_);
        code_.encode(quotient_bound, bound_.data());
    }

    // The quotient of the numerators of a by those of b.
    Step run() {
        if (!load_all<Coefficients>(a_, a_values_) || !load_all<Coefficients>(b_, b_values_)) return Step::Overflow;
        std::vector<std::uint64_t> m(width_), q(width_), unused(width_);
        Sum sum;
        std::size_t next_a = 0;
        while (next_a < a_.term_count() || !heap_.empty()) {
            // The greatest monomial still to come, and its coefficient in
            // the running remainder.
            const int side = next_a == a_.term_count() ? -1
                             : heap_.empty()
                                 ? 1
                                 : compare_rows<Packed>(a_row(next_a), product_row(heap_.front()), width_);
            std::copy_n(side >= 0 ? a_row(next_a) : product_row(heap_.front()), width_, m.begin());
            sum = 0;
            if (side >= 0) sum = a_values_[next_a++];
            while (!heap_.empty() && compare_rows<Packed>(product_row(heap_.front()), m.data(), width_) == 0) {
                poll_stop_request();
                const std::size_t j = pop();
                if (Step step = Coefficients::subtract_product(sum, quotient_[j], b_values_[cursor_[j]]);
                    step != Step::Done)
                    return step;
                advance(j);
            }
            if (Coefficients::is_zero(sum)) continue;
            if (!code_.template divides<Packed>(b_rows_.data(), m.data(), q.data())) return Step::Inexact;
            if (!code_.template divides<Packed>(q.data(), bound_.data(), unused.data())) return Step::Inexact;
            const std::size_t j = quotient_.size();
            if (Step step = Coefficients::divide(sum, b_values_[0], quotient_.emplace_back()); step != Step::Done)
                return step;
            quotient_rows_.insert(quotient_rows_.end(), q.begin(), q.end());
            cursor_.push_back(0);
            products_.resize(products_.size() + width_);
            advance(j);
        }
        return Step::Done;
    }

    QuotientTerms quotient() && {
        const std::size_t n = a_.variable_count();
        QuotientTerms out{std::vector<std::uint64_t>(quotient_.size() * n), {}};
        out.coefficients.reserve(quotient_.size());
        for (std::size_t j = 0; j < quotient_.size(); ++j) {
            code_.decode(quotient_rows_.data() + j * width_, out.exponents.data() + j * n);
            out.coefficients.push_back(Coefficients::exact(quotient_[j]));
        }
        return out;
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
    std::vector<Sum> a_values_;
    std::vector<Factor> b_values_;
    std::vector<Factor> quotient_;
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

// The box that the division would take: 0 when it passes `limit`.
std::size_t box_size(const std::vector<std::uint64_t>& degrees, std::size_t limit) {
    std::size_t size = 1;
    for (std::uint64_t d : degrees) {
        if (d >= limit || size > limit / (static_cast<std::size_t>(d) + 1)) return 0;
        size *= static_cast<std::size_t>(d) + 1;
    }
    return size;
}

template <typename Coefficients>
class DenseDivision {
public:
    using Sum = typename Coefficients::Sum;
    using Factor = typename Coefficients::Factor;

    DenseDivision(const SparsePolynomial& a, const SparsePolynomial& b, const std::vector<std::uint64_t>& degrees,
                  const std::vector<std::uint64_t>& quotient_bound)
        : a_(a), b_(b), bound_(quotient_bound), strides_(degrees.size()) {
        std::size_t stride = 1;
        for (std::size_t v = degrees.size(); v-- > 0;) {
            strides_[v] = stride;
            stride *= static_cast<std::size_t>(degrees[v]) + 1;
        }
        box_ = stride;
    }

    Step run() {
        if (!load_all<Coefficients>(b_, b_values_)) return Step::Overflow;
        remainder_.resize(box_);
        for (std::size_t k = 0; k < a_.term_count(); ++k)
            if (!Coefficients::load(a_.numerator(k), remainder_[index(a_.exponents(k))])) return Step::Overflow;
        b_indices_.reserve(b_.term_count());
        for (std::size_t i = 0; i < b_.term_count(); ++i) b_indices_.push_back(index(b_.exponents(i)));

        const std::size_t n = strides_.size();
        const std::size_t lowest = b_indices_.front();  // no quotient term below: b's leading monomial divides none
        ExponentView b0 = b_.exponents(0);
        std::vector<std::uint64_t> m(n);
        for (std::size_t at = box_; at-- > lowest;) {
            poll_stop_request();
            Sum& c = remainder_[at];
            if (Coefficients::is_zero(c)) continue;
            decode(at, m);
            for (std::size_t v = 0; v < n; ++v) {
                if (b0[v] > m[v] || m[v] - b0[v] > bound_[v]) return Step::Inexact;
                m[v] -= b0[v];
            }
            Factor& q = quotient_.emplace_back();
            if (Step step = Coefficients::divide(c, b_values_[0], q); step != Step::Done) return step;
            exponents_.insert(exponents_.end(), m.begin(), m.end());
            const std::size_t shift = at - lowest;
            poll_stop_request(b_.term_count());
            for (std::size_t i = 1; i < b_.term_count(); ++i)
                if (Step step = Coefficients::subtract_product(remainder_[shift + b_indices_[i]], q, b_values_[i]);
                    step != Step::Done)
                    return step;
            c = 0;
        }
        for (std::size_t at = 0; at < lowest; ++at)
            if (!Coefficients::is_zero(remainder_[at])) return Step::Inexact;
        return Step::Done;
    }

    QuotientTerms quotient() && {
        QuotientTerms out{std::move(exponents_), {}};
        out.coefficients.reserve(quotient_.size());
        for (const Factor& q : quotient_) out.coefficients.push_back(Coefficients::exact(q));
        return out;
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
    const std::vector<std::uint64_t>& bound_;
    std::vector<std::size_t> strides_;
    std::size_t box_ = 0;
    std::vector<Sum> remainder_;
    std::vector<Factor> b_values_;
    std::vector<std::size_t> b_indices_;
    std::vector<Factor> quotient_;
    std::vector<std::uint64_t> exponents_;
};

// The largest box the dense division takes on, and how many times the
// operands' terms it may hold: the array pays for its whole box, the heap
// for a logarithm per product, and the array wins while the box is a few
// dozen times the operands.
constexpr std::size_t kMaxDenseBox = std::size_t{1} << 20;
constexpr std::size_t kDenseBoxPerTerm = 64;

// The division by one method, on machine integers first.
template <typename Division, typename SmallDivision, typename... Arguments>
std::optional<QuotientTerms> divided(const Arguments&... arguments) {
    {
        SmallDivision division(arguments...);
        switch (division.run()) {
            case Step::Done: return std::move(division).quotient();
            case Step::Inexact: return std::nullopt;
            case Step::Overflow: break;
        }
    }
    Division division(arguments...);
    if (division.run() != Step::Done) return std::nullopt;
    return std::move(division).quotient();
}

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
    std::vector<std::uint64_t> degrees(n), bound(n);
    for (std::size_t v = 0; v < n; ++v) {
        degrees[v] = degree_in(a, v);
        const std::uint64_t db = degree_in(b, v);
        if (db > degrees[v]) return std::nullopt;
        bound[v] = degrees[v] - db;
    }
    std::optional<QuotientTerms> q;
    const std::size_t box_limit = std::min(kMaxDenseBox, kDenseBoxPerTerm * (a.term_count() + b.term_count()));
    if (const std::size_t box = box_size(degrees, box_limit); box != 0) {
        ensure_room_for_bits(static_cast<double>(box) * 8 * sizeof(mpz_class));
        q = divided<DenseDivision<ExactIntegers>, DenseDivision<MachineIntegers>>(a, b, degrees, bound);
    } else if (const MonomialCode code(degrees); code.packed()) {
        q = divided<HeapDivision<true, ExactIntegers>, HeapDivision<true, MachineIntegers>>(a, b, code, bound);
    } else {
        q = divided<HeapDivision<false, ExactIntegers>, HeapDivision<false, MachineIntegers>>(a, b, code, bound);
    }
    if (!q) return std::nullopt;
    return SparsePolynomial::from_sorted_integer_terms(n, std::move(q->exponents), std::move(q->coefficients),
                                                       mpq_class(ca / cb));
}

}  // namespace zentrope
