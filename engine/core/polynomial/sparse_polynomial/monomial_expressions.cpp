/*
 * Splits term expressions into numeric and non-numeric parts and reads exponent vectors from them,
 * so that terms can be compared under a monomial order. exponent_vector drives add_exponents,
 * which recurses through products via monomial_part and sums the vectors of their factors.
 * compare_terms compares two such vectors with compare_exponents, and variable_powers turns a
 * vector back into a list of variable powers.
 */
#include "core/polynomial/sparse_polynomial/monomial_expressions.hpp"

#include "core/guard/depth_guard.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {
namespace {

// The factors of a product that are numbers (or that are not), as one
// expression: 1 for none, the factor for one, their simplified product
// otherwise.
Expression product_of_factors(const Expression& product, bool numbers) {
    ExprList chosen;
    for (const Expression& f : product.operands()) {
        if (f.is_number() == numbers) chosen.push_back(f);
    }
    // With no factor of the requested kind, the neutral 1 stands in.
    if (chosen.empty()) return Expression::integer(1);
    // A lone factor is returned itself, not wrapped in a one-operand product.
    if (chosen.size() == 1) return std::move(chosen[0]);
    return Expression::mul(std::move(chosen));
}

std::optional<std::size_t> variable_position(const Expression& e, std::span<const Symbol> variables) {
    if (!e.is_symbol()) return std::nullopt;
    return variable_index(e.as_symbol(), variables);
}

// Adds the exponents of `e`'s monomial part into `out`, entries wrapping
// modulo 2^64 like the degree sums of the orders.
void add_exponents(const Expression& e, std::span<const Symbol> variables, std::vector<std::int64_t>& out) {
    // Guards the recursion, which descends one level per nested product.
    check_stack_depth();
    Expression m = monomial_part(e);
    // Example with variables (x, y): 3*x^2*y has monomial part x^2*y, whose factors give (2, 0)
    // and (0, 1), so out gains (2, 1).
    if (m.is_mul()) {
        for (const Expression& factor : m.operands()) add_exponents(factor, variables, out);
        return;
    }
    std::vector<std::int64_t> own(variables.size(), 0);
    if (auto at = variable_position(m, variables)) {
        own[*at] = 1;
    } else if (m.is_pow() && m.exponent().is_number() && m.exponent().as_number().is_integer()) {
        if (auto base_at = variable_position(m.base(), variables)) own[*base_at] = m.exponent().as_number().as_integer();
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Adding through uint64 makes overflow wrap modulo 2^64 with defined behavior instead of
        // signed overflow.
        out[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(out[i]) + static_cast<std::uint64_t>(own[i]));
    }
}

template <typename Entry>
ExprList powers_of(std::span<const Entry> exponents, std::span<const Symbol> variables) {
    ExprList factors;
    for (std::size_t i = 0; i < exponents.size(); ++i) {
        // Zero entries give no factor, so an all-zero vector yields an empty list.
        if (exponents[i] == 0) continue;
        Expression variable = Expression::symbol(variables[i]);
        if (exponents[i] == 1) {
            factors.push_back(std::move(variable));
        } else {
            // Any other entry, including a negative one in a signed vector, becomes an explicit
            // integer power: entry 2 for y gives y^2.
            Expression power = Expression::number(integer_number(mpz_class(exponents[i])));
            factors.push_back(Expression::pow(variable, power));
        }
    }
    return factors;
}

}  // namespace

ExprList variable_powers(std::span<const std::uint64_t> exponents, std::span<const Symbol> variables) {
    return powers_of(exponents, variables);
}

ExprList variable_powers(std::span<const std::int64_t> exponents, std::span<const Symbol> variables) {
    return powers_of(exponents, variables);
}

Expression monomial_part(const Expression& e) {
    if (e.is_number()) return Expression::integer(1);
    if (e.is_mul()) return product_of_factors(e, false);
    return e;
}

Expression coefficient_part(const Expression& e) {
    if (e.is_number()) return e;
    if (e.is_mul()) return product_of_factors(e, true);
    return Expression::integer(1);
}

std::vector<std::int64_t> exponent_vector(const Expression& e, std::span<const Symbol> variables) {
    std::vector<std::int64_t> exponents(variables.size(), 0);
    add_exponents(e, variables, exponents);
    return exponents;
}

std::strong_ordering compare_terms(MonomialOrder order, const Expression& a, const Expression& b,
                                   std::span<const Symbol> variables) {
    // Both vectors have one entry per variable, so compare_exponents gets spans of equal length.
    std::vector<std::int64_t> ea = exponent_vector(a, variables);
    std::vector<std::int64_t> eb = exponent_vector(b, variables);
    return compare_exponents(order, std::span<const std::int64_t>(ea), std::span<const std::int64_t>(eb));
}

}  // namespace zentrope
