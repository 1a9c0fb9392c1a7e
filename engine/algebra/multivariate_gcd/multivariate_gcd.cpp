// The multivariate gcd: the front over the exact gcd, and the heuristic's
// two branches as functions of their own.
#include "algebra/multivariate_gcd/multivariate_gcd.hpp"

#include <algorithm>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/properties.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using namespace multivariate;

constexpr int kAttempts = 6;
// Every level retries up to kAttempts points, so the work grows as 6^levels
// when inner levels keep failing; past five such levels the heuristic gives
// up.
constexpr int kMaxHeuristicCalls = 1 + 6 + 36 + 216 + 1296;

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
    if (content != 1) found.gcd = Expression::mul({notation::integer(content), std::move(found.gcd)}).simplify();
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
            if (is_exactly_zero(ea) || is_exactly_zero(eb)) continue;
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

// The order the exact gcd writes in: the listed variables that occur, in
// order, then every other symbol of a and b by name.
std::vector<Symbol> writing_order(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
    poly::SymbolSet found;
    poly::collect_symbols(a, found);
    poly::collect_symbols(b, found);
    std::vector<Symbol> order;
    for (const Symbol& v : variables)
        if (found.erase(v) > 0) order.push_back(v);
    std::vector<Symbol> others = sorted_symbols(found);
    order.insert(order.end(), others.begin(), others.end());
    return order;
}

// The gcd over the integers of a and b read in `order`, and whether both
// had integer coefficients; nothing when either is no polynomial.
struct IntegerGcd {
    SparsePolynomial gcd;
    bool over_integers;
};
std::optional<IntegerGcd> gcd_of_polynomials(const Expression& a, const Expression& b, std::span<const Symbol> order) {
    std::optional<SparsePolynomial> pa = expanded_polynomial(a, order), pb = expanded_polynomial(b, order);
    if (!pa || !pb) return std::nullopt;
    PolynomialFraction fa = over_common_denominator(*pa), fb = over_common_denominator(*pb);
    return IntegerGcd{integer_gcd(fa.numerator, fb.numerator), fa.denominator == 1 && fb.denominator == 1};
}

// The answers that need no computation and stand as they are.
std::optional<Expression> immediate_gcd(const Expression& a, const Expression& b) {
    if (is_exactly_zero(a)) return b;
    if (is_exactly_zero(b)) return a;
    if (a == b) return a;
    if (a.is_one() || b.is_one()) return Expression::integer(1);
    return std::nullopt;
}

// The exact gcd as the front writes it.  Over the rationals, where a gcd is
// fixed only up to a constant, its primitive part.  Over the integers the
// expanded gcd, except with listed variables where the common content c of
// the operands' integer leaves divides it and leaves a quotient P of leaf
// content 1: then c in front of P, the product left undistributed
// (2·(x + 1) for 2·x + 2 and 4·x + 4), the form the heuristic gives.
Expression written_gcd(const IntegerGcd& found, std::span<const Symbol> order, const Expression& a,
                       const Expression& b, bool variables_listed) {
    if (!found.over_integers) return canonical_expression(primitive_form(found.gcd), order);
    const mpz_class c = variables_listed ? extract_common_content(a, b).content : mpz_class(1);
    if (c != 1 && mpz_divisible_p(integer_content(found.gcd).get_mpz_t(), c.get_mpz_t())) {
        Expression rest = canonical_expression(divided_by_integer(found.gcd, c), order);
        if (content(rest) == 1) return Expression::mul({notation::integer(c), std::move(rest)}).simplify();
    }
    return canonical_expression(found.gcd, order);
}

}  // namespace

namespace multivariate {

std::optional<Expression> trivial_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
    if (is_exactly_zero(a)) return b;
    if (is_exactly_zero(b)) return a;
    if (a == b) return a;
    if (a.is_one() || b.is_one()) return Expression::integer(1);
    if (contains_any(a, variables) || contains_any(b, variables)) return std::nullopt;
    return univariate_gcd(a, b);
}

std::optional<GcdWithCofactors> univariate_case(const Expression& a, const Expression& b, const Symbol& v) {
    if (is_exactly_zero(a)) return GcdWithCofactors{b, Expression::integer(0), Expression::integer(1)};
    if (is_exactly_zero(b)) return GcdWithCofactors{a, Expression::integer(1), Expression::integer(0)};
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
        return GcdWithCofactors{notation::integer(common.content), common.a, common.b};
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
    std::vector<Symbol> order = writing_order(a, b, variables);
    std::optional<IntegerGcd> found = gcd_of_polynomials(a, b, order);
    if (!found) return std::nullopt;
    Expression written = canonical_expression(found->over_integers ? found->gcd : primitive_form(found->gcd), order);
    return ExactGcd{std::move(order), std::move(written)};
}

}  // namespace multivariate

std::optional<GcdWithCofactors> multivariate_gcd_with_cofactors(const Expression& a, const Expression& b,
                                                                std::span<const Symbol> variables) {
    if (variables.empty()) return std::nullopt;
    return Heuristic().run(a, b, variables);
}

Expression multivariate_gcd(const Expression& p1, const Expression& p2, std::span<const Symbol> variables) {
    if (std::optional<Expression> g = immediate_gcd(p1, p2)) return *g;
    const std::vector<Symbol> order = writing_order(p1, p2, variables);
    std::optional<IntegerGcd> exact = gcd_of_polynomials(p1, p2, order);
    // Where nothing decides (operands that are no polynomials), the gcd
    // stays the unevaluated call rather than claiming 1.
    if (!exact) return trivial_gcd(p1, p2, variables).value_or(Expression::function("gcd", {p1, p2}));
    return written_gcd(*exact, order, p1, p2, !variables.empty());
}

}  // namespace zentrope
