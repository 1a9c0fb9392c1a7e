// Dense integer polynomials: conversion from and to expressions, and the
// degree and leading coefficient of the general division rule.
#include "core/polynomial/poly/dense.hpp"

#include "core/expression/notation.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/coefficient_arithmetic.hpp"

namespace zentrope::poly {
namespace {

// Only a Symbol node equal to variable counts; another symbol, or the variable inside any larger
// node, gives false.
bool is_variable(const Expression& e, const Symbol& variable) { return e.is_symbol() && e.as_symbol() == variable; }

// k for variable^k with an Integer k >= 0.
std::optional<std::int64_t> variable_power(const Expression& e, const Symbol& variable) {
    // Only an explicit power node qualifies, so a bare x gives nothing here; callers test
    // is_variable separately.
    if (!e.is_pow() || !is_variable(e.base(), variable)) return std::nullopt;
    const Expression& k = e.exponent();
    // Negative and non-integer exponents are refused, so x^-1 and x^(1/2) are not polynomial
    // terms.
    if (!k.is_number() || !k.as_number().is_integer() || k.as_number().as_integer() < 0) return std::nullopt;
    return k.as_number().as_integer();
}

bool is_integer_number(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

// operator[] inserts a zero slot for a new degree, so a cancelling pair such as x^2 - x^2 leaves a
// key holding 0. A 64-bit overflow gives false.
bool add_at(std::map<std::int64_t, std::int64_t>& coefficients, std::int64_t degree, std::int64_t value) {
    std::int64_t& slot = coefficients[degree];
    return !__builtin_add_overflow(slot, value, &slot);
}

bool is_one(std::int64_t c) { return c == 1; }
bool is_one(const mpz_class& c) { return c == 1; }

// c·x^i for a nonzero c.
template <typename C>
Expression term(const C& c, std::int64_t i, const Expression& x) {
    // Degree 0 is the bare integer and degree 1 the bare variable. A coefficient of 1 is left out,
    // so 1·x^3 becomes x^3, while -1·x^2 keeps its -1 factor.
    if (i == 0) return notation::integer(c);
    Expression power = i == 1 ? x : Expression::pow(x, Expression::integer(i));
    return is_one(c) ? power : Expression::mul({notation::integer(c), power});
}

Expression sum_of(ExprList terms) {
    // No terms means the zero polynomial, written as integer 0; a single term is returned without
    // an Add wrapper.
    if (terms.empty()) return Expression::integer(0);
    if (terms.size() == 1) return terms.front();
    return Expression::add(std::move(terms));
}

// Index i is the degree and zero coefficients are skipped, so {5, 0, 1} in x becomes 5 + x^2.
template <typename C>
Expression from_dense(const std::vector<C>& p, const Symbol& variable) {
    ExprList terms;
    Expression x = Expression::symbol(variable);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (!detail::is_zero(p[i])) terms.push_back(term(p[i], static_cast<std::int64_t>(i), x));
    return sum_of(std::move(terms));
}

}  // namespace

// The order of the result is the iteration order of SymbolSet.
std::vector<Symbol> variables(const Expression& e) {
    SymbolSet found;
    collect_symbols(e, found);
    return {found.begin(), found.end()};
}

bool is_polynomial_in(const Expression& e, const Symbol& variable) {
    // Recursion follows the expression tree, so deep nesting is checked against the stack limit
    // first.
    check_stack_depth();
    switch (e.kind()) {
        // Only integer numbers qualify: a rational such as 1/2 makes the expression
        // non-polynomial.
        case ExprKind::Number: return e.as_number().is_integer();
        case ExprKind::Symbol: return is_variable(e, variable);
        case ExprKind::Add:
            for (const Expression& term : e.operands())
                if (!is_polynomial_in(term, variable)) return false;
            return true;
        case ExprKind::Mul:
            // Each factor must be an integer, the variable or a power of it. A sum inside a
            // product is refused, so expansion must come first.
            for (const Expression& factor : e.operands())
                if (!is_integer_number(factor) && !is_variable(factor, variable) && !variable_power(factor, variable))
                    return false;
            return true;
        case ExprKind::Pow: return variable_power(e, variable).has_value();
        // Other symbols, functions and constants are not polynomial in variable.
        default: return false;
    }
}

// Mirrors is_polynomial_in shape for shape while accumulating; on false the map may already hold
// some terms.
bool collect_coefficients_by_degree(const Expression& e, const Symbol& variable,
                                    std::map<std::int64_t, std::int64_t>& coefficients) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number:
            return e.as_number().is_integer() && add_at(coefficients, 0, e.as_number().as_integer());
        case ExprKind::Symbol: return is_variable(e, variable) && add_at(coefficients, 1, 1);
        case ExprKind::Add:
            for (const Expression& term : e.operands())
                if (!collect_coefficients_by_degree(term, variable, coefficients)) return false;
            return true;
        case ExprKind::Mul: {
            // A product is one monomial: integer factors multiply into coefficient and variable
            // exponents add into degree, so 3·x·x^2 adds 3 at degree 3.
            std::int64_t coefficient = 1, degree = 0;
            for (const Expression& factor : e.operands()) {
                std::optional<std::int64_t> k = is_variable(factor, variable) ? 1 : variable_power(factor, variable);
                bool fits = true;
                // Integers are tested before powers; any other factor, a rational included,
                // refuses the whole expression.
                if (is_integer_number(factor))
                    fits = detail::multiply(coefficient, factor.as_number().as_integer(), coefficient);
                else if (k)
                    fits = !__builtin_add_overflow(degree, *k, &degree);
                else
                    return false;
                if (!fits) return false;
            }
            // A product with no variable factor lands at degree 0.
            return add_at(coefficients, degree, coefficient);
        }
        case ExprKind::Pow: {
            std::optional<std::int64_t> k = variable_power(e, variable);
            return k && add_at(coefficients, *k, 1);
        }
        default: return false;
    }
}

std::optional<DensePoly> to_dense_coefficients(const Expression& e, const Symbol& variable) {
    std::map<std::int64_t, std::int64_t> coefficients;
    if (!collect_coefficients_by_degree(e, variable, coefficients)) return std::nullopt;
    // An empty map is the zero polynomial.
    if (coefficients.empty()) return DensePoly{};
    // The highest key is checked before allocating, so x^5000 is refused without building a
    // 5001-entry list. Keys holding a cancelled 0 still count here.
    std::int64_t highest = coefficients.rbegin()->first;
    if (highest > kMaxDenseDegree) return std::nullopt;
    DensePoly dense(static_cast<std::size_t>(highest) + 1, 0);
    for (const auto& [degree, c] : coefficients) dense[static_cast<std::size_t>(degree)] = c;
    // Cancelled top degrees leave zeros, which are removed to keep the no-trailing-zeros form.
    detail::drop_trailing_zeros(dense);
    return dense;
}

namespace {

// Uses is_exact_integer rather than is_integer and reads the value as an mpz of any size.
std::optional<mpz_class> exact_integer(const Expression& e) {
    if (!e.is_number() || !is_exact_integer(e.as_number())) return std::nullopt;
    return integer_value(e.as_number());
}

// collect_coefficients_by_degree with exact integers of any size.
bool collect_exact_coefficients(const Expression& e, const Symbol& variable, std::map<std::int64_t, mpz_class>& out) {
    // Unlike the 64-bit collector, coefficients never overflow here; only the degree sum is still
    // checked.
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: {
            std::optional<mpz_class> c = exact_integer(e);
            if (c) out[0] += *c;
            return c.has_value();
        }
        case ExprKind::Symbol:
            if (!is_variable(e, variable)) return false;
            out[1] += 1;
            return true;
        case ExprKind::Add:
            for (const Expression& term : e.operands())
                if (!collect_exact_coefficients(term, variable, out)) return false;
            return true;
        case ExprKind::Mul: {
            mpz_class coefficient = 1;
            std::int64_t degree = 0;
            for (const Expression& factor : e.operands()) {
                // Variable factors are tested before integers, the reverse of the order in the
                // 64-bit collector.
                std::optional<std::int64_t> k = is_variable(factor, variable) ? 1 : variable_power(factor, variable);
                if (k) {
                    if (__builtin_add_overflow(degree, *k, &degree)) return false;
                } else if (std::optional<mpz_class> c = exact_integer(factor)) {
                    coefficient *= *c;
                } else {
                    return false;
                }
            }
            // On a false result midway, earlier terms already sit in out; the callers shown then
            // return nothing.
            out[degree] += coefficient;
            return true;
        }
        case ExprKind::Pow: {
            std::optional<std::int64_t> k = variable_power(e, variable);
            if (k) out[*k] += 1;
            return k.has_value();
        }
        default: return false;
    }
}

}  // namespace

std::optional<SparseCoefficients> to_exact_coefficients(const Expression& e, const Symbol& variable) {
    SparseCoefficients coefficients;
    if (!collect_exact_coefficients(e, variable, coefficients)) return std::nullopt;
    // Cancelled degrees are erased, so every entry is nonzero as term() needs, and x^2 - x^2
    // yields an empty map. No degree limit applies here.
    std::erase_if(coefficients, [](const auto& term) { return sgn(term.second) == 0; });
    return coefficients;
}

std::optional<BigDensePoly> to_big_dense_coefficients(const Expression& e, const Symbol& variable) {
    std::map<std::int64_t, mpz_class> coefficients;
    if (!collect_exact_coefficients(e, variable, coefficients)) return std::nullopt;
    if (coefficients.empty()) return BigDensePoly{};
    // Applies the same degree limit and trailing-zero trimming as the 64-bit form.
    std::int64_t highest = coefficients.rbegin()->first;
    if (highest > kMaxDenseDegree) return std::nullopt;
    BigDensePoly dense(static_cast<std::size_t>(highest) + 1, 0);
    for (const auto& [degree, c] : coefficients) dense[static_cast<std::size_t>(degree)] = c;
    detail::drop_trailing_zeros(dense);
    return dense;
}

Expression from_dense_coefficients(const DensePoly& p, const Symbol& variable) { return from_dense(p, variable); }
// Terms come out in ascending degree. The stop request is polled per term because sparse forms
// have no degree limit.
Expression from_sparse_coefficients(const SparseCoefficients& p, const Symbol& variable) {
    ExprList terms;
    terms.reserve(p.size());
    Expression x = Expression::symbol(variable);
    for (const auto& [degree, c] : p) {
        poll_stop_request();
        terms.push_back(term(c, degree, x));
    }
    return sum_of(std::move(terms));
}
Expression from_dense_coefficients(const BigDensePoly& p, const Symbol& variable) { return from_dense(p, variable); }

// Walks down through sums, taking in each the first term whose degree_or_zero equals the sum's
// degree, and repeats while that term is again a sum. If no term matches, the result is 0.
Expression leading_coefficient_of(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    Expression current = e;
    std::int64_t degree = degree_or_zero(current, variable);
    while (current.is_add()) {
        const Expression* chosen = nullptr;
        for (const Expression& term : current.operands()) {
            if (degree_or_zero(term, variable) == degree) {
                chosen = &term;
                break;
            }
        }
        if (!chosen) return Expression::integer(0);
        // Copied out before assignment because chosen points into current's operands, which the
        // assignment replaces.
        Expression next = *chosen;
        current = std::move(next);
        degree = degree_or_zero(current, variable);
    }
    switch (current.kind()) {
        case ExprKind::Number: return current;
        // Factors of degree 0 are multiplied together without simplifying, so 3·y·x^2 gives 1·3·y.
        case ExprKind::Mul: {
            Expression product = Expression::integer(1);
            for (const Expression& factor : current.operands())
                if (degree_or_zero(factor, variable) == 0) product = Expression::mul({product, factor});
            return product;
        }
        // x^k with an integer k gives 1; any other power is returned whole.
        case ExprKind::Pow:
            if (is_variable(current.base(), variable) && is_integer_number(current.exponent()))
                return Expression::integer(1);
            return current;
        // The bare variable and every other kind give 1.
        default: return Expression::integer(1);
    }
}

}  // namespace zentrope::poly
