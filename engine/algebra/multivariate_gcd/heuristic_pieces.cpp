// The pieces of the heuristic gcd: degrees and leading coefficients read off
// the tree, integer leaves with content and height, evaluation points,
// evaluation and balanced base-ξ reconstruction, and exact division.
//
// Integers that the method keeps in 64 bits (leaves, evaluation
// points) stay 64-bit; everything computed from them (content, height,
// bounds, quotients) is exact, so nothing overflows.
#include <algorithm>
#include <cmath>
#include <limits>

#include "algebra/multivariate_gcd/multivariate_gcd.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/expression/symbol_queries.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"

namespace zentrope::multivariate {
namespace {

// Two integer tests that are kept apart: is_integer_node admits numbers whose value is read with
// as_integer as a 64-bit value, while is_exact_integer_node admits those read with integer_value
// as an mpz_class, which is how divide_content reads them.
bool is_integer_node(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }
bool is_exact_integer_node(const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); }

Expression integer_expression(const mpz_class& n) { return Expression::number(integer_number(n)); }
// Every 64-bit leaf and evaluation point enters GMP through this conversion before any arithmetic,
// so sums, products and quotients built from them are exact.
mpz_class to_mpz(std::int64_t n) { return mpz_class(static_cast<long>(n)); }

// The addition is done on unsigned values, where overflow wraps modulo 2^64 and is defined, and is
// then cast back; for example INT64_MAX plus 1 comes back as INT64_MIN instead of being undefined
// behaviour.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Collects integer leaves in tree order: integers, and the numerator and denominator of a rational
// each when it fits in 64 bits. Exponents count as leaves, so x^3 yields 3. Other number kinds,
// symbols and any other node kind add nothing.
void append_leaves(const Expression& e, std::vector<std::int64_t>& out) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: {
            const Number& n = e.as_number();
            if (n.is_integer()) {
                out.push_back(n.as_integer());
            } else if (n.is_rational()) {
                if (auto numerator = as_int64(n.as_rational().numer)) out.push_back(*numerator);
                if (auto denominator = as_int64(n.as_rational().denom)) out.push_back(*denominator);
            }
            return;
        }
        case ExprKind::Add:
        case ExprKind::Mul:
            for (const Expression& operand : e.operands()) append_leaves(operand, out);
            return;
        case ExprKind::Pow:
            append_leaves(e.base(), out);
            append_leaves(e.exponent(), out);
            return;
        default: return;
    }
}

// The running gcd of the leaves, 1 as soon as it drops below 2; an
// expression without leaves counts as the single leaf 1.
class ContentRun {
public:
    // gcd(0, n) is |n|, so the first nonzero leaf sets g and later ones can only shrink it. For
    // leaves 6, 4, 3, g goes 6, 2, 1, and the run stops there. A second call continues the same
    // run, which is how extract_common_content takes one gcd over both operands.
    void over(const Expression& e) {
        std::vector<std::int64_t> leaves = integer_leaves(e);
        if (leaves.empty()) leaves.push_back(1);
        for (std::int64_t n : leaves) {
            if (done_) return;
            if (n != 0) {
                mpz_class magnitude = abs(to_mpz(n));
                mpz_gcd(g_.get_mpz_t(), g_.get_mpz_t(), magnitude.get_mpz_t());
            }
            if (g_ < 2) done_ = true;
        }
    }
    // Apart from a run with no calls to over, which gives 0, the result is either 1 or a gcd of at
    // least 2, because every leaf ends its step with either g at least 2 or done set.
    mpz_class result() const { return done_ ? mpz_class(1) : g_; }

private:
    // Zero is the identity of gcd, so the first nonzero magnitude replaces it unchanged.
    mpz_class g_ = 0;
    bool done_ = false;
};

// ---- Monomials ----

// An integer times symbols to integer powers.
struct MonomialParts {
    // The coefficient starts at 1 so that numeric factors multiply into it; a monomial with no
    // number keeps 1.
    mpz_class integer = 1;
    std::vector<std::pair<Symbol, std::int64_t>> powers;  // in order of appearance
};

// Accepts an integer, a symbol, or a symbol to an integer power, and adds exponents of a repeated
// symbol, so x·x^2 gives the entry (x, 3). Anything else, or an exponent sum that overflows 64
// bits, returns false so that the whole term counts as not a monomial.
bool add_monomial_factor(const Expression& f, MonomialParts& parts) {
    if (is_integer_node(f)) {
        parts.integer *= to_mpz(f.as_number().as_integer());
        return true;
    }
    const bool symbol_power = f.is_pow() && f.base().is_symbol() && is_integer_node(f.exponent());
    if (!f.is_symbol() && !symbol_power) return false;
    const Symbol& s = f.is_symbol() ? f.as_symbol() : f.base().as_symbol();
    const std::int64_t k = f.is_symbol() ? 1 : f.exponent().as_number().as_integer();
    auto same = std::find_if(parts.powers.begin(), parts.powers.end(), [&](const auto& p) { return p.first == s; });
    if (same == parts.powers.end()) {
        parts.powers.emplace_back(s, k);
        return true;
    }
    return !__builtin_add_overflow(same->second, k, &same->second);
}

// Products are read through spliced_operands, so a nested c·(x·y) is taken factor by factor. Any
// other node is read as a product of one factor, which means a sum is rejected.
std::optional<MonomialParts> monomial_parts(const Expression& e) {
    MonomialParts parts;
    if (e.is_mul()) {
        for (const Expression& f : spliced_operands(e))
            if (!add_monomial_factor(f, parts)) return std::nullopt;
        return parts;
    }
    if (!add_monomial_factor(e, parts)) return std::nullopt;
    return parts;
}

// Exact only: the coefficient must divide, and every symbol of the divisor must appear in the
// dividend with an exponent at least as large. For example, 6·x^3·y divided by 2·x gives 3·x^2·y.
// A quotient coefficient of 1 and zero exponents are dropped, and a lone number is returned
// without being rebuilt.
std::optional<Expression> divide_monomials(const MonomialParts& a, const MonomialParts& h) {
    if (sgn(h.integer) == 0 || !mpz_divisible_p(a.integer.get_mpz_t(), h.integer.get_mpz_t())) return std::nullopt;
    std::vector<std::pair<Symbol, std::int64_t>> remaining = a.powers;
    for (const auto& [symbol, k] : h.powers) {
        if (k == 0) continue;
        auto same = std::find_if(remaining.begin(), remaining.end(), [&](const auto& p) { return p.first == symbol; });
        if (same == remaining.end() || same->second < k) return std::nullopt;
        if (__builtin_sub_overflow(same->second, k, &same->second)) return std::nullopt;
    }
    mpz_class quotient = a.integer / h.integer;
    ExprList factors;
    if (quotient != 1) factors.push_back(integer_expression(quotient));
    for (const auto& [symbol, k] : remaining) {
        if (k == 0) continue;
        Expression x = Expression::symbol(symbol);
        factors.push_back(k == 1 ? x : simplify_power(x, Expression::integer(k)));
    }
    if (factors.size() == 1 && factors.front().is_number()) return factors.front();
    return simplify_multiplication(factors).simplify();
}

// Exact or nothing: 12/4 gives 3, while 12/5 or a divisor of 0 gives nullopt.
std::optional<Expression> integer_quotient(const Number& a, const Number& h) {
    mpz_class m = to_mpz(a.as_integer()), n = to_mpz(h.as_integer());
    if (sgn(n) == 0 || !mpz_divisible_p(m.get_mpz_t(), n.get_mpz_t())) return std::nullopt;
    return integer_expression(m / n);
}

// a/h as integer polynomials in the symbols of both.
std::optional<Expression> divide_polynomials(const Expression& a, const Expression& h) {
    poly::SymbolSet found;
    poly::collect_symbols(a, found);
    poly::collect_symbols(h, found);
    std::vector<Symbol> symbols(found.begin(), found.end());
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& s, const Symbol& t) {
        return std::pair(s.text(), s.symbol_type) < std::pair(t.text(), t.symbol_type);
    });
    std::optional<SparsePolynomial> pa = expanded_polynomial(a, symbols), ph = expanded_polynomial(h, symbols);
    if (!pa || !ph || !has_integer_coefficients(*pa) || !has_integer_coefficients(*ph)) return std::nullopt;
    std::optional<SparsePolynomial> q = divide_exact(*pa, *ph);
    if (!q) return std::nullopt;
    return canonical_expression(*q, symbols);
}

}  // namespace

// ---- Degree and leading coefficient ----

std::optional<std::int64_t> degree_in(const Expression& e, const Symbol& v) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return 0;
        case ExprKind::Symbol: return is_symbol(e, v) ? std::optional<std::int64_t>(1) : std::nullopt;
        case ExprKind::Add: {
            std::int64_t highest = 0;
            for (const Expression& term : e.operands()) {
                std::optional<std::int64_t> d = degree_in(term, v);
                if (!d) return std::nullopt;
                highest = std::max(highest, *d);
            }
            return highest;
        }
        case ExprKind::Mul: {
            std::int64_t total = 0;
            for (const Expression& factor : e.operands()) {
                std::optional<std::int64_t> d = degree_in(factor, v);
                if (!d) return std::nullopt;
                total = wrapping_add(total, *d);  // only compared: wraps, defined
            }
            return total;
        }
        case ExprKind::Pow:
            if (is_symbol(e.base(), v) && is_integer_node(e.exponent())) return e.exponent().as_number().as_integer();
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Sums recurse into the first term of highest degree, because the strict comparison keeps the
// earliest term among ties. Terms with no degree are skipped, and if no term has a degree the
// result is 0. For 3·x^2 + 5·x in x, the Mul case runs on 3·x^2 and gives 3.
Expression leading_coefficient(const Expression& e, const Symbol& v) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return e;
        case ExprKind::Symbol: return Expression::integer(1);
        case ExprKind::Add: {
            const Expression* best = nullptr;
            std::int64_t best_degree = 0;
            for (const Expression& term : e.operands()) {
                std::optional<std::int64_t> d = degree_in(term, v);
                // Testing !best lets the first term with a degree win even when that degree is
                // negative, since best_degree starts at 0.
                if (d && (!best || *d > best_degree)) {
                    best = &term;
                    best_degree = *d;
                }
            }
            return best ? multivariate::leading_coefficient(*best, v) : Expression::integer(0);
        }
        case ExprKind::Mul: {
            // Canonical terms nest as c·(x·y): the inner factors count one by one.
            Expression product = Expression::integer(1);
            for (const Expression& factor : spliced_operands(e)) {
                const bool power_of_v = is_symbol(factor, v) || (factor.is_pow() && is_symbol(factor.base(), v));
                if (!power_of_v && degree_in(factor, v)) product = simplify_multiplication({product, factor});
            }
            return product;
        }
        case ExprKind::Pow: return is_symbol(e.base(), v) ? Expression::integer(1) : e;
        default: return Expression::integer(1);
    }
}

// ---- Division ----

Expression exact_divide(const Expression& a, const Expression& b) {
    if (b.is_one() || is_exactly_zero(b)) return a;
    if (a == b) return Expression::integer(1);
    if (is_integer_node(a) && is_integer_node(b))
        if (auto q = integer_quotient(a.as_number(), b.as_number())) return *q;
    return simplify_multiplication({a, simplify_power(b, Expression::integer(-1))}).simplify();
}

// The checks run in order: a divisor of 1 returns a, a divisor of 0 fails, equal operands give 1,
// and a zero dividend gives 0 before integers are tried. A monomial divisor divides a monomial
// directly or a sum term by term, and every term must divide, so (6·x^2 + 4·x)/(2·x) gives 3·x +
// 2. Other divisors go to sparse polynomial division.
std::optional<Expression> divide_if_exact(const Expression& a, const Expression& h) {
    check_stack_depth();
    if (h.is_one()) return a;
    if (is_exactly_zero(h)) return std::nullopt;
    if (a == h) return Expression::integer(1);
    if (is_exactly_zero(a)) return Expression::integer(0);
    if (is_integer_node(a) && is_integer_node(h)) return integer_quotient(a.as_number(), h.as_number());
    if (std::optional<MonomialParts> divisor = monomial_parts(h)) {
        if (std::optional<MonomialParts> dividend = monomial_parts(a)) return divide_monomials(*dividend, *divisor);
        if (!a.is_add()) return std::nullopt;
        ExprList quotients;
        quotients.reserve(a.operands().size());
        for (const Expression& term : a.operands()) {
            std::optional<Expression> q = divide_if_exact(term, h);
            if (!q) return std::nullopt;
            quotients.push_back(std::move(*q));
        }
        return Expression::add(std::move(quotients)).simplify();
    }
    return divide_polynomials(a, h);
}

// ---- Integer leaves, content and height ----

std::vector<std::int64_t> integer_leaves(const Expression& e) {
    std::vector<std::int64_t> leaves;
    append_leaves(e, leaves);
    return leaves;
}

// The largest leaf magnitude, or 1 for an expression with no leaves. Exponents count as leaves, so
// leaves 3, 2 and -7 give a height of 7.
mpz_class height(const Expression& e) {
    std::vector<std::int64_t> leaves = integer_leaves(e);
    if (leaves.empty()) return 1;
    mpz_class highest = 0;
    for (std::int64_t n : leaves) highest = std::max(highest, mpz_class(abs(to_mpz(n))));
    return highest;
}

// Divides every term's integer coefficient by c or fails. A product divides its first exact
// integer factor that c divides and drops that factor when the quotient is 1, so 3·x / 3 gives x.
// A bare symbol or power has no integer factor to divide and gives nullopt.
std::optional<Expression> divide_content(const Expression& e, const mpz_class& c) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: {
            if (!is_exact_integer(e.as_number())) return std::nullopt;
            mpz_class n = integer_value(e.as_number());
            if (!mpz_divisible_p(n.get_mpz_t(), c.get_mpz_t())) return std::nullopt;
            return integer_expression(n / c);
        }
        case ExprKind::Add: {
            ExprList terms;
            terms.reserve(e.operands().size());
            for (const Expression& term : e.operands()) {
                std::optional<Expression> q = divide_content(term, c);
                if (!q) return std::nullopt;
                terms.push_back(std::move(*q));
            }
            return simplify_addition(terms).simplify();
        }
        case ExprKind::Mul: {
            ExprList factors = e.operands();
            auto divisible = std::find_if(factors.begin(), factors.end(), [&](const Expression& f) {
                return is_exact_integer_node(f) &&
                       mpz_divisible_p(integer_value(f.as_number()).get_mpz_t(), c.get_mpz_t());
            });
            if (divisible == factors.end()) return std::nullopt;
            mpz_class quotient = integer_value(divisible->as_number()) / c;
            if (quotient == 1)
                factors.erase(divisible);
            else
                *divisible = integer_expression(quotient);
            if (factors.empty()) return Expression::integer(1);
            return simplify_multiplication(factors).simplify();
        }
        default: return std::nullopt;
    }
}

// Leaves include exponents, so x^2 alone gives a run of 2. divide_content then fails on the power,
// and the content falls back to 1. For 2·x^2 + 4 the run also gives 2, the division gives x^2 + 2,
// and 2 is kept.
mpz_class content(const Expression& e) {
    ContentRun run;
    run.over(e);
    mpz_class c = run.result();
    // The leaves see no implicit coefficient 1 (x in 2·y + x): keep the
    // content only where it really divides.
    if (c != 1 && !divide_content(e, c)) return 1;
    return c;
}

// One run covers both operands, so c divides the leaves of both. If dividing either one fails,
// both are returned untouched with a content of 1.
CommonContent extract_common_content(const Expression& a, const Expression& b) {
    ContentRun run;
    run.over(a);
    run.over(b);
    mpz_class c = run.result();
    if (c == 1) return {a, b, 1};
    std::optional<Expression> qa = divide_content(a, c), qb = divide_content(b, c);
    if (!qa || !qb) return {a, b, 1};
    return {std::move(*qa), std::move(*qb), c};
}

// ---- Evaluation points ----

std::optional<std::int64_t> evaluation_point(const mpz_class& bound, const Expression& a, const Expression& b,
                                             std::span<const Symbol> variables) {
    const Symbol& x0 = variables.front();
    auto lead_magnitude = [&](const Expression& e) {
        Expression lead = multivariate::leading_coefficient(e, x0);
        return is_integer_node(lead) ? mpz_class(abs(to_mpz(lead.as_number().as_integer()))) : mpz_class(1);
    };
    const mpz_class la = lead_magnitude(a), lb = lead_magnitude(b);
    mpz_class q = 4;
    if (la >= 1 && lb >= 1) q = 2 * std::min(mpz_class(height(a) / la), mpz_class(height(b) / lb)) + 4;
    // The square root is taken in double precision, so for very large bounds the root is
    // approximate.
    mpz_class root(std::trunc(std::sqrt(bound.get_d())));
    mpz_class r = std::min(mpz_class(99 * root), bound);
    mpz_class xi = std::max({q, r, mpz_class(2)});
    return as_int64(xi);
}

// The next point is ξ·⌊√⌊√ξ⌋⌋·73794/27011, computed in 128 bits, where even the largest ξ cannot
// overflow. For ξ = 100 the inner roots are 10 and 3, and 22138200/27011 truncates to 819. Returns
// nullopt when the result exceeds the 64-bit range.
std::optional<std::int64_t> next_evaluation_point(std::int64_t xi) {
    const auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(xi)));
    const auto s = static_cast<std::int64_t>(std::sqrt(static_cast<double>(root)));
    const __int128 next = static_cast<__int128>(xi) * s * 73794 / 27011;
    if (next > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return static_cast<std::int64_t>(next);
}

// ---- Evaluation and reconstruction ----

Expression evaluate_at(const Expression& e, std::span<const Symbol> variables, std::int64_t xi) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Symbol: return is_symbol(e, variables.front()) ? Expression::integer(xi) : e;
        case ExprKind::Add:
        case ExprKind::Mul: {
            ExprList operands;
            operands.reserve(e.operands().size());
            for (const Expression& operand : e.operands()) operands.push_back(evaluate_at(operand, variables, xi));
            return e.is_add() ? simplify_addition(operands) : simplify_multiplication(operands);
        }
        case ExprKind::Pow:
            return simplify_power(evaluate_at(e.base(), variables, xi), evaluate_at(e.exponent(), variables, xi));
        default: return e;
    }
}

// Replaces each integer leaf by its base-ξ expansion in the first variable and rebuilds sums and
// products. Powers and other nodes come back unchanged, so exponents are never expanded.
Expression lift(const Expression& e, std::int64_t xi, std::span<const Symbol> variables) {
    check_stack_depth();
    if (is_integer_node(e)) return integer_to_polynomial(to_mpz(e.as_number().as_integer()), xi, variables);
    if (!e.is_add() && !e.is_mul()) return e;
    ExprList operands;
    operands.reserve(e.operands().size());
    for (const Expression& operand : e.operands()) operands.push_back(lift(operand, xi, variables));
    return (e.is_add() ? simplify_addition(operands) : simplify_multiplication(operands)).simplify();
}

// Reads n digit by digit from the lowest place. A remainder above ξ/2 is taken as the remainder
// minus ξ and the difference is carried upward. With ξ = 10, 9 gives x − 1 and 123 gives x^2 + 2·x
// + 3.
Expression integer_to_polynomial(const mpz_class& n, std::int64_t xi, std::span<const Symbol> variables) {
    if (sgn(n) == 0) return Expression::integer(0);
    const mpz_class base = to_mpz(xi), half = to_mpz(xi / 2);
    const Expression x0 = Expression::symbol(variables.front());
    ExprList terms;
    mpz_class m = n;
    // The digit is congruent to m modulo ξ, so each step divides exactly and |m| shrinks until it
    // reaches zero.
    for (std::int64_t k = 0; sgn(m) != 0; ++k) {
        mpz_class digit;
        mpz_tdiv_r(digit.get_mpz_t(), m.get_mpz_t(), base.get_mpz_t());
        if (digit > half) digit -= base;
        m = (m - digit) / base;
        if (sgn(digit) == 0) continue;
        if (k == 0) {
            terms.push_back(integer_expression(digit));
            continue;
        }
        Expression power = k == 1 ? x0 : simplify_power(x0, Expression::integer(k));
        terms.push_back(digit == 1 ? power : simplify_multiplication({integer_expression(digit), power}));
    }
    // A single nonzero digit is returned bare, without wrapping it in a sum.
    if (terms.size() == 1) return terms.front();
    return simplify_addition(terms);
}

}  // namespace zentrope::multivariate
