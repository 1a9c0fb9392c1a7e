// The multivariate gcd: the front with its fallbacks, the heuristic's two
// branches, and the exact gcd that has the last word.
#include "algebra/multivariate_gcd/multivariate_gcd.hpp"

#include <algorithm>

#include "algebra/multivariate_gcd/recursive_polynomial.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/properties.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope {
namespace {

using namespace multivariate;

constexpr int kAttempts = 6;
// Every level retries up to kAttempts points, so the work grows as 6^levels
// when inner levels keep failing; past five such levels the heuristic gives
// up and the exact gcd decides.
constexpr int kMaxHeuristicCalls = 1 + 6 + 36 + 216 + 1296;
// A remainder sequence shrinks at every step or stops; this bounds it also
// where the shrinking never ends (negative degrees).
constexpr int kMaxEuclidSteps = 4 * static_cast<int>(poly::kMaxDenseDegree);

Expression integer_expression(const mpz_class& n) { return Expression::number(integer_number(n)); }

bool contains_any(const Expression& e, std::span<const Symbol> variables) {
    return std::any_of(variables.begin(), variables.end(), [&](const Symbol& v) { return contains_variable(e, v); });
}

bool shares_a_symbol(const Expression& a, const Expression& b) {
    poly::SymbolSet of_a, of_b;
    poly::collect_symbols(a, of_a);
    poly::collect_symbols(b, of_b);
    return std::any_of(of_a.begin(), of_a.end(), [&](const Symbol& s) { return of_b.contains(s); });
}

mpz_class search_bound(const Expression& a, const Expression& b) { return 2 * std::min(height(a), height(b)) + 29; }

GcdWithCofactors with_content(GcdWithCofactors found, const mpz_class& content) {
    if (content != 1) found.gcd = Expression::mul({integer_expression(content), std::move(found.gcd)}).simplify();
    return found;
}

GcdWithCofactors from_gcd(const Expression& a, const Expression& b, Expression g) {
    Expression ca = exact_divide(a, g), cb = exact_divide(b, g);
    return {std::move(g), std::move(ca), std::move(cb)};
}

// Accepts the candidate h, or else the gcd implied by one of the cofactor
// candidates (built only when needed), when it divides both a and b exactly.
template <typename CofactorA, typename CofactorB>
std::optional<GcdWithCofactors> verified(const Expression& a, const Expression& b, Expression h,
                                         CofactorA cofactor_a, CofactorB cofactor_b) {
    if (mpz_class c = content(h); c != 1) h = *divide_content(h, c);
    if (auto qa = divide_if_exact(a, h))
        if (auto qb = divide_if_exact(b, h)) return GcdWithCofactors{std::move(h), std::move(*qa), std::move(*qb)};
    Expression ha = cofactor_a();
    if (auto g1 = divide_if_exact(a, ha))
        if (auto qb = divide_if_exact(b, *g1)) return GcdWithCofactors{std::move(*g1), std::move(ha), std::move(*qb)};
    Expression hb = cofactor_b();
    if (auto g2 = divide_if_exact(b, hb))
        if (auto qa = divide_if_exact(a, *g2)) return GcdWithCofactors{std::move(*g2), std::move(*qa), std::move(hb)};
    return std::nullopt;
}

class Heuristic {
public:
    std::optional<GcdWithCofactors> run(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
        if (++calls_ > kMaxHeuristicCalls) return std::nullopt;
        if (variables.size() == 1) return univariate_case(a, b, variables.front());
        if (auto g = trivial_gcd(a, b, variables)) return from_gcd(a, b, std::move(*g));
        if (!shares_a_symbol(a, b)) return GcdWithCofactors{Expression::integer(1), a, b};
        CommonContent common = extract_common_content(a, b);
        std::optional<std::int64_t> xi =
            evaluation_point(search_bound(common.a, common.b), common.a, common.b, variables);
        for (int attempt = 0; attempt < kAttempts && xi; ++attempt, xi = next_evaluation_point(*xi)) {
            Expression ea = evaluate_at(common.a, variables, *xi).simplify();
            Expression eb = evaluate_at(common.b, variables, *xi).simplify();
            if (ea.is_zero() || eb.is_zero()) continue;
            std::optional<GcdWithCofactors> image = run(ea, eb, variables.subspan(1));
            if (!image) continue;
            if (auto found = verified(
                    common.a, common.b, lift(image->gcd, *xi, variables),
                    [&] { return lift(image->cofactor_a, *xi, variables); },
                    [&] { return lift(image->cofactor_b, *xi, variables); }))
                return with_content(std::move(*found), common.content);
        }
        return std::nullopt;
    }

private:
    int calls_ = 0;
};

// The value of an Integer after simplification, else 0.
mpz_class integer_value_or_zero(const Expression& e) {
    Expression simplified = e.simplify();
    if (simplified.is_number() && simplified.as_number().is_integer())
        return mpz_class(static_cast<long>(simplified.as_number().as_integer()));
    return 0;
}

// The size of a remainder in v: its degree, then how many terms reach it.
std::pair<std::int64_t, std::size_t> remainder_size(const Expression& e, const Symbol& v) {
    const std::int64_t degree = poly::degree_of(e, v);
    if (!e.is_add()) return {degree, 1};
    const auto top = std::count_if(e.operands().begin(), e.operands().end(),
                                   [&](const Expression& t) { return poly::degree_of(t, v) == degree; });
    return {degree, static_cast<std::size_t>(top)};
}

// The Euclidean remainder sequence in one variable; nothing when a division
// makes no progress.  Where the leading terms do not cancel outright (the
// division's general rule leaves y + x·y + y·(-1 - x) as it is), the
// remainders would grow without end: a remainder that is not smaller than
// its dividend counts as no progress too.
std::optional<Expression> euclidean_gcd(const Expression& p1, const Expression& p2, const Symbol& v) {
    Expression a = p1, b = p2;
    for (int step = 0; !b.is_zero(); ++step) {
        Expression r = polynomial_long_division(a, b, v).second;
        if (r == a || step == kMaxEuclidSteps || (!r.is_zero() && !(remainder_size(r, v) < remainder_size(a, v))))
            return std::nullopt;
        a = std::exchange(b, std::move(r));
    }
    Expression lead = multivariate::leading_coefficient(a, v);
    if (lead.is_number() && lead.as_number().is_integer() && lead.as_number().as_integer() < 0)
        return simplify_multiplication({Expression::integer(-1), a}).simplify();
    return a;
}

// Whether the chain's answer g names the same gcd as the exact one: over the
// integers equal up to sign (a common integer factor counts), over the
// rationals, where a gcd is fixed only up to a constant, equal up to a
// constant factor.
bool same_gcd(const Expression& g, const ExactGcd& exact, bool over_integers) {
    std::optional<PolynomialFraction> pg = to_polynomial(g, exact.variables);
    std::optional<PolynomialFraction> pe = to_polynomial(exact.gcd, exact.variables);
    if (!pg || !pe) return false;
    if (!over_integers) return primitive_form(pg->numerator) == primitive_form(pe->numerator);
    return pg->denominator == 1 && (pg->numerator == pe->numerator || pg->numerator == pe->numerator.negated());
}

bool has_integer_coefficients(const Expression& e, std::span<const Symbol> variables) {
    std::optional<PolynomialFraction> p = to_polynomial(e, variables);
    return p && p->denominator == 1;
}

// The chain before the exact check: trivial cases, the heuristic, and for
// one variable the Euclidean sequence; nothing when all of them give up.
std::optional<Expression> heuristic_chain(const Expression& p1, const Expression& p2,
                                          std::span<const Symbol> variables) {
    if (auto g = trivial_gcd(p1, p2, variables)) return *g;
    if (variables.empty()) return std::nullopt;
    if (auto found = multivariate_gcd_with_cofactors(p1, p2, variables)) return found->gcd;
    if (p1.is_one() || p2.is_one()) return Expression::integer(1);
    if (variables.size() != 1) return std::nullopt;
    const Symbol& v = variables.front();
    if (!contains_variable(p1, v) && !contains_variable(p2, v)) return univariate_gcd(p1, p2);
    return euclidean_gcd(p1, p2, v);
}

}  // namespace

namespace multivariate {

std::optional<Expression> trivial_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
    if (a.is_zero()) return b;
    if (b.is_zero()) return a;
    if (a == b) return a;
    if (a.is_one() || b.is_one()) return Expression::integer(1);
    if (contains_any(a, variables) || contains_any(b, variables)) return std::nullopt;
    return univariate_gcd(a, b);
}

std::optional<GcdWithCofactors> univariate_case(const Expression& a, const Expression& b, const Symbol& v) {
    if (a.is_zero()) return GcdWithCofactors{b, Expression::integer(0), Expression::integer(1)};
    if (b.is_zero()) return GcdWithCofactors{a, Expression::integer(1), Expression::integer(0)};
    if (a.is_one() || b.is_one()) return GcdWithCofactors{Expression::integer(1), a, b};
    const bool a_has_v = contains_variable(a, v), b_has_v = contains_variable(b, v);
    if (!a_has_v && !b_has_v) {
        std::optional<Expression> g = univariate_gcd(a, b);
        if (!g) return std::nullopt;
        return from_gcd(a, b, std::move(*g));
    }
    if (a_has_v != b_has_v) return GcdWithCofactors{Expression::integer(1), a, b};
    std::optional<std::int64_t> da = degree_in(a, v), db = degree_in(b, v);
    CommonContent common = extract_common_content(a, b);
    if ((!da || *da == 0) && (!db || *db == 0))
        return GcdWithCofactors{integer_expression(common.content), common.a, common.b};
    const Symbol variables[] = {v};
    std::optional<std::int64_t> xi = evaluation_point(search_bound(common.a, common.b), common.a, common.b, variables);
    for (int attempt = 0; attempt < kAttempts && xi; ++attempt, xi = next_evaluation_point(*xi)) {
        mpz_class va = integer_value_or_zero(evaluate_at(common.a, variables, *xi));
        mpz_class vb = integer_value_or_zero(evaluate_at(common.b, variables, *xi));
        if (sgn(va) == 0 || sgn(vb) == 0) continue;
        mpz_class g;
        mpz_gcd(g.get_mpz_t(), va.get_mpz_t(), vb.get_mpz_t());
        if (auto found = verified(
                common.a, common.b, integer_to_polynomial(g, *xi, variables),
                [&] { return integer_to_polynomial(mpz_class(va / g), *xi, variables); },
                [&] { return integer_to_polynomial(mpz_class(vb / g), *xi, variables); }))
            return with_content(std::move(*found), common.content);
    }
    return std::nullopt;
}

std::optional<ExactGcd> exact_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
    // The listed variables first, in order, then every other symbol by name.
    poly::SymbolSet found;
    poly::collect_symbols(a, found);
    poly::collect_symbols(b, found);
    std::vector<Symbol> order;
    for (const Symbol& v : variables)
        if (found.erase(v) > 0) order.push_back(v);
    std::vector<Symbol> others(found.begin(), found.end());
    std::sort(others.begin(), others.end(), [](const Symbol& s, const Symbol& t) {
        return std::pair(s.text(), s.symbol_type) < std::pair(t.text(), t.symbol_type);
    });
    order.insert(order.end(), others.begin(), others.end());
    std::optional<PolynomialFraction> pa = to_polynomial(a, order), pb = to_polynomial(b, order);
    if (!pa || !pb) return std::nullopt;
    RecursivePolynomial g = gcd(pa->numerator, pb->numerator);
    // Over the rationals a gcd is fixed only up to a constant: the primitive one.
    if ((pa->denominator != 1 || pb->denominator != 1) && !g.is_zero())
        g = *divide_exact(g, RecursivePolynomial::constant(order.size(), integer_content(g)));
    Expression written = to_expression(g, order);
    return ExactGcd{std::move(order), std::move(written)};
}

}  // namespace multivariate

std::optional<GcdWithCofactors> multivariate_gcd_with_cofactors(const Expression& a, const Expression& b,
                                                                std::span<const Symbol> variables) {
    if (variables.empty()) return std::nullopt;
    return Heuristic().run(a, b, variables);
}

Expression multivariate_gcd(const Expression& p1, const Expression& p2, std::span<const Symbol> variables) {
    std::optional<Expression> g = heuristic_chain(p1, p2, variables);
    if (g && (p1.is_one() || p2.is_one())) return *g;
    std::optional<ExactGcd> exact = exact_gcd(p1, p2, variables);
    // Where nothing decides (operands that are no polynomials), the gcd
    // stays the unevaluated call rather than claiming 1.
    if (!exact) return g ? *g : Expression::function("gcd", {p1, p2});
    // The chain's answer stands where it names the same gcd in another form
    // (2·(x + 1) for 2·x + 2 and 4·x + 4); 1, or a divisor that misses a
    // factor, gives way to the exact gcd.
    const bool over_integers = has_integer_coefficients(p1, exact->variables) &&
                               has_integer_coefficients(p2, exact->variables);
    if (g && !g->is_one() && same_gcd(*g, *exact, over_integers)) return *g;
    return exact->gcd;
}

}  // namespace zentrope
