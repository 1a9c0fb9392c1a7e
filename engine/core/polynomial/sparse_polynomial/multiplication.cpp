#include "core/polynomial/sparse_polynomial/multiplication.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {

namespace {

// The integer sums of a product's terms, keyed by their exponents in an
// open-addressing table: rows of exponents and their sums side by side, so
// that a product of small polynomials allocates a few vectors, not a node
// per monomial.
class ProductTable {
public:
    ProductTable(std::size_t variable_count, std::size_t max_terms, std::size_t expected_terms)
        : n_(variable_count), max_terms_(max_terms) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected_terms) capacity *= 2;
        ensure_room_for_entries(capacity / 2);
        buckets_.assign(capacity, Bucket{});
        rows_.reserve(expected_terms * n_);
        sums_.reserve(expected_terms);
    }

    // The running sum of the monomial `row`, a new zero sum when it is
    // first seen; null when a new monomial would pass the limit.
    mpz_class* slot(const std::uint64_t* row) {
        const std::uint64_t hash = row_hash(row);
        std::size_t mask = buckets_.size() - 1;
        for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
            const Bucket& bucket = buckets_[b];
            if (bucket.entry == kEmpty) break;
            if (bucket.hash == hash && same_row(row, rows_.data() + bucket.entry * n_)) return &sums_[bucket.entry];
        }
        if (sums_.size() == max_terms_) return nullptr;
        if (2 * (sums_.size() + 1) > buckets_.size()) grow();
        mask = buckets_.size() - 1;
        std::size_t b = hash & mask;
        while (buckets_[b].entry != kEmpty) b = (b + 1) & mask;
        buckets_[b] = Bucket{hash, sums_.size()};
        rows_.insert(rows_.end(), row, row + n_);
        return &sums_.emplace_back();
    }

    // The polynomial content * (the sums as they stand): sorted into
    // descending lex order once, zero sums dropped.  (A product of
    // primitive polynomials is primitive, so making it primitive ends after
    // a gcd or two.)
    SparsePolynomial finish(const mpq_class& content) && {
        std::vector<std::size_t> order;
        order.reserve(sums_.size());
        for (std::size_t i = 0; i < sums_.size(); ++i)
            if (sgn(sums_[i]) != 0) order.push_back(i);
        auto row = [&](std::size_t i) { return rows_.begin() + static_cast<std::ptrdiff_t>(i * n_); };
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::lexicographical_compare(row(b), row(b) + n_, row(a), row(a) + n_);
        });
        std::vector<std::uint64_t> exponents;
        std::vector<mpz_class> numerators;
        exponents.reserve(order.size() * n_);
        numerators.reserve(order.size());
        for (std::size_t i : order) {
            exponents.insert(exponents.end(), row(i), row(i) + n_);
            numerators.push_back(std::move(sums_[i]));
        }
        return SparsePolynomial::from_sorted_integer_terms(n_, std::move(exponents), std::move(numerators), content);
    }

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

    // A plain loop: rows are a few words, too short for a call to memcmp.
    bool same_row(const std::uint64_t* a, const std::uint64_t* b) const {
        for (std::size_t v = 0; v < n_; ++v)
            if (a[v] != b[v]) return false;
        return true;
    }

    std::uint64_t row_hash(const std::uint64_t* row) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (std::size_t v = 0; v < n_; ++v) {
            h = (h ^ row[v]) * 0xff51afd7ed558ccdULL;
            h ^= h >> 32;
        }
        return h;
    }

    // Rows are dense, one word per variable: a product of sums in many
    // variables takes memory that is checked like a big number's.
    void ensure_room_for_entries(std::size_t entries) const {
        ensure_room_for_bits(64.0 * static_cast<double>(entries) * static_cast<double>(n_ + 6));
    }

    void grow() {
        ensure_room_for_entries(buckets_.size());
        std::vector<Bucket> wider(buckets_.size() * 2, Bucket{});
        const std::size_t mask = wider.size() - 1;
        for (const Bucket& bucket : buckets_) {
            if (bucket.entry == kEmpty) continue;
            std::size_t b = bucket.hash & mask;
            while (wider[b].entry != kEmpty) b = (b + 1) & mask;
            wider[b] = bucket;
        }
        buckets_ = std::move(wider);
    }

    std::size_t n_;
    std::size_t max_terms_;
    // The hash beside the entry, so that a probe reads the entry's row only
    // when the hashes agree.
    struct Bucket {
        std::uint64_t hash = 0;
        std::size_t entry = kEmpty;
    };
    std::vector<Bucket> buckets_;
    std::vector<std::uint64_t> rows_;
    std::vector<mpz_class> sums_;
};

// out = a + b entry by entry; false when an entry would pass 2^64 - 1.
bool add_rows(ExponentView a, ExponentView b, std::uint64_t* out) {
    for (std::size_t v = 0; v < a.size(); ++v)
        if (__builtin_add_overflow(a[v], b[v], &out[v])) return false;
    return true;
}

// out = a + k * b entry by entry; false on overflow.
bool add_multiple_of_row(const std::uint64_t* a, std::uint64_t k, ExponentView b, std::uint64_t* out) {
    for (std::size_t v = 0; v < b.size(); ++v) {
        std::uint64_t scaled;
        if (__builtin_mul_overflow(k, b[v], &scaled) || __builtin_add_overflow(a[v], scaled, &out[v])) return false;
    }
    return true;
}

mpq_class content_product(const mpq_class& a, const mpq_class& b) {
    ensure_room_for(a, b);
    return a * b;
}

mpq_class content_power(const mpq_class& c, std::uint64_t n) {
    mpq_class out;
    out.get_num() = big::power(c.get_num(), n);
    out.get_den() = big::power(c.get_den(), n);
    return out;  // a power of a reduced fraction is reduced
}

// The number of ways to take n factors from m terms, C(n + m - 1, n), or
// `cap` + 1 when it passes `cap`.
std::size_t multinomial_term_count(std::uint64_t n, std::size_t m, std::size_t cap) {
    unsigned __int128 count = 1;
    for (std::uint64_t k = 1; k <= n; ++k) {
        count = count * (m - 1 + k) / k;  // exact: a binomial coefficient at every step
        if (count > cap) return cap + 1;
    }
    return static_cast<std::size_t>(count);
}

// p^n by multiplying p in n - 1 times: the work stays proportional to the
// terms kept when many choices of terms give the same monomial.
ProductResult repeated_product(const SparsePolynomial& p, std::uint64_t n, std::size_t max_terms) {
    SparsePolynomial accumulated = p;
    for (std::uint64_t k = 1; k < n; ++k) {
        ProductResult next = multiply(accumulated, p, max_terms);
        if (!std::holds_alternative<SparsePolynomial>(next)) return next;
        accumulated = std::get<SparsePolynomial>(std::move(next));
    }
    return accumulated;
}

// The multinomial expansion of p^n over p's numerators: for each way to
// take k_0 + … + k_{m-1} = n factors from the m terms, the product
// n! / (k_0! ⋯ k_{m-1}!) · c_0^k_0 ⋯ c_{m-1}^k_{m-1} at exponents
// k_0·e_0 + … + k_{m-1}·e_{m-1}.  The choices are walked depth first with
// an explicit stack, one level per term but the last (which takes what is
// left); each level keeps its running binomial, power and exponents, so a
// product costs a few multiplications of small numbers.
class MultinomialWalk {
public:
    MultinomialWalk(const SparsePolynomial& p, ProductTable& table)
        : p_(p), table_(table), n_(p.variable_count()),
          scratch_(p.variable_count()) {}

    std::optional<ProductFailure> run(std::uint64_t n) {
        const std::size_t m = p_.term_count();
        if (m == 1) {
            if (!add_multiple_of_row(std::vector<std::uint64_t>(n_, 0).data(), n, p_.exponents(0), scratch_.data()))
                return ProductFailure::ExponentOverflow;
            power_into(value_, p_.numerator(0), n);
            return add_to_table(scratch_.data());
        }
        // Levels live as long as the walk, so that their numbers keep their
        // memory from one choice to the next.
        levels_.resize(m - 1);
        rows_.assign((m - 1) * n_, 0);
        enter(0, n);
        mpz_set_ui(levels_[0].before.get_mpz_t(), 1);
        while (depth_ > 0) {
            poll_stop_request();
            const std::size_t i = depth_ - 1;
            if (levels_[i].k > levels_[i].remaining) {
                --depth_;
                continue;
            }
            if (std::optional<ProductFailure> failure = take_choice(i)) return failure;
            if (std::optional<ProductFailure> failure = advance(i)) return failure;
        }
        return std::nullopt;
    }

private:
    struct Level {
        std::uint64_t remaining = 0;  // factors left for this term and the ones after it
        std::uint64_t k = 0;          // factors taken from this term
        mpz_class before;             // the product of the levels above
        mpz_class binomial;           // C(remaining, k)
        mpz_class power;              // c_i^k
    };

    // Level i starts over with `remaining` factors to share out; its row
    // and `before` are set by the caller.
    void enter(std::size_t i, std::uint64_t remaining) {
        Level& level = levels_[i];
        level.remaining = remaining;
        level.k = 0;
        mpz_set_ui(level.binomial.get_mpz_t(), 1);
        mpz_set_ui(level.power.get_mpz_t(), 1);
        depth_ = i + 1;
    }
    std::uint64_t* row(std::size_t i) { return rows_.data() + i * n_; }

    // The product of the current choice at level i, the choices below it
    // entered as a new level or, when nothing or only the last term is
    // left, added to the table.
    std::optional<ProductFailure> take_choice(std::size_t i) {
        Level& level = levels_[i];
        const std::uint64_t left = level.remaining - level.k;
        const std::size_t last = p_.term_count() - 1;
        if (left > 0 && i + 1 < last) {
            Level& next = levels_[i + 1];
            multiply_into(next.before, level.before, level.binomial);
            multiply_into(next.before, next.before, level.power);
            std::copy(row(i), row(i) + n_, row(i + 1));
            enter(i + 1, left);
            return std::nullopt;
        }
        multiply_into(value_, level.before, level.binomial);
        multiply_into(value_, value_, level.power);
        if (left == 0) return add_to_table(row(i));
        if (!add_multiple_of_row(row(i), left, p_.exponents(last), scratch_.data()))
            return ProductFailure::ExponentOverflow;
        if (p_.numerator(last) != 1) {
            power_into(tail_, p_.numerator(last), left);
            multiply_into(value_, value_, tail_);
        }
        return add_to_table(scratch_.data());
    }

    // Level i takes one more factor from its term.
    std::optional<ProductFailure> advance(std::size_t i) {
        Level& level = levels_[i];
        if (level.k == level.remaining) {
            ++level.k;  // exhausted
            return std::nullopt;
        }
        ensure_room_for(level.binomial, level.binomial);
        mpz_mul_ui(level.binomial.get_mpz_t(), level.binomial.get_mpz_t(), level.remaining - level.k);
        mpz_divexact_ui(level.binomial.get_mpz_t(), level.binomial.get_mpz_t(), level.k + 1);
        ++level.k;
        multiply_into(level.power, level.power, p_.numerator(i));
        if (!add_rows(ExponentView(row(i), n_), p_.exponents(i), row(i))) return ProductFailure::ExponentOverflow;
        return std::nullopt;
    }

    std::optional<ProductFailure> add_to_table(const std::uint64_t* exponents) {
        mpz_class* sum = table_.slot(exponents);
        if (!sum) return ProductFailure::TooManyTerms;
        ensure_room_for(*sum, value_);
        mpz_add(sum->get_mpz_t(), sum->get_mpz_t(), value_.get_mpz_t());
        return std::nullopt;
    }

    static void multiply_into(mpz_class& out, const mpz_class& a, const mpz_class& b) {
        ensure_room_for(a, b);
        mpz_mul(out.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    }

    static void power_into(mpz_class& out, const mpz_class& base, std::uint64_t k) {
        out = big::power(base, k);
    }

    const SparsePolynomial& p_;
    ProductTable& table_;
    std::size_t n_;
    std::vector<Level> levels_;  // one per term but the last; the first depth_ are in use
    std::size_t depth_ = 0;
    std::vector<std::uint64_t> rows_;  // level i's exponents, k_i·e_i included
    std::vector<std::uint64_t> scratch_;
    mpz_class value_, tail_;
};

// Past this many choices of terms the multinomial walk is not tried: the
// distinct monomials may be far fewer (1 + x + … + x^999 squared has 1999
// monomials from half a million choices), and repeated products only ever
// work on monomials that exist.
constexpr std::size_t kMultinomialChoices = std::size_t{1} << 20;

}  // namespace

ProductResult multiply(const SparsePolynomial& a, const SparsePolynomial& b, std::size_t max_terms) {
    const std::size_t n = a.variable_count();
    if (a.is_zero() || b.is_zero()) return SparsePolynomial(n);
    const std::size_t pairs = a.term_count() > max_terms / b.term_count() ? max_terms : a.term_count() * b.term_count();
    ProductTable table(n, max_terms, std::min(pairs, 8 * (a.term_count() + b.term_count())));
    std::vector<std::uint64_t> row(n);
    for (std::size_t i = 0; i < a.term_count(); ++i) {
        poll_stop_request(1 + b.term_count() / 8);
        for (std::size_t j = 0; j < b.term_count(); ++j) {
            if (!add_rows(a.exponents(i), b.exponents(j), row.data())) return ProductFailure::ExponentOverflow;
            mpz_class* sum = table.slot(row.data());
            if (!sum) return ProductFailure::TooManyTerms;
            ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(*sum) + bits_of(a.numerator(i)) + bits_of(b.numerator(j))));
            mpz_addmul(sum->get_mpz_t(), a.numerator(i).get_mpz_t(), b.numerator(j).get_mpz_t());
        }
    }
    return std::move(table).finish(content_product(a.content(), b.content()));
}

ProductResult power(const SparsePolynomial& p, std::uint64_t n, std::size_t max_terms) {
    const std::size_t variables = p.variable_count();
    if (n == 0) {
        if (max_terms == 0) return ProductFailure::TooManyTerms;
        ProductTable table(variables, max_terms, 1);
        *table.slot(std::vector<std::uint64_t>(variables, 0).data()) = 1;
        return std::move(table).finish(1);
    }
    if (p.is_zero()) return p;
    if (p.term_count() > max_terms) return ProductFailure::TooManyTerms;
    if (n == 1) return p;
    const std::size_t choices = multinomial_term_count(n, p.term_count(), std::min(max_terms, kMultinomialChoices));
    if (choices > std::min(max_terms, kMultinomialChoices)) return repeated_product(p, n, max_terms);
    ProductTable table(variables, max_terms, choices);
    if (std::optional<ProductFailure> failure = MultinomialWalk(p, table).run(n)) return *failure;
    return std::move(table).finish(content_power(p.content(), n));
}

}  // namespace zentrope
