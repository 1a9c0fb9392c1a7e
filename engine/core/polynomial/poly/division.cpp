// Polynomial long division: exact on dense integer coefficients, a
// leading-term step on everything else.
#include <utility>

#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/coefficient_arithmetic.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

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

Expression reciprocal(const Expression& e) { return simplify_power(e, Expression::integer(-1)); }

}  // namespace

std::pair<Expression, Expression> polynomial_long_division(const Expression& a, const Expression& b,
                                                           const Symbol& variable) {
    if (b.is_zero()) {
        Expression undefined = Expression::constant(MathConstant::Undefined);
        return {undefined, undefined};
    }
    if (a.is_zero()) return {Expression::integer(0), Expression::integer(0)};
    if (a == b) return {Expression::integer(1), Expression::integer(0)};
    if (b.is_number()) return {simplify_multiplication({a, reciprocal(b)}).simplify(), Expression::integer(0)};
    if (auto dense = dense_division(a, b, variable)) return *dense;
    // General rule: one step on the leading terms when the degrees agree.
    if (degree_or_zero(a, variable) != degree_or_zero(b, variable)) return {Expression::integer(0), a};
    Expression q = simplify_multiplication(
                       {poly::leading_coefficient_of(a, variable), reciprocal(poly::leading_coefficient_of(b, variable))})
                       .simplify();
    Expression subtracted = simplify_multiplication({Expression::integer(-1), simplify_multiplication({q, b}).simplify()});
    return {q, simplify_addition({a, subtracted}).simplify()};
}

Expression polynomial_remainder(const Expression& a, const Expression& b, const Symbol& variable) {
    return polynomial_long_division(a, b, variable).second;
}

}  // namespace zentrope
