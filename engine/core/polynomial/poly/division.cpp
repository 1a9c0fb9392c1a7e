// Polynomial long division: exact on integer coefficients (dense lists, or
// the nonzero terms of polynomials too large for them), a leading-term step
// on everything else.
#include <iterator>
#include <utility>
#include <variant>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/coefficient_arithmetic.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"

namespace zentrope {
namespace {

template <typename C>
struct DenseQuotient {
    std::vector<C> quotient, remainder;
};

// Long division of A by B (B not empty), stopping at the first digit that
// does not divide exactly.  Nothing when a 64-bit coefficient overflows.
template <typename C>
std::optional<DenseQuotient<C>> divide_dense(const std::vector<C>& a, const std::vector<C>& b) {
    const std::size_t n = a.size(), m = b.size();
    if (n < m) return DenseQuotient<C>{{}, a};
    const C& lead = b.back();
    std::vector<C> remainder = a;
    std::vector<C> quotient(n - m + 1, C(0));
    for (std::size_t i = n - m + 1; i-- > 0;) {
        poll_stop_request(m);
        const C t = remainder[i + m - 1];
        C digit, check;
        if (!poly::detail::divide(t, lead, digit)) return std::nullopt;
        poly::detail::multiply(digit, lead, check);  // |digit·lead| <= |t|: no overflow
        if (check != t) break;
        quotient[i] = digit;
        for (std::size_t j = 0; j < m; ++j) {
            C product;
            if (!poly::detail::multiply(digit, b[j], product) ||
                !poly::detail::subtract(remainder[i + j], product, remainder[i + j]))
                return std::nullopt;
        }
    }
    poly::detail::drop_trailing_zeros(quotient);
    poly::detail::drop_trailing_zeros(remainder);
    return DenseQuotient<C>{std::move(quotient), std::move(remainder)};
}

template <typename C>
std::pair<Expression, Expression> rebuilt(const DenseQuotient<C>& result, const Symbol& variable) {
    return {poly::from_dense_coefficients(result.quotient, variable),
            poly::from_dense_coefficients(result.remainder, variable)};
}

// Rule 5: both operands integer polynomials in exactly this variable.
std::optional<std::pair<Expression, Expression>> dense_division(const Expression& a, const Expression& b,
                                                                const Symbol& variable) {
    poly::SymbolSet symbols_of_a;
    poly::collect_symbols(a, symbols_of_a);
    if (symbols_of_a.size() != 1 || !symbols_of_a.contains(variable)) return std::nullopt;
    std::vector<Symbol> symbols_of_b = poly::variables(b);
    if (symbols_of_b.size() != 1 || !(symbols_of_b.front() == variable)) return std::nullopt;
    if (!poly::is_polynomial_in(a, variable) || !poly::is_polynomial_in(b, variable)) return std::nullopt;
    auto dense_a = poly::to_dense_coefficients(a, variable);
    auto dense_b = poly::to_dense_coefficients(b, variable);
    if (!dense_a || !dense_b || dense_b->empty()) return std::nullopt;
    if (auto small = divide_dense(*dense_a, *dense_b)) return rebuilt(*small, variable);
    return rebuilt(*divide_dense(poly::detail::widen(*dense_a), poly::detail::widen(*dense_b)), variable);
}

// Both operands integer polynomials in exactly this variable (the symbol
// conditions of the dense rule).
std::optional<std::pair<poly::SparseCoefficients, poly::SparseCoefficients>> sparse_operands(
    const Expression& a, const Expression& b, const Symbol& variable) {
    poly::SymbolSet symbols_of_a;
    poly::collect_symbols(a, symbols_of_a);
    if (symbols_of_a.size() != 1 || !symbols_of_a.contains(variable)) return std::nullopt;
    std::vector<Symbol> symbols_of_b = poly::variables(b);
    if (symbols_of_b.size() != 1 || !(symbols_of_b.front() == variable)) return std::nullopt;
    auto sparse_a = poly::to_exact_coefficients(a, variable);
    auto sparse_b = poly::to_exact_coefficients(b, variable);
    if (!sparse_a || !sparse_b || sparse_b->empty()) return std::nullopt;
    return std::pair{std::move(*sparse_a), std::move(*sparse_b)};
}

struct TooLarge {};

// The dense rule on the nonzero terms, for integer polynomials whose dense
// form is refused (a degree above kMaxDenseDegree, coefficients beyond 64
// bits): digits while they divide exactly, the same quotient and remainder
// the dense lists would give.  A quotient or remainder of more than
// kMaxExpandedTerms terms is too large to write out.
std::variant<std::pair<Expression, Expression>, TooLarge> sparse_division(poly::SparseCoefficients remainder,
                                                                          const poly::SparseCoefficients& b,
                                                                          const Symbol& variable) {
    const auto& [m, lead] = *b.rbegin();
    const std::size_t remainder_limit = remainder.size() + kMaxExpandedTerms;
    poly::SparseCoefficients quotient;
    double quotient_bits = 0, next_check = kUnaskedBits;
    while (!remainder.empty()) {
        const auto top = std::prev(remainder.end());
        const std::int64_t shift = top->first - m;
        if (shift < 0 || !mpz_divisible_p(top->second.get_mpz_t(), lead.get_mpz_t())) break;
        if (quotient.size() == kMaxExpandedTerms) return TooLarge{};
        poll_stop_request(b.size());
        ensure_room_for(top->second, lead);
        mpz_class digit;
        mpz_divexact(digit.get_mpz_t(), top->second.get_mpz_t(), lead.get_mpz_t());
        for (const auto& [degree, c] : b) {
            mpz_class& slot = remainder[degree + shift];
            ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(slot) + bits_of(digit) + bits_of(c)));
            mpz_submul(slot.get_mpz_t(), digit.get_mpz_t(), c.get_mpz_t());
            if (sgn(slot) == 0) remainder.erase(degree + shift);
        }
        if (remainder.size() > remainder_limit) return TooLarge{};
        // The quotient's digits stay: ask before they outgrow memory.
        quotient_bits += bits_of(digit);
        if (quotient_bits >= next_check) {
            ensure_room_for_bits(kGmpWorkspaceFactor * quotient_bits);
            next_check *= 2;
        }
        quotient.emplace(shift, std::move(digit));
    }
    return std::pair{poly::from_sparse_coefficients(quotient, variable),
                     poly::from_sparse_coefficients(remainder, variable)};
}

Expression reciprocal(const Expression& e) { return Expression::pow(e, Expression::integer(-1)); }

// A division too large to write out, left as the calls that name it.
std::pair<Expression, Expression> unevaluated_division(const Expression& a, const Expression& b,
                                                       const Symbol& variable) {
    const Expression v = Expression::symbol(variable);
    return {Expression::function(std::string(kUnevaluatedQuotient), {a, b, v}),
            Expression::function(std::string(kUnevaluatedRemainder), {a, b, v})};
}

}  // namespace

std::pair<Expression, Expression> polynomial_long_division(const Expression& a, const Expression& b,
                                                           const Symbol& variable) {
    // Exact zero tests: a Float 1e-11 is a divisor like any other number.
    if (is_exactly_zero(b)) {
        Expression undefined = Expression::constant(MathConstant::Undefined);
        return {undefined, undefined};
    }
    if (is_exactly_zero(a)) return {Expression::integer(0), Expression::integer(0)};
    if (a == b) return {Expression::integer(1), Expression::integer(0)};
    if (b.is_number()) return {Expression::mul({a, reciprocal(b)}).simplify(), Expression::integer(0)};
    if (auto dense = dense_division(a, b, variable)) return *dense;
    // Integer polynomials beyond the dense forms divide on their terms; the
    // general rule below would answer them with a false (0, a).
    if (auto operands = sparse_operands(a, b, variable)) {
        auto divided = sparse_division(std::move(operands->first), operands->second, variable);
        if (auto* result = std::get_if<std::pair<Expression, Expression>>(&divided)) return std::move(*result);
        return unevaluated_division(a, b, variable);
    }
    // General rule: one step on the leading terms when the degrees agree.
    if (degree_or_zero(a, variable) != degree_or_zero(b, variable)) return {Expression::integer(0), a};
    Expression q = Expression::mul(
                       {poly::leading_coefficient_of(a, variable), reciprocal(poly::leading_coefficient_of(b, variable))})
                       .simplify();
    Expression subtracted = Expression::mul({Expression::integer(-1), Expression::mul({q, b}).simplify()});
    return {q, Expression::add({a, subtracted}).simplify()};
}

Expression polynomial_remainder(const Expression& a, const Expression& b, const Symbol& variable) {
    return polynomial_long_division(a, b, variable).second;
}

bool is_unevaluated_division(const Expression& quotient) {
    return quotient.is_function(kUnevaluatedQuotient);
}

}  // namespace zentrope
