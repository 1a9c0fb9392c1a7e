#include "algebra/monomial_product.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"

namespace zentrope {
namespace {

// (symbol index, exponent) sorted by index, no zero exponents.
using Exponents = std::vector<std::pair<std::uint32_t, std::int64_t>>;

struct ExponentsHash {
    std::size_t operator()(const Exponents& e) const noexcept {
        std::size_t h = e.size();
        for (const auto& [index, k] : e) {
            h ^= std::hash<std::uint64_t>{}((std::uint64_t{index} << 40) ^ static_cast<std::uint64_t>(k)) + 0x9e3779b97f4a7c15ULL +
                 (h << 6) + (h >> 2);
        }
        return h;
    }
};

struct Monomial {
    mpq_class coefficient;
    Exponents exponents;
};

class MonomialReader {
public:
    // The terms of a sum, or the one term of anything else; nothing when a
    // term is not a monomial.
    std::optional<std::vector<Monomial>> terms(const Expression& e) {
        std::vector<Monomial> out;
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
    std::optional<Monomial> monomial(const Expression& term) {
        Monomial m{1, {}};
        if (!term.is_mul()) {
            if (!absorb(term, m)) return std::nullopt;
        } else {
            for (const Expression& factor : spliced_operands(term))
                if (!absorb(factor, m)) return std::nullopt;
        }
        std::sort(m.exponents.begin(), m.exponents.end());
        return merged(std::move(m));
    }

    bool absorb(const Expression& factor, Monomial& m) {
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
    static std::optional<Monomial> merged(Monomial m) {
        Exponents out;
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

// The exponents of a·b; nothing when one leaves 64 bits.
std::optional<Exponents> product_exponents(const Exponents& a, const Exponents& b) {
    Exponents out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
            out.push_back(a[i++]);
        } else if (i == a.size() || b[j].first < a[i].first) {
            out.push_back(b[j++]);
        } else {
            std::int64_t k;
            if (__builtin_add_overflow(a[i].second, b[j].second, &k)) return std::nullopt;
            if (k != 0) out.emplace_back(a[i].first, k);
            ++i;
            ++j;
        }
    }
    return out;
}

Expression monomial_expression(const mpq_class& coefficient, const Exponents& exponents,
                               const std::vector<Symbol>& symbols) {
    ExprList factors;
    factors.reserve(exponents.size() + 1);
    if (coefficient != 1) factors.push_back(Expression::number(exact_number(coefficient)));
    for (const auto& [index, k] : exponents) {
        Expression x = Expression::symbol(symbols[index]);
        factors.push_back(k == 1 ? x : simplify_power(x, Expression::integer(k)));
    }
    return simplify_multiplication(factors);
}

}  // namespace

MonomialProductResult monomial_sum_product(const Expression& a, const Expression& b, std::size_t max_terms) {
    MonomialReader reader;
    auto left = reader.terms(a);
    if (!left) return NotMonomialSums{};
    auto right = reader.terms(b);
    if (!right) return NotMonomialSums{};
    std::unordered_map<Exponents, mpq_class, ExponentsHash> sums;
    std::vector<const Exponents*> order;  // first appearance, for a stable term list
    sums.reserve(std::min(left->size() * right->size(), max_terms));
    for (const Monomial& s : *left) {
        poll_stop_request(1 + right->size() / 8);
        for (const Monomial& t : *right) {
            std::optional<Exponents> exponents = product_exponents(s.exponents, t.exponents);
            if (!exponents) return NotMonomialSums{};
            auto [slot, fresh] = sums.try_emplace(std::move(*exponents), 0);
            ensure_room_for_bits(kGmpWorkspaceFactor *
                                 (bits_of(slot->second) + bits_of(s.coefficient) + bits_of(t.coefficient)));
            slot->second += s.coefficient * t.coefficient;
            if (!fresh) continue;
            if (order.size() == max_terms) return TooManyTerms{};
            order.push_back(&slot->first);
        }
    }
    ExprList terms;
    terms.reserve(order.size());
    for (const Exponents* exponents : order) {
        poll_stop_request();
        const mpq_class& coefficient = sums.find(*exponents)->second;
        if (sgn(coefficient) != 0) terms.push_back(monomial_expression(coefficient, *exponents, reader.symbols()));
    }
    return simplify_addition(terms);
}

}  // namespace zentrope
