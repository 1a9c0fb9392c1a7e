/*
 * Integrates a rational function of x exactly. split_fraction separates the x-dependent factors
 * with negative integer powers into a denominator, and read_polynomial reads the numerator as a
 * KeyedPolynomial whose x-free parts are carried as keys; each denominator base must read with
 * rational coefficients. factor_denominator factors the product into linear and root-free
 * quadratic powers, and factor_shares precomputes, for each power φ^m, the inverse of its cofactor
 * modulo φ^m. Each keyed numerator term is divided by the denominator: its quotient is integrated
 * as a polynomial, and its remainder is split into per-factor numerators, written as digits in
 * powers of φ and integrated into logarithms, powers and arctangents. Everything is collected in
 * an Antiderivative that sums coefficients per basis function and simplifies once; a lone
 * first-power quadratic with symbolic coefficients instead goes through
 * integrate_over_symbolic_quadratic.
 */
#include "calculus/integrals/rational_functions.hpp"

#include <algorithm>
#include <cmath>

#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/search_strategies.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/poly/squarefree.hpp"
#include "core/polynomial/roots/polynomial_roots.hpp"
#include "evaluation/eval_numeric.hpp"
#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {
namespace {

using namespace notation;


// ---- Reading polynomials ----

// A polynomial in x whose coefficients are rational combinations of x-free
// parts: Σ key·polynomial, each key a canonical x-free expression that is not
// a number (the key 1 holds the purely rational part).  Keys are distinct.
struct KeyedTerm {
    Expression key;
    // Never zero inside a KeyedPolynomial, because add_term drops any term whose sum cancels.
    RationalPolynomial polynomial;
};
using KeyedPolynomial = std::vector<KeyedTerm>;

// Products of keys can grow without limit; beyond this many the reading
// gives up.
constexpr std::size_t kMaxKeys = 32;

// The key of the purely rational part, written as the integer 1 by split_key and unit_polynomial.
bool is_unit_key(const Expression& key) { return key.is_integer(1); }

// Merges p into the term with the same key and erases that term if the sum cancels to zero, so
// keys stay distinct and no stored polynomial is zero; a zero p changes nothing.
void add_term(KeyedPolynomial& sum, const Expression& key, const RationalPolynomial& p) {
    if (p.is_zero()) return;
    for (auto it = sum.begin(); it != sum.end(); ++it) {
        if (it->key != key) continue;
        it->polynomial = it->polynomial + p;
        if (it->polynomial.is_zero()) sum.erase(it);
        return;
    }
    sum.push_back({key, p});
}

// The largest degree among the terms, or -1 for an empty sum, which is the zero polynomial.
std::int64_t degree_of(const KeyedPolynomial& p) {
    std::int64_t degree = -1;
    for (const KeyedTerm& term : p) degree = std::max(degree, term.polynomial.degree());
    return degree;
}

// A canonical x-free expression as key·value: an exact number is the key 1
// with its value, a product led by an exact number gives that number to the
// value.
std::pair<Expression, mpq_class> split_key(const Expression& s) {
    // Examples: 5 gives (1, 5), 3·y gives (y, 3) and y·z gives (y·z, 1).
    if (std::optional<mpq_class> value = exact_value(s)) return {integer(1), *value};
    if (s.is_mul() && s.operands().size() >= 2) {
        if (std::optional<mpq_class> value = exact_value(s.operands()[0])) {
            ExprList rest(s.operands().begin() + 1, s.operands().end());
            return {rest.size() == 1 ? rest[0] : Expression::mul(std::move(rest)), *value};
        }
    }
    return {s, mpq_class(1)};
}

// The degree cap is tested before any multiplication, so large products fail cheaply. A unit key
// on either side keeps the other key as it is; otherwise the keys are multiplied and re-split, so
// a key product that simplifies to a number folds into the unit key and a leading numeric factor
// moves into the polynomial. Fails when the result holds more than kMaxKeys keys.
std::optional<KeyedPolynomial> product_of(const KeyedPolynomial& a, const KeyedPolynomial& b) {
    if (degree_of(a) + degree_of(b) > kMaxRationalFunctionDegree) return std::nullopt;
    KeyedPolynomial product;
    for (const KeyedTerm& s : a) {
        for (const KeyedTerm& t : b) {
            if (is_unit_key(s.key) || is_unit_key(t.key)) {
                add_term(product, is_unit_key(s.key) ? t.key : s.key, s.polynomial * t.polynomial);
                continue;
            }
            auto [key, value] = split_key(times(s.key, t.key));
            add_term(product, key, (s.polynomial * t.polynomial).scaled(value));
        }
    }
    if (product.size() > kMaxKeys) return std::nullopt;
    return product;
}

// Simplifies e first, so the key is in the canonical form that add_term compares; a zero value
// yields the empty, zero polynomial.
KeyedPolynomial constant_part(const Expression& e) {
    auto [key, value] = split_key(e.simplify());
    if (sgn(value) == 0) return {};
    return {{std::move(key), RationalPolynomial::constant(value)}};
}

KeyedPolynomial unit_polynomial(RationalPolynomial p) { return {{integer(1), std::move(p)}}; }

// Sums, products and non-negative Integer powers are read part by part;
// every other node must be free of x and is a constant part as a whole.
std::optional<KeyedPolynomial> read_polynomial(const Expression& e, const Symbol& x) {
    // Recursion follows the expression tree, so each call checks the stack depth.
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Symbol:
            if (is_symbol(e, x)) return unit_polynomial(RationalPolynomial::monomial(1, 1));
            return constant_part(e);
        case ExprKind::Add: {
            KeyedPolynomial sum;
            for (const Expression& term : e.operands()) {
                std::optional<KeyedPolynomial> p = read_polynomial(term, x);
                if (!p) return std::nullopt;
                for (const KeyedTerm& t : *p) add_term(sum, t.key, t.polynomial);
                // Each addend may bring new keys, so the key count is capped as the sum grows.
                if (sum.size() > kMaxKeys) return std::nullopt;
            }
            return sum;
        }
        case ExprKind::Mul: {
            // Starts from the constant 1 and multiplies each factor in; a factor that fails to
            // read, or a product over the degree or key cap, declines the whole expression.
            KeyedPolynomial product = unit_polynomial(RationalPolynomial::constant(1));
            for (const Expression& factor : e.operands()) {
                std::optional<KeyedPolynomial> p = read_polynomial(factor, x);
                if (!p) return std::nullopt;
                std::optional<KeyedPolynomial> next = product_of(product, *p);
                if (!next) return std::nullopt;
                product = std::move(*next);
            }
            return product;
        }
        case ExprKind::Pow: {
            const Expression& k = e.exponent();
            // Negative, fractional or symbolic exponents fall through to the x-free test below, so
            // x^(-1) and x^(1/2) are refused while y^(1/2) becomes a constant part.
            if (!k.is_number() || !k.as_number().is_integer() || k.as_number().as_integer() < 0) break;
            const std::int64_t n = k.as_number().as_integer();
            // Exponents above the degree cap also fall through, and a base containing x then fails
            // the x-free test.
            if (n > kMaxRationalFunctionDegree) break;
            std::optional<KeyedPolynomial> base = read_polynomial(e.base(), x);
            if (!base) return std::nullopt;
            KeyedPolynomial result = unit_polynomial(RationalPolynomial::constant(1));
            // Repeated multiplication by the base; the loop stops early once the result is the
            // zero polynomial, and an exponent of 0 leaves the constant 1.
            for (std::int64_t i = 0; i < n && !result.empty(); ++i) {
                std::optional<KeyedPolynomial> next = product_of(result, *base);
                if (!next) return std::nullopt;
                result = std::move(*next);
            }
            return result;
        }
        default: break;
    }
    // Any other node that contains x, such as sin(x), makes the reading fail.
    if (!is_free_of_variable(e, x)) return std::nullopt;
    return constant_part(e);
}

// The polynomial when every coefficient is rational.
std::optional<RationalPolynomial> rational_part(const KeyedPolynomial& p) {
    // The empty keyed polynomial is zero and counts as rational; any key other than 1 means a
    // symbolic coefficient.
    if (p.empty()) return RationalPolynomial();
    if (p.size() != 1 || !is_unit_key(p[0].key)) return std::nullopt;
    return p[0].polynomial;
}

// ---- Numerator and denominator ----

struct DenominatorPower {
    Expression base;
    // At least 1 and, after the caps in add_denominator, at most kMaxRationalFunctionDegree
    // squared.
    std::uint64_t multiplicity;
};

// f as numerator factors over a list of x-dependent powers; the numerator factors are multiplied
// back together before reading.
struct Fraction {
    ExprList numerator;
    std::vector<DenominatorPower> denominator;
};

// base^multiplicity in the denominator: a product base is split into its
// factors, x-free factors move to the numerator as reciprocals.
bool add_denominator(const Expression& base, std::uint64_t multiplicity, const Symbol& x, Fraction& fraction) {
    // Example: ((x+1)^2·y)^(-3) sends y^(-3) to the numerator and records x+1 with multiplicity 6.
    check_stack_depth();
    if (is_free_of_variable(base, x)) {
        // The x-free part keeps the full negative power, so the value of the fraction is
        // unchanged.
        fraction.numerator.push_back(power(base, Expression::number(integer_number(-mpz_class(multiplicity)))));
        return true;
    }
    if (base.is_mul()) {
        for (const Expression& factor : base.operands())
            if (!add_denominator(factor, multiplicity, x, fraction)) return false;
        return true;
    }
    if (base.is_pow() && base.exponent().is_number() && base.exponent().as_number().is_integer() &&
        base.exponent().as_number().as_integer() > 0) {
        const auto k = static_cast<std::uint64_t>(base.exponent().as_number().as_integer());
        // Both numbers are capped before multiplying, so multiplicity·k stays within 64·64 and
        // cannot overflow; a further nested power with a multiplicity already above the cap is
        // refused.
        if (k > static_cast<std::uint64_t>(kMaxRationalFunctionDegree) ||
            multiplicity > static_cast<std::uint64_t>(kMaxRationalFunctionDegree))
            return false;
        return add_denominator(base.base(), multiplicity * k, x, fraction);
    }
    // Any other x-dependent base, such as a sum, is kept whole and read as a polynomial later.
    fraction.denominator.push_back({base, multiplicity});
    return true;
}

// The k of a factor b^(-k) with an integer k from 1 to kMaxRationalFunctionDegree; any other
// factor is not a denominator power.
std::optional<std::uint64_t> negative_power(const Expression& factor) {
    if (!factor.is_pow() || !factor.exponent().is_number() || !factor.exponent().as_number().is_integer())
        return std::nullopt;
    const std::int64_t e = factor.exponent().as_number().as_integer();
    if (e >= 0 || e < -kMaxRationalFunctionDegree) return std::nullopt;
    return static_cast<std::uint64_t>(-e);
}

// A non-product f is treated as its single factor. A factor counts as a denominator power only
// when its exponent qualifies and its base holds x, so y^(-2) stays in the numerator as a constant
// part. Fails only when add_denominator refuses a nested power.
std::optional<Fraction> split_fraction(const Expression& f, const Symbol& x) {
    Fraction fraction;
    const ExprList single{f};
    const ExprList& factors = f.is_mul() ? f.operands() : single;
    for (const Expression& factor : factors) {
        std::optional<std::uint64_t> k = negative_power(factor);
        if (k && !is_free_of_variable(factor.base(), x)) {
            if (!add_denominator(factor.base(), *k, x, fraction)) return std::nullopt;
        } else {
            fraction.numerator.push_back(factor);
        }
    }
    return fraction;
}

// ---- Factoring the denominator ----

bool same_factor(const DenominatorFactor& a, const DenominatorFactor& b) {
    // Equal when both are linear with the same root, or both quadratic with equal b and c;
    // multiplicities are not compared, because factor_denominator sums them.
    if (a.index() != b.index()) return false;
    if (const auto* linear = std::get_if<LinearFactor>(&a)) return linear->root == std::get<LinearFactor>(b).root;
    const auto& qa = std::get<QuadraticFactor>(a);
    const auto& qb = std::get<QuadraticFactor>(b);
    return qa.b == qb.b && qa.c == qb.c;
}

// A reference to the multiplicity of whichever alternative f holds, so it can be updated in place.
std::uint64_t& multiplicity_of(DenominatorFactor& f) {
    return std::visit([](auto& factor) -> std::uint64_t& { return factor.multiplicity; }, f);
}

// The monic polynomial of a factor (without its multiplicity).
RationalPolynomial factor_polynomial(const DenominatorFactor& f) {
    // Coefficients run from the constant term up: x − root, or x^2 + b·x + c.
    if (const auto* linear = std::get_if<LinearFactor>(&f)) return RationalPolynomial({-linear->root, mpq_class(1)});
    const auto& quadratic = std::get<QuadraticFactor>(f);
    return RationalPolynomial({quadratic.c, quadratic.b, mpq_class(1)});
}

// ---- Partial fractions ----

// Coefficients of the antiderivative: each basis function (a logarithm, an
// arctangent, a power of a factor, a power of x) with its coefficient as a
// sum of key·rational.
class Antiderivative {
public:
    // A zero q adds nothing. A basis seen before gets the new term appended to its coefficient
    // list, so one logarithm added under keys 1 and y ends up with a coefficient that sums both.
    void add(const Expression& basis, const Expression& key, const mpq_class& q) {
        if (sgn(q) == 0) return;
        Expression term = is_unit_key(key) ? fraction(q) : times(fraction(q), key);
        for (auto& [known, coefficient] : terms_) {
            if (known == basis) {
                coefficient.push_back(std::move(term));
                return;
            }
        }
        terms_.push_back({basis, ExprList{std::move(term)}});
    }

    // Consumes the collected terms: each basis is multiplied by the sum of its coefficient list,
    // and the whole sum is simplified once at the end.
    Expression build() && {
        ExprList sum;
        for (auto& [basis, coefficient] : terms_) sum.push_back(times(Expression::add(std::move(coefficient)), basis));
        return Expression::add(std::move(sum)).simplify();
    }

private:
    // Bases in first-seen order, each with its coefficient terms not yet summed.
    std::vector<std::pair<Expression, ExprList>> terms_;
};

// One factor power φ^m of the denominator with the inverse of its cofactor
// D/φ^m modulo φ^m: the numerator P of φ^m's share P/φ^m of R/D is R times
// that inverse, reduced modulo φ^m.
struct FactorShare {
    DenominatorFactor factor;
    RationalPolynomial base;       // φ, monic
    RationalPolynomial full;       // φ^m
    RationalPolynomial inverse;    // (D/φ^m)⁻¹ mod φ^m
};

// Fails when some cofactor has no inverse modulo its factor power, which happens exactly when the
// two share a common factor.
std::optional<std::vector<FactorShare>> factor_shares(const FactoredDenominator& d) {
    std::vector<FactorShare> shares;
    for (const DenominatorFactor& f : d.factors) {
        RationalPolynomial base = factor_polynomial(f);
        // full is φ^m for this factor's multiplicity m.
        RationalPolynomial full = power(base, std::visit([](const auto& g) { return g.multiplicity; }, f));
        shares.push_back({f, std::move(base), std::move(full), {}});
    }
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // The cofactor starts at D's leading coefficient, since D = leading·Π φ^m, and each
        // product is reduced modulo φ_i^m at once to keep degrees low. Example: for D = x^2 − 1
        // with factors x − 1 and x + 1, the cofactor of x − 1 is x + 1, which reduces to 2 with
        // inverse 1/2; the cofactor of x + 1 reduces to −2 with inverse −1/2.
        RationalPolynomial cofactor = RationalPolynomial::constant(d.leading);
        for (std::size_t j = 0; j < shares.size(); ++j)
            if (j != i) cofactor = divide(cofactor * shares[j].full, shares[i].full).remainder;
        std::optional<RationalPolynomial> inverse = inverse_modulo(cofactor, shares[i].full);
        if (!inverse) return std::nullopt;
        shares[i].inverse = std::move(*inverse);
    }
    return shares;
}

// ln|u|, the basis for a first-power linear factor, which holds on both sides of the root.
Expression log_abs_of(Expression u) { return call("ln", call("abs", std::move(u))); }

// ∫ P/(x − r)^m for P of degree < m, written in powers of (x − r).
void integrate_linear_share(const LinearFactor& f, const RationalPolynomial& base, std::vector<RationalPolynomial> digits,
                            const Expression& key, const Symbol& x, Antiderivative& out) {
    const Expression shifted = to_expression(base, x);
    // digits has m entries, each a constant because φ is linear; digit k multiplies (x − r)^k and
    // so leaves c/(x − r)^(m − k).
    const std::uint64_t m = f.multiplicity;
    for (std::uint64_t k = 0; k < m; ++k) {
        const mpq_class c = digits[k].coefficient(0);
        const std::uint64_t j = m - k;  // the power of (x − r) under c
        if (j == 1) {
            out.add(log_abs_of(shifted), key, c);
        } else {
            // For j ≥ 2, ∫ c·(x − r)^(−j) = c/(1 − j)·(x − r)^(1 − j); for m = 3 and k = 0 the
            // exponent is −2 and the coefficient is c/(−2).
            const mpz_class raised = 1 - mpz_class(static_cast<unsigned long>(j));
            out.add(power(shifted, fraction(mpq_class(raised))), key, c / mpq_class(raised));
        }
    }
}

// ∫ dx/φ^j = Σ_{i<j} alpha_i·(2x + B)·φ^{-i} + beta·J for φ = x^2 + B·x + C,
// Δ = 4C − B^2 and J = ∫ dx/φ, from
// I_j = (2x + B)/((j − 1)·Δ·φ^{j−1}) + 2(2j − 3)/((j − 1)·Δ)·I_{j−1}.
struct QuadraticReduction {
    std::vector<mpq_class> alpha;  // alpha[i − 1] for φ^{-i}
    mpq_class beta;
};

// Starts from I_1 = J, with no alpha and beta 1, and applies the recurrence for n = 2…j.
// Everything carried from I_{n−1} is scaled by 2(2n − 3)/((n − 1)Δ), and the new term for
// φ^{−(n−1)} gets 1/((n − 1)Δ). Example for j = 2: alpha = [1/Δ] and beta = 2/Δ. Δ is positive,
// and so non-zero, for a quadratic without real roots.
QuadraticReduction reduce_quadratic_power(std::uint64_t j, const mpq_class& delta) {
    QuadraticReduction r{{}, mpq_class(1)};
    for (std::uint64_t n = 2; n <= j; ++n) {
        const mpq_class step = mpq_class(static_cast<unsigned long>(n - 1)) * delta;
        const mpq_class carried = mpq_class(2 * (2 * static_cast<long>(n) - 3)) / step;
        for (mpq_class& a : r.alpha) a *= carried;
        r.beta *= carried;
        r.alpha.push_back(1 / step);
    }
    return r;
}

// ∫ P/φ^m for P of degree < 2m, written in powers of φ.
void integrate_quadratic_share(const QuadraticFactor& f, const RationalPolynomial& base,
                               std::vector<RationalPolynomial> digits, const Expression& key, const Symbol& x,
                               Antiderivative& out) {
    // digits[k] is a·x + b over φ^(m − k); its φ'/φ^j part gives a logarithm or a power, and the
    // remainder goes through the reduction.
    const Expression phi = to_expression(base, x);
    const Expression twice_x_plus_b = to_expression(RationalPolynomial({f.b, mpq_class(2)}), x);
    const mpq_class delta = 4 * f.c - f.b * f.b;
    // For a factor without real roots, b^2 − 4c is a negative number, so this integral exists; it
    // is built once per factor and reused for every digit.
    const Expression reciprocal = *integrate_quadratic_reciprocal(fraction(f.b), fraction(f.c), x);
    const std::uint64_t m = f.multiplicity;
    for (std::uint64_t k = 0; k < m; ++k) {
        const std::uint64_t j = m - k;
        const mpq_class a = digits[k].coefficient(1), b = digits[k].coefficient(0);
        // (a·x + b)/φ^j = (a/2)·φ'/φ^j + (b − a·B/2)/φ^j.
        const mpq_class log_part = a / 2, rest = b - a * f.b / 2;
        if (j == 1) {
            // φ has no real roots and leading coefficient 1, so it stays positive and its
            // logarithm needs no absolute value.
            out.add(call("ln", phi), key, log_part);
        } else {
            const mpz_class raised = 1 - mpz_class(static_cast<unsigned long>(j));
            out.add(power(phi, fraction(mpq_class(raised))), key, log_part / mpq_class(raised));
        }
        // rest·I_j spreads over the terms (2x + B)·φ^(−i) and the arctangent J.
        const QuadraticReduction reduction = reduce_quadratic_power(j, delta);
        for (std::size_t i = 0; i < reduction.alpha.size(); ++i) {
            const Expression inverse_power = fraction(mpq_class(-static_cast<long>(i + 1)));
            out.add(times(twice_x_plus_b, power(phi, inverse_power)), key, rest * reduction.alpha[i]);
        }
        out.add(reciprocal, key, rest * reduction.beta);
    }
}

// P = Σ_k digits[k]·φ^k with each digit of lower degree than φ.
std::vector<RationalPolynomial> digits_in_base(RationalPolynomial p, const RationalPolynomial& phi, std::uint64_t count) {
    // Repeated division by φ: each remainder is the next digit, and the quotient carries on.
    // Example: P = 2x + 5, φ = x + 1 and count 2 give the digits [3, 2], since 2x + 5 = 3 + 2·(x +
    // 1).
    std::vector<RationalPolynomial> digits;
    for (std::uint64_t k = 0; k < count; ++k) {
        RationalDivision step = divide(p, phi);
        digits.push_back(std::move(step.remainder));
        p = std::move(step.quotient);
    }
    return digits;
}

// Coefficient i of x^i integrates to x^(i+1)/(i+1), so 3 at i = 2 adds x^3 with coefficient 1; the
// first power is written as x itself.
void add_polynomial_part(const RationalPolynomial& q, const Expression& key, const Symbol& x, Antiderivative& out) {
    for (std::size_t i = 0; i < q.coefficients().size(); ++i) {
        const auto raised = static_cast<unsigned long>(i + 1);
        const Expression monomial =
            raised == 1 ? Expression::symbol(x) : power(Expression::symbol(x), Expression::integer(static_cast<std::int64_t>(raised)));
        out.add(monomial, key, q.coefficients()[i] / mpq_class(raised));
    }
}

// ---- Denominators with symbolic coefficients ----

// The coefficient of x^i as an expression: Σ key·coefficient.
Expression coefficient_expression(const KeyedPolynomial& p, std::size_t i) {
    // Each key times its rational coefficient: keys 1 and y with coefficients 2 and 3 give 2 + 3·y
    // after simplification.
    ExprList terms;
    for (const KeyedTerm& t : p) terms.push_back(times(t.key, fraction(t.polynomial.coefficient(i))));
    return Expression::add(std::move(terms)).simplify();
}

// ∫ (p·x + q)/(a·x^2 + b·x + c) for a rational a ≠ 0 and x-free p, q, b, c:
// (p/2)·ln(Q) + (q − p·b/2)·∫ dx/Q with Q the monic quadratic.
std::optional<Expression> integrate_over_symbolic_quadratic(const KeyedPolynomial& numerator,
                                                            const KeyedPolynomial& denominator, const Symbol& x) {
    // Only a quadratic over a polynomial of degree at most 1 is taken. The leading coefficient
    // must simplify to a non-zero exact number, so a·x^2 with a symbolic a declines.
    if (degree_of(denominator) != 2 || degree_of(numerator) > 1) return std::nullopt;
    std::optional<mpq_class> a = exact_value(coefficient_expression(denominator, 2));
    if (!a || sgn(*a) == 0) return std::nullopt;
    // Dividing the numerator and the denominator alike by a makes Q monic without changing the
    // quotient.
    const Expression scale = fraction(1 / *a);
    const Expression b = times(scale, coefficient_expression(denominator, 1)).simplify();
    const Expression c = times(scale, coefficient_expression(denominator, 0)).simplify();
    const Expression p = times(scale, coefficient_expression(numerator, 1)).simplify();
    const Expression q = times(scale, coefficient_expression(numerator, 0)).simplify();
    // Declines whenever that integral declines, as it does for a discriminant known to be
    // non-negative.
    std::optional<Expression> reciprocal = integrate_quadratic_reciprocal(b, c, x);
    if (!reciprocal) return std::nullopt;
    const Expression v = Expression::symbol(x);
    const Expression monic = Expression::add({power(v, integer(2)), times(b, v), c});
    const Expression log_part = times(times(fraction(mpq_class(1, 2)), p), call("ln", monic));
    const Expression rest = plus(q, times(fraction(mpq_class(-1, 2)), p, b));
    return plus(log_part, times(rest, std::move(*reciprocal))).simplify();
}

// c·t for each term t.
ExprList distributed(const Expression& c, const ExprList& terms) {
    // Lets the arctangent argument read s⁻¹·x + s⁻¹·b/2 term by term rather than as a product with
    // a sum.
    ExprList out;
    for (const Expression& t : terms) out.push_back(times(c, t));
    return out;
}

// Squares, positive numbers, and sums and products of them: never negative
// whatever real values the symbols take.
bool is_evidently_nonnegative(const Expression& e) {
    // Examples: y^2 + 4 and 3·z^4 qualify, y + 1 does not. Floats are excluded, and a power counts
    // by its even integer exponent alone, whatever its base.
    check_stack_depth();
    if (e.is_number()) return !e.as_number().is_float() && !e.as_number().is_negative();
    if (e.is_pow()) {
        const Expression& k = e.exponent();
        return k.is_number() && k.as_number().is_integer() && k.as_number().as_integer() % 2 == 0;
    }
    if (!e.is_add() && !e.is_mul()) return false;
    return std::all_of(e.operands().begin(), e.operands().end(), is_evidently_nonnegative);
}

// Whether a discriminant leaves the quadratic without real roots: exactly
// for an exact number, in floating point for any other value without symbols
// (π, a Float); one with symbols is taken as it comes unless it is evidently
// never negative (y^2 + 4).
bool is_known_negative_or_symbolic(const Expression& disc) {
    // Exact numbers decide exactly. A discriminant with symbols is accepted unless it is evidently
    // non-negative. Anything else is evaluated in double precision and passes only for a negative
    // result; a failed evaluation declines.
    if (disc.is_number() && !disc.as_number().is_float()) return disc.as_number().is_negative();
    if (any_reachable_node(disc, [](const Expression& node) { return node.is_symbol(); }))
        return !is_evidently_nonnegative(disc);
    std::variant<double, MathError> value = evaluate_to_f64(disc);
    return std::holds_alternative<double>(value) && std::get<double>(value) < 0;
}

}  // namespace

// Example: the powers (2x + 2)^1 and (x + 1)^2 give leading 2 and, once equal factors merge, one
// linear factor with root −1 and multiplicity 3.
std::optional<FactoredDenominator> factor_denominator(std::span<const std::pair<RationalPolynomial, std::uint64_t>> powers) {
    FactoredDenominator result{mpq_class(1), {}};
    std::vector<DenominatorFactor> found;
    for (const auto& [p, m] : powers) {
        // A zero base would make the whole denominator zero.
        if (p.is_zero()) return std::nullopt;
        // Each power contributes leading(p)^m to the overall leading coefficient, so the listed
        // factors can stay monic.
        mpq_class lead_power = 1;
        for (std::uint64_t i = 0; i < m; ++i) lead_power *= p.leading();
        result.leading *= lead_power;
        // A constant base only adds to leading.
        if (p.degree() == 0) continue;
        const std::vector<RationalPolynomial> parts = squarefree_decomposition(p);
        // Part i of the square-free decomposition divides p with multiplicity i + 1, so within p^m
        // it has multiplicity (i + 1)·m. factor_squarefree appends its factors to found and fails
        // for factors it cannot split.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].degree() > 0 && !factor_squarefree(parts[i], (i + 1) * m, found)) return std::nullopt;
    }
    // The same factor may come from different powers. Merging sums their multiplicities so each
    // irreducible factor is listed once, which the cofactor inverses in factor_shares need.
    for (DenominatorFactor& f : found) {
        bool merged = false;
        for (DenominatorFactor& known : result.factors) {
            if (same_factor(known, f)) {
                multiplicity_of(known) += multiplicity_of(f);
                merged = true;
                break;
            }
        }
        if (!merged) result.factors.push_back(std::move(f));
    }
    return result;
}

// Completes the square: x^2 + b·x + c = (x + b/2)^2 + k with k = c − b^2/4. Example b = 2, c = 4:
// disc = −12, k = 3 and u = x + 1, giving s⁻¹·arctan(s⁻¹·x + s⁻¹) with s⁻¹ = 1/√3 in the exact
// form.
std::optional<Expression> integrate_quadratic_reciprocal(const Expression& b, const Expression& c, const Symbol& x) {
    const Expression disc = plus(power(b, integer(2)), times(integer(-4), c)).simplify();
    if (!is_known_negative_or_symbolic(disc)) return std::nullopt;
    const Expression k = plus(c, times(fraction(mpq_class(-1, 4)), power(b, integer(2)))).simplify();
    const Expression u = plus(Expression::symbol(x), times(fraction(mpq_class(1, 2)), b)).simplify();
    // 1/s, exact and rationalised for a rational k: 2/√3 is (2/3)·3^(1/2).
    std::optional<mpq_class> exact_k = exact_value(k);
    // Without a rational k, the inverse stays symbolic as (√k)^(−1).
    const Expression inverse = exact_k ? exact_square_root(1 / *exact_k) : power(Expression::sqrt(k), integer(-1));
    const Expression argument =
        u.is_add() ? Expression::add(distributed(inverse, u.operands())) : times(inverse, u);
    return times(inverse, call("arctan", argument));
}

// All coefficients are rational, so everything goes under the unit key.
Expression integrate_polynomial(const RationalPolynomial& p, const Symbol& x) {
    Antiderivative out;
    add_polynomial_part(p, integer(1), x, out);
    return std::move(out).build();
}

std::optional<Expression> integrate_rational_function(const Expression& f, const Symbol& x) {
    check_stack_depth();
    std::optional<Fraction> fraction = split_fraction(f, x);
    if (!fraction || fraction->denominator.empty()) return std::nullopt;  // a polynomial
    // The numerator factors, including reciprocals moved over from the denominator, are multiplied
    // back and read as one keyed polynomial.
    std::optional<KeyedPolynomial> numerator = read_polynomial(Expression::mul(fraction->numerator), x);
    if (!numerator) return std::nullopt;
    // c·x^-k: the table and the basic rules answer.
    if (degree_of(*numerator) <= 0 && fraction->denominator.size() == 1 && is_symbol(fraction->denominator[0].base, x))
        return std::nullopt;

    std::vector<std::pair<RationalPolynomial, std::uint64_t>> powers;
    for (const DenominatorPower& d : fraction->denominator) {
        // Each base is read on its own, so its multiplicity reaches factor_denominator unexpanded.
        std::optional<KeyedPolynomial> base = read_polynomial(d.base, x);
        if (!base) return std::nullopt;
        std::optional<RationalPolynomial> rational = rational_part(*base);
        if (!rational) {
            // A base with symbolic coefficients is handled only as the sole denominator power, and
            // only to the first power.
            if (fraction->denominator.size() != 1 || d.multiplicity != 1) return std::nullopt;
            return integrate_over_symbolic_quadratic(*numerator, *base, x);
        }
        powers.emplace_back(std::move(*rational), d.multiplicity);
    }
    // The expanded D serves only the polynomial division and the degree caps; the partial
    // fractions use the factored form.
    RationalPolynomial denominator = RationalPolynomial::constant(1);
    for (const auto& [p, m] : powers) denominator = denominator * power(p, m);
    // A constant denominator, or one above the degree cap, is declined.
    if (denominator.degree() <= 0 || denominator.degree() > kMaxRationalFunctionDegree) return std::nullopt;
    if (degree_of(*numerator) > kMaxRationalFunctionDegree) return std::nullopt;

    std::optional<FactoredDenominator> factored = factor_denominator(powers);
    if (!factored) return std::nullopt;
    std::optional<std::vector<FactorShare>> shares = factor_shares(*factored);
    if (!shares) return std::nullopt;

    Antiderivative out;
    // By linearity, each key's rational polynomial is integrated on its own and filed under that
    // key; the shares depend only on D and are reused for every key.
    for (const KeyedTerm& term : *numerator) {
        // The quotient is the polynomial part; the remainder R has lower degree than D, as the
        // partial fractions need.
        RationalDivision division = divide(term.polynomial, denominator);
        add_polynomial_part(division.quotient, term.key, x, out);
        if (division.remainder.is_zero()) continue;
        for (const FactorShare& share : *shares) {
            // φ^m's numerator is P = R·(D/φ^m)⁻¹ mod φ^m, of lower degree than φ^m. With D = x^2 −
            // 1 and R = 1, this gives 1/2 for x − 1 and −1/2 for x + 1, so the result is
            // (1/2)·ln|x − 1| − (1/2)·ln|x + 1|.
            const RationalPolynomial p = divide(division.remainder * share.inverse, share.full).remainder;
            if (p.is_zero()) continue;
            const std::uint64_t m = std::visit([](const auto& g) { return g.multiplicity; }, share.factor);
            // m digits cover P, since its degree is below m·deg φ.
            std::vector<RationalPolynomial> digits = digits_in_base(p, share.base, m);
            if (const auto* linear = std::get_if<LinearFactor>(&share.factor))
                integrate_linear_share(*linear, share.base, std::move(digits), term.key, x, out);
            else
                integrate_quadratic_share(std::get<QuadraticFactor>(share.factor), share.base, std::move(digits),
                                          term.key, x, out);
        }
    }
    return std::move(out).build();
}

}  // namespace zentrope
