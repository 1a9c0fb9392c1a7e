/*
 * Gathers the terms of a sum by the power of one variable. collect passes each operand to a
 * Collector, which files it as part of an exact integer constant, as an untouched term, or under a
 * PowerEntry keyed by the variable's exponent; result then rebuilds the sum. Entries are found by
 * linear search with structural equality, so powers keep their order of first appearance and the
 * cost grows with the number of distinct powers.
 */
#include "algebra/collect/collect.hpp"

#include <algorithm>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/symbol_queries.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"

namespace zentrope {
namespace {

// Only exact integers fold into mpz coefficients; any other number stays in the symbolic part of a
// coefficient.
bool is_exact_integer_node(const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); }

// The sum of the coefficients of one power of the variable.
struct PowerEntry {
    Expression power;
    mpz_class integer = 0;
    ExprList symbolic;
};

class Collector {
public:
    explicit Collector(const Symbol& variable) : variable_(variable) {}

    // A product is split only when one of its spliced factors is the variable or a power of it;
    // other products, like any term without the variable, go to others_ untouched. For 3·x·y the
    // factors give integer 3, exponent 1 and rest {y}.
    void add_term(const Expression& term) {
        if (is_exact_integer_node(term)) {
            constant_ += integer_value(term.as_number());
        } else if (is_symbol(term, variable_)) {
            add(Expression::integer(1), 1, {});
        } else if (term.is_pow() && is_symbol(term.base(), variable_)) {
            add(term.exponent(), 1, {});
        } else if (ExprList factors = term.is_mul() ? spliced_operands(term) : ExprList{};
                   std::any_of(factors.begin(), factors.end(), [&](const Expression& f) { return is_variable_power(f); })) {
            add_product(factors);
        } else {
            others_.push_back(term);
        }
    }

    // The constant comes first, then the untouched terms, then one term per power in first-seen
    // order. A zero constant and entries whose coefficients cancel are dropped, so 2·x − 2·x + 5
    // gives 5.
    Expression result() const {
        ExprList terms;
        if (sgn(constant_) != 0) terms.push_back(Expression::number(integer_number(constant_)));
        terms.insert(terms.end(), others_.begin(), others_.end());
        for (const PowerEntry& entry : entries_)
            if (auto term = entry_term(entry)) terms.push_back(std::move(*term));
        if (terms.empty()) return Expression::integer(0);
        if (terms.size() == 1) return terms.front();
        return simplify_addition(terms);
    }

private:
    bool is_variable_power(const Expression& f) const {
        return is_symbol(f, variable_) || (f.is_pow() && is_symbol(f.base(), variable_));
    }

    // A product holding the variable: its integer factors multiply exactly,
    // the powers of the variable add their exponents, everything else stays
    // as a symbolic part of the coefficient.
    void add_product(const ExprList& factors) {
        mpz_class integer = 1;
        ExprList exponents, rest;
        for (const Expression& f : factors) {
            if (is_exact_integer_node(f))
                integer *= integer_value(f.as_number());
            else if (is_symbol(f, variable_))
                exponents.push_back(Expression::integer(1));
            else if (f.is_pow() && is_symbol(f.base(), variable_))
                exponents.push_back(f.exponent());
            else
                rest.push_back(f);
        }
        // Several powers of the variable add their exponents: x·x^2 gives 1 + 2, simplified to 3.
        // add_term has already checked that at least one exponent exists.
        Expression power = exponents.size() == 1 ? exponents.front() : simplify_addition(exponents);
        add(power, std::move(integer), std::move(rest));
    }

    void add(const Expression& power, mpz_class integer, ExprList rest) {
        // Power 0, as from x·x^-1, means the term holds no variable after all, so it joins the
        // constant or others_ instead of an entry.
        if (power.is_integer(0)) {
            if (rest.empty())
                constant_ += integer;
            else
                others_.push_back(symbolic_coefficient(integer, std::move(rest)));
            return;
        }
        auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const PowerEntry& e) { return e.power == power; });
        if (entry == entries_.end()) entry = entries_.insert(entries_.end(), PowerEntry{power, 0, {}});
        if (rest.empty())
            entry->integer += integer;
        else
            entry->symbolic.push_back(symbolic_coefficient(integer, std::move(rest)));
    }

    static Expression symbolic_coefficient(const mpz_class& integer, ExprList rest) {
        // A unit integer is left out so that 1·y stays y; any other integer leads the product.
        if (integer != 1) rest.insert(rest.begin(), Expression::number(integer_number(integer)));
        return simplify_multiplication(rest);
    }

    std::optional<Expression> entry_term(const PowerEntry& entry) const {
        Expression coefficient = Expression::number(integer_number(entry.integer));
        if (!entry.symbolic.empty()) {
            ExprList parts;
            // The integer part joins the symbolic sum only when nonzero: integer 2 with symbolic
            // {3·y} gives 2 + 3·y.
            if (sgn(entry.integer) != 0) parts.push_back(coefficient);
            parts.insert(parts.end(), entry.symbolic.begin(), entry.symbolic.end());
            coefficient = simplify_addition(parts);
        }
        if (coefficient.is_integer(0)) return std::nullopt;
        Expression x = Expression::symbol(variable_);
        // Exponent 1 yields the bare symbol rather than x^1.
        Expression power = entry.power.is_integer(1) ? x : simplify_power(x, entry.power);
        if (coefficient.is_integer(1)) return power;
        return simplify_multiplication({coefficient, power});
    }

    Symbol variable_;
    mpz_class constant_ = 0;
    ExprList others_;
    std::vector<PowerEntry> entries_;
};

}  // namespace

Expression collect(const Expression& e, const Symbol& variable) {
    // A lone product such as 3·x is returned unchanged, not collected.
    if (!e.is_add()) return e;
    Collector collector(variable);
    for (const Expression& term : e.operands()) collector.add_term(term);
    return collector.result();
}

}  // namespace zentrope
