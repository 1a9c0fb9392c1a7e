#include "algebra/monomial_product.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/ordering.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/multiplication.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/canonical_join.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"
#include "simplify/canonical.hpp"

namespace zentrope {
namespace {

// A term as read: its coefficient and (symbol index, exponent) pairs sorted
// by index, no zero exponents.  Exponents may be negative.
struct ReadTerm {
    mpq_class coefficient;
    std::vector<std::pair<std::uint32_t, std::int64_t>> exponents;
};

class MonomialReader {
public:
    // The terms of a sum, or the one term of anything else; nothing when a
    // term is not a monomial.
    std::optional<std::vector<ReadTerm>> terms(const Expression& e) {
        std::vector<ReadTerm> out;
        if (!e.is_add()) {
            auto m = monomial(e);
            if (!m) return std::nullopt;
            out.push_back(std::move(*m));
            return out;
        }
        out.reserve(e.operands().size());
        for (const Expression& term : e.operands()) {
            poll_stop_request();
            auto m = monomial(term);
            if (!m) return std::nullopt;
            out.push_back(std::move(*m));
        }
        return out;
    }

    const std::vector<Symbol>& symbols() const { return symbols_; }

private:
    std::optional<ReadTerm> monomial(const Expression& term) {
        ReadTerm m{1, {}};
        if (!term.is_mul()) {
            if (!absorb(term, m)) return std::nullopt;
        } else {
            for (const Expression& factor : spliced_operands(term))
                if (!absorb(factor, m)) return std::nullopt;
        }
        std::sort(m.exponents.begin(), m.exponents.end());
        return merged(std::move(m));
    }

    bool absorb(const Expression& factor, ReadTerm& m) {
        if (factor.is_number()) {
            std::optional<mpq_class> value = exact_value(factor.as_number());
            if (!value) return false;  // floats fold in their own order
            m.coefficient *= *value;
            return true;
        }
        const bool power = factor.is_pow() && factor.base().is_symbol() && factor.exponent().is_number() &&
                           factor.exponent().as_number().is_integer();
        if (!factor.is_symbol() && !power) return false;
        const Symbol& s = power ? factor.base().as_symbol() : factor.as_symbol();
        if (!s.is_scalar()) return false;
        m.exponents.emplace_back(index_of(s), power ? factor.exponent().as_number().as_integer() : 1);
        return true;
    }

    // Equal symbols of an unsimplified product combined.
    static std::optional<ReadTerm> merged(ReadTerm m) {
        std::vector<std::pair<std::uint32_t, std::int64_t>> out;
        for (const auto& [index, k] : m.exponents) {
            if (!out.empty() && out.back().first == index) {
                if (__builtin_add_overflow(out.back().second, k, &out.back().second)) return std::nullopt;
            } else {
                out.emplace_back(index, k);
            }
        }
        std::erase_if(out, [](const auto& p) { return p.second == 0; });
        m.exponents = std::move(out);
        return m;
    }

    std::uint32_t index_of(const Symbol& s) {
        auto found = std::find(symbols_.begin(), symbols_.end(), s);
        if (found != symbols_.end()) return static_cast<std::uint32_t>(found - symbols_.begin());
        symbols_.push_back(s);
        return static_cast<std::uint32_t>(symbols_.size() - 1);
    }

    std::vector<Symbol> symbols_;
};

// Polynomials keep one exponent per variable in every term.  A product
// whose table could hold more exponents than this (2^18 terms in 64
// variables) is distributed term by term instead: 2^18 terms of a product
// of sparse sums in 1000 symbols would take 2 GB as polynomial terms.
constexpr double kMaxTableExponents = double(std::uint64_t{1} << 24);

bool fits_as_polynomials(std::size_t variables, double terms) {
    return static_cast<double>(variables) * terms <= kMaxTableExponents;
}

// A sum of monomials as a polynomial over every symbol read, each variable
// raised by x^shift so that no exponent is negative (a Laurent polynomial
// made an ordinary one), with the range of its exponents.
struct ShiftedPolynomial {
    SparsePolynomial polynomial;
    std::vector<std::uint64_t> shift;  // -(the least exponent), or 0
    std::vector<std::int64_t> lowest, highest;
};

ShiftedPolynomial shifted_polynomial(const std::vector<ReadTerm>& terms, std::size_t variables) {
    std::vector<std::int64_t> lowest(variables, 0), highest(variables, 0);
    for (const ReadTerm& term : terms)
        for (const auto& [index, k] : term.exponents) {
            lowest[index] = std::min(lowest[index], k);
            highest[index] = std::max(highest[index], k);
        }
    std::vector<std::uint64_t> shift(variables);
    for (std::size_t v = 0; v < variables; ++v) shift[v] = std::uint64_t{0} - static_cast<std::uint64_t>(lowest[v]);
    TermCollector collector(variables);
    std::vector<std::uint64_t> row(variables);
    for (const ReadTerm& term : terms) {
        poll_stop_request();
        std::copy(shift.begin(), shift.end(), row.begin());
        for (const auto& [index, k] : term.exponents) row[index] += static_cast<std::uint64_t>(k);  // e - least ≥ 0
        collector.add(row, term.coefficient);
    }
    return {std::move(collector).finish(), std::move(shift), std::move(lowest), std::move(highest)};
}

// Whether a·b (n = 1) or a^n keeps every exponent within 64 signed bits: the
// extreme exponents of a result are sums of the operands' extremes.
bool exponents_fit(std::span<const std::int64_t> low_a, std::span<const std::int64_t> high_a,
                   std::span<const std::int64_t> low_b, std::span<const std::int64_t> high_b, __int128 n = 1) {
    constexpr __int128 top = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 bottom = std::numeric_limits<std::int64_t>::min();
    for (std::size_t v = 0; v < low_a.size(); ++v) {
        if (__int128{high_a[v]} * n + high_b[v] > top || __int128{low_a[v]} * n + low_b[v] < bottom) return false;
    }
    return true;
}

// The coefficient of a term when it is an integer within 64 signed bits,
// read without making the rational that most terms do not need.
std::optional<std::int64_t> small_integer_coefficient(const SparsePolynomial& p, std::size_t term) {
    if (p.content() != 1 || !mpz_fits_slong_p(p.numerator(term).get_mpz_t())) return std::nullopt;
    return mpz_get_si(p.numerator(term).get_mpz_t());
}

// Builds the canonical sum of a polynomial over `symbols`, each term
// exactly as simplify_multiplication builds it from its coefficient and
// powers: the coefficient (left out when it is 1) and the powers in
// canonical order, the power itself when it stands alone.  Every power is
// built once and shared by the terms that hold it.  The terms are put in
// the order the sum sorts them into (`precedes`), which is what lets the
// sum be built without its step.
class TermWriter {
public:
    TermWriter(const SparsePolynomial& p, const std::vector<Symbol>& symbols, std::vector<std::uint64_t> shift)
        : p_(p), symbols_(symbols), shift_(std::move(shift)) {
        collect_powers();
    }

    // The canonical sum of the terms.  Two or more terms besides the number
    // make a sum that is a fixed point as written: they come out in the
    // order the sum sorts them into, no two are like terms (each holds
    // other powers), none is undefined or half of a sin² + cos² pair, the
    // number (first, when there is one) is in its one form, and each term
    // takes the form grouping gives it.  So the sum is built as it is.  A
    // single term beside the number takes its own flat form, which the
    // sum's step settles.
    Expression sum() {
        std::vector<Term> terms;
        terms.reserve(p_.term_count());
        ranks_.reserve(p_.term_count() * p_.variable_count());
        for (std::size_t term = 0; term < p_.term_count(); ++term) {
            poll_stop_request();
            terms.push_back(read_term(term));
        }
        const std::vector<std::uint32_t> order = sorted_order(terms);
        const std::size_t numbers = !terms.empty() && terms[order.front()].count == 0 ? 1 : 0;
        const bool as_written = terms.size() - numbers >= 2 && detail::canonical_marks_enabled();
        ExprList out;
        out.reserve(terms.size());
        for (std::uint32_t i : order) {
            poll_stop_request();
            out.push_back(as_written ? grouped_term_node(terms[i]) : term_node(terms[i]));
        }
        if (as_written) return canonical_list(ExprKind::Add, std::move(out));
        return simplify_addition(out);
    }

private:
    // A term as its coefficient (absent for 1) and the ranks of its powers
    // in canonical order, ascending, at [first, first + count) of ranks_.
    struct Term {
        std::optional<Expression> coefficient;
        double coefficient_order = 0;  // the coefficient's sort value
        std::uint32_t first = 0, count = 0;
    };

    Term read_term(std::size_t term) {
        Term t;
        t.first = static_cast<std::uint32_t>(ranks_.size());
        ExponentView row = p_.exponents(term);
        for (std::size_t v = 0; v < row.size(); ++v)
            if (std::int64_t k = exponent(row, v); k != 0) ranks_.push_back(rank_of(v, k));
        t.count = static_cast<std::uint32_t>(ranks_.size() - t.first);
        std::sort(ranks_.begin() + t.first, ranks_.end());
        std::optional<std::int64_t> small = small_integer_coefficient(p_, term);
        std::optional<mpq_class> exact;
        if (!small) {
            exact = p_.coefficient(term);
            if (*exact == 1) small = 1;
        }
        if (small && *small == 1 && t.count > 0) return t;
        t.coefficient = small ? Expression::integer(*small) : Expression::number(exact_number(std::move(*exact)));
        t.coefficient_order = sort_value(t.coefficient->as_number());
        return t;
    }

    std::span<const std::uint32_t> ranks(const Term& t) const { return {ranks_.data() + t.first, t.count}; }

    // canonical_order on the nodes these terms take in a sum of several,
    // read off the ranks: the number first; a lone power before every
    // product; products operand by operand, a coefficient before a power
    // and a power before the nested product of a coefficient's other
    // factors, then the shorter first.
    bool precedes(const Term& a, const Term& b) const {
        const bool a_number = a.count == 0, b_number = b.count == 0;
        if (a_number || b_number) return a_number && !b_number;
        std::span<const std::uint32_t> x = ranks(a), y = ranks(b);
        const bool a_lone = !a.coefficient && x.size() == 1, b_lone = !b.coefficient && y.size() == 1;
        if (a_lone || b_lone) return a_lone && (!b_lone || x[0] < y[0]);
        if (a.coefficient.has_value() != b.coefficient.has_value()) return a.coefficient.has_value();
        if (a.coefficient && a.coefficient_order != b.coefficient_order) return a.coefficient_order < b.coefficient_order;
        if (a.coefficient) {
            // [c, f] against [c', f'] or [c', [f1, f2, …]]: a power before a product.
            const bool a_single = x.size() == 1, b_single = y.size() == 1;
            if (a_single && b_single) return x[0] < y[0];
            if (a_single || b_single) return a_single;
        }
        // Factor by factor, then the shorter list first.
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    }

    // The places of the terms in `precedes` order.  Where every term holds
    // at most four powers, of fewer than 2^16 - 1, the order is that of a
    // key: the kind of term (the number, a lone power, a coefficient times
    // powers, a product of powers), the coefficient's sort value, one power
    // before several, then the ranks packed first to last, each plus one,
    // so that a list that is a prefix of another, padded with zeros, comes
    // first as it does factor by factor.
    std::vector<std::uint32_t> sorted_order(const std::vector<Term>& terms) const {
        std::vector<std::uint32_t> order(terms.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        const bool packable =
            nodes_by_rank_.size() < 0xFFFF &&
            std::all_of(terms.begin(), terms.end(), [](const Term& t) { return t.count <= 4; });
        if (!packable) {
            std::sort(order.begin(), order.end(),
                      [&](std::uint32_t a, std::uint32_t b) { return precedes(terms[a], terms[b]); });
            return order;
        }
        struct Key {
            std::uint32_t kind;
            double coefficient_order;
            std::uint32_t several;
            std::uint64_t packed;
            auto operator<=>(const Key&) const = default;
        };
        std::vector<Key> keys;
        keys.reserve(terms.size());
        for (const Term& t : terms) {
            std::uint64_t packed = 0;
            for (std::uint32_t j = 0; j < 4; ++j)
                packed = (packed << 16) | (j < t.count ? ranks_[t.first + j] + 1 : 0);
            const std::uint32_t kind = t.count == 0                       ? 0
                                       : !t.coefficient && t.count == 1   ? 1
                                       : t.coefficient                    ? 2
                                                                          : 3;
            keys.push_back({kind, kind == 2 ? t.coefficient_order : 0.0, kind == 2 && t.count > 1, packed});
        }
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        return order;
    }

    std::int64_t exponent(ExponentView row, std::size_t v) const {
        return static_cast<std::int64_t>(row[v] - shift_[v]);  // fits: checked before multiplying
    }

    // Every (variable, exponent) that some term holds, its node and its
    // place among the others in canonical order.
    void collect_powers() {
        const std::size_t n = p_.variable_count();
        exponents_.resize(n);
        for (std::size_t term = 0; term < p_.term_count(); ++term) {
            poll_stop_request();
            ExponentView row = p_.exponents(term);
            for (std::size_t v = 0; v < n; ++v)
                if (std::int64_t k = exponent(row, v); k != 0) exponents_[v].push_back(k);
        }
        std::vector<Expression> nodes;
        for (std::size_t v = 0; v < n; ++v) {
            std::vector<std::int64_t>& list = exponents_[v];
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
            first_key_.push_back(nodes.size());
            for (std::int64_t k : list) {
                Expression x = Expression::symbol(symbols_[v]);
                nodes.push_back(k == 1 ? x : simplify_power(x, Expression::integer(k)));
            }
        }
        std::vector<std::size_t> order(nodes.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return canonical_order(nodes[a], nodes[b]) < 0; });
        rank_.resize(order.size());
        nodes_by_rank_.reserve(order.size());
        for (std::size_t r = 0; r < order.size(); ++r) {
            rank_[order[r]] = static_cast<std::uint32_t>(r);
            nodes_by_rank_.push_back(std::move(nodes[order[r]]));
        }
    }

    std::uint32_t rank_of(std::size_t v, std::int64_t k) const {
        const std::vector<std::int64_t>& list = exponents_[v];
        const auto found = std::lower_bound(list.begin(), list.end(), k);
        return rank_[first_key_[v] + static_cast<std::size_t>(found - list.begin())];
    }

    Expression term_node(Term& term) const {
        if (term.count == 0) return std::move(*term.coefficient);
        std::span<const std::uint32_t> factors = ranks(term);
        if (!term.coefficient && factors.size() == 1) return nodes_by_rank_[factors.front()];
        ExprList list;
        list.reserve(factors.size() + 1);
        if (term.coefficient) list.push_back(std::move(*term.coefficient));
        for (std::uint32_t r : factors) list.push_back(nodes_by_rank_[r]);
        return canonical_list(ExprKind::Mul, std::move(list));
    }

    // The node a term takes in a sum of several: a coefficient times two or
    // more powers is nested, [c, [f1, f2, …]], which simplifies to the flat
    // c·f1·f2·… (built when asked for: most sums are never taken apart);
    // any other term is its flat form.
    Expression grouped_term_node(Term& term) const {
        std::span<const std::uint32_t> factors = ranks(term);
        if (!term.coefficient || factors.size() < 2) return term_node(term);
        ExprList others;
        others.reserve(factors.size());
        for (std::uint32_t r : factors) others.push_back(nodes_by_rank_[r]);
        ExprList pair;
        pair.reserve(2);
        pair.push_back(std::move(*term.coefficient));
        pair.push_back(Expression::make_mul(std::move(others)));
        return Expression::make_mul(std::move(pair)).with_flag(Expression::GroupsAsItself);
    }

    const SparsePolynomial& p_;
    const std::vector<Symbol>& symbols_;
    std::vector<std::uint64_t> shift_;
    std::vector<std::vector<std::int64_t>> exponents_;  // per variable, the distinct nonzero ones
    std::vector<std::size_t> first_key_;                // per variable, the index of its first power
    std::vector<std::uint32_t> rank_;                   // of each power
    std::vector<Expression> nodes_by_rank_;
    std::vector<std::uint32_t> ranks_;                  // every term's ranks, one run per term
};

// The canonical sum of the polynomial's terms, x^shift taken back out.
Expression canonical_sum(const SparsePolynomial& p, const std::vector<Symbol>& symbols,
                         std::vector<std::uint64_t> shift) {
    return TermWriter(p, symbols, std::move(shift)).sum();
}

MonomialProductResult written_result(ProductResult product, const std::vector<Symbol>& symbols,
                                     std::vector<std::uint64_t> shift) {
    if (const SparsePolynomial* p = std::get_if<SparsePolynomial>(&product))
        return canonical_sum(*p, symbols, std::move(shift));
    if (std::get<ProductFailure>(product) == ProductFailure::TooManyTerms) return TooManyTerms{};
    return NotMonomialSums{};
}

bool is_monomial_factor(const Expression& f) {
    if (f.is_number()) return !f.as_number().is_float();
    const bool power = f.is_pow() && f.exponent().is_number() && f.exponent().as_number().is_integer();
    const Expression& symbol = power ? f.base() : f;
    return symbol.is_symbol() && symbol.as_symbol().is_scalar();
}

bool is_monomial(const Expression& term) {
    if (!term.is_mul()) return is_monomial_factor(term);
    bool monomial = true;
    for_each_spliced_operand(term.operands(), ExprKind::Mul,
                             [&](const Expression& factor) { monomial = monomial && is_monomial_factor(factor); });
    return monomial;
}

}  // namespace

bool is_expanded_monomial_sum(const Expression& e) {
    if (!e.is_add() || !e.has_flag(Expression::Canonical)) return false;
    for (const Expression& term : e.operands()) {
        poll_stop_request();
        if (!is_monomial(term)) return false;
    }
    return true;
}

MonomialProductResult monomial_sum_product(const Expression& a, const Expression& b, std::size_t max_terms) {
    MonomialReader reader;
    auto left = reader.terms(a);
    if (!left) return NotMonomialSums{};
    auto right = reader.terms(b);
    if (!right) return NotMonomialSums{};
    const std::size_t variables = reader.symbols().size();
    const double pairs = static_cast<double>(left->size()) * static_cast<double>(right->size());
    if (!fits_as_polynomials(variables, std::min(pairs, static_cast<double>(max_terms)))) return NotMonomialSums{};
    ShiftedPolynomial x = shifted_polynomial(*left, variables);
    ShiftedPolynomial y = shifted_polynomial(*right, variables);
    if (!exponents_fit(x.lowest, x.highest, y.lowest, y.highest)) return NotMonomialSums{};
    std::vector<std::uint64_t> shift(variables);
    for (std::size_t v = 0; v < variables; ++v) shift[v] = x.shift[v] + y.shift[v];
    return written_result(multiply(x.polynomial, y.polynomial, max_terms), reader.symbols(), std::move(shift));
}

MonomialProductResult monomial_sum_power(const Expression& base, std::uint64_t n, std::size_t max_terms) {
    MonomialReader reader;
    auto terms = reader.terms(base);
    if (!terms) return NotMonomialSums{};
    const std::size_t variables = reader.symbols().size();
    if (!fits_as_polynomials(variables, static_cast<double>(max_terms))) return NotMonomialSums{};
    ShiftedPolynomial x = shifted_polynomial(*terms, variables);
    const std::vector<std::int64_t> zeros(variables, 0);
    if (!exponents_fit(x.lowest, x.highest, zeros, zeros, n)) return NotMonomialSums{};
    std::vector<std::uint64_t> shift(variables);
    for (std::size_t v = 0; v < variables; ++v) shift[v] = x.shift[v] * n;
    return written_result(power(x.polynomial, n, max_terms), reader.symbols(), std::move(shift));
}

MonomialFactorsResult expanded_monomial_product(const ExprList& factors, std::int64_t max_exponent,
                                                std::size_t max_terms) {
    // Each factor as a sum of monomials and the power it is raised to.
    struct ReadFactor {
        std::vector<ReadTerm> terms;
        std::uint64_t n;
    };
    MonomialReader reader;
    std::vector<ReadFactor> read;
    read.reserve(factors.size());
    bool any_sum = false;
    for (const Expression& factor : factors) {
        const bool power_of_sum = factor.is_pow() && factor.base().is_add();
        const Expression& base = power_of_sum ? factor.base() : factor;
        std::uint64_t n = 1;
        if (power_of_sum) {
            const Expression& k = factor.exponent();
            if (!k.is_number() || !k.as_number().is_integer() || k.as_number().as_integer() < 0 ||
                k.as_number().as_integer() > max_exponent)
                return NotMonomialSums{};
            n = static_cast<std::uint64_t>(k.as_number().as_integer());
        }
        any_sum = any_sum || base.is_add();
        auto terms = reader.terms(base);
        if (!terms) return NotMonomialSums{};
        read.push_back({std::move(*terms), n});
    }
    if (!any_sum) return NotMonomialSums{};
    const std::size_t variables = reader.symbols().size();
    if (!fits_as_polynomials(variables, static_cast<double>(max_terms))) return NotMonomialSums{};
    // Every exponent of every partial product lies between the sums of the
    // factors' least (≤ 0) and greatest (≥ 0) exponents times their powers.
    std::vector<__int128> lowest(variables, 0), highest(variables, 0);
    std::vector<std::uint64_t> shift(variables, 0);
    std::optional<SparsePolynomial> product;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const ReadFactor& factor = read[i];
        ShiftedPolynomial x = shifted_polynomial(factor.terms, variables);
        for (std::size_t v = 0; v < variables; ++v) {
            lowest[v] += __int128{x.lowest[v]} * factor.n;
            highest[v] += __int128{x.highest[v]} * factor.n;
            if (lowest[v] < std::numeric_limits<std::int64_t>::min() ||
                highest[v] > std::numeric_limits<std::int64_t>::max())
                return NotMonomialSums{};
            shift[v] += x.shift[v] * factor.n;
        }
        ProductResult powered = power(x.polynomial, factor.n, max_terms);
        if (!std::holds_alternative<SparsePolynomial>(powered)) return NotMonomialSums{};
        if (!product) {
            product = std::get<SparsePolynomial>(std::move(powered));
            continue;
        }
        ProductResult next = multiply(*product, std::get<SparsePolynomial>(powered), max_terms);
        if (std::holds_alternative<SparsePolynomial>(next)) {
            product = std::get<SparsePolynomial>(std::move(next));
            continue;
        }
        if (std::get<ProductFailure>(next) != ProductFailure::TooManyTerms) return NotMonomialSums{};
        std::vector<std::uint64_t> factor_shift(variables);
        for (std::size_t v = 0; v < variables; ++v) factor_shift[v] = x.shift[v] * factor.n;
        Expression factor_sum = canonical_sum(std::get<SparsePolynomial>(powered), reader.symbols(), factor_shift);
        for (std::size_t v = 0; v < variables; ++v) shift[v] -= factor_shift[v];
        return RefusedProduct{i, canonical_sum(*product, reader.symbols(), std::move(shift)), std::move(factor_sum)};
    }
    return canonical_sum(*product, reader.symbols(), std::move(shift));
}

}  // namespace zentrope
