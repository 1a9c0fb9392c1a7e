// The exact gcd of recursive integer polynomials.
//
// 1. Integer contents come out first.
// 2. A heuristic by integer evaluation (GCDHEU, on unbounded integers)
//    proposes a common divisor h, verified by exact division.
// 3. The cofactors a/h and b/h are then shown to share no factor of positive
//    degree: for each variable, their images modulo a prime with every other
//    variable set to a number keep their degrees and have a constant gcd.
//    A common factor of positive degree would survive into such images, so
//    this is a proof, not a guess.
// 4. Where the proof does not go through (the heuristic missed a factor, or
//    an evaluation point was unlucky), a subresultant remainder sequence on
//    the cofactors finds what is left.  It is exact on its own but slow on
//    large coprime inputs, which steps 2 and 3 settle in a few evaluations.
#include <algorithm>
#include <cmath>
#include <utility>

#include "algebra/multivariate_gcd/recursive_polynomial.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"

namespace zentrope::multivariate {
namespace {

using Poly = RecursivePolynomial;
using Term = RecursivePolynomial::Term;

Poly one(std::size_t variables) { return Poly::constant(variables, 1); }

bool is_one(const Poly& p) {
    check_stack_depth();
    if (p.variables() == 0) return p.value() == 1;
    return p.terms().size() == 1 && p.terms().front().degree == 0 && is_one(p.terms().front().coefficient);
}

Poly power(const Poly& base, std::uint64_t k) {
    Poly result = one(base.variables());
    Poly square = base;
    while (k > 0) {
        if (k & 1) result = result * square;
        k >>= 1;
        if (k > 0) square = square * square;
    }
    return result;
}

Poly with_positive_lead(Poly p) { return p.leading_sign() < 0 ? p.negated() : p; }

// Every integer coefficient replaced by f(coefficient), zeros dropped.
template <typename F>
Poly map_integers(const Poly& p, F&& f) {
    check_stack_depth();
    if (p.variables() == 0) return Poly::constant(0, f(p.value()));
    std::vector<Term> out;
    out.reserve(p.terms().size());
    for (const Term& t : p.terms()) {
        Poly c = map_integers(t.coefficient, f);
        if (!c.is_zero()) out.push_back(Term{t.degree, std::move(c)});
    }
    return Poly::from_terms(p.variables(), std::move(out));
}

// p divided by an integer that divides every coefficient.
Poly divided_by_integer(const Poly& p, const mpz_class& d) {
    if (d == 1) return p;
    return map_integers(p, [&](const mpz_class& v) {
        mpz_class q;
        mpz_divexact(q.get_mpz_t(), v.get_mpz_t(), d.get_mpz_t());
        return q;
    });
}


// ---- The remainder sequence ----

// The gcd of the coefficients of the main variable.
Poly content(const Poly& p) {
    Poly c(p.variables() - 1);
    for (const Term& t : p.terms()) {
        c = gcd(c, t.coefficient);
        if (is_one(c)) break;
    }
    return c;
}

Poly primitive_part(const Poly& p, const Poly& c) {
    if (is_one(c)) return p;
    return divide_coefficients(p, c).value_or(p);
}

// lc(b)^(deg a - deg b + 1) · a reduced by b in the main variable.
Poly pseudo_remainder(const Poly& a, const Poly& b) {
    const Poly& lead = b.leading_coefficient();
    const std::uint64_t db = b.degree();
    std::uint64_t unused = a.degree() - db + 1;
    Poly r = a;
    while (!r.is_zero() && r.degree() >= db) {
        Poly cancelled = b.times_coefficient(r.leading_coefficient()).shifted(r.degree() - db);
        r = r.times_coefficient(lead) - cancelled;
        --unused;
    }
    return unused > 0 ? r.times_coefficient(power(lead, unused)) : r;
}

// The gcd of two primitive polynomials of positive degree, up to sign, by
// the subresultant remainder sequence: each remainder is divided by the
// factor the theory says it carries, which keeps coefficients small.
Poly subresultant_gcd(Poly a, Poly b) {
    if (a.degree() < b.degree()) std::swap(a, b);
    const std::size_t n = a.variables();
    Poly g = one(n - 1), h = one(n - 1);
    while (true) {
        const std::uint64_t delta = a.degree() - b.degree();
        Poly r = pseudo_remainder(a, b);
        if (r.is_zero()) break;
        if (r.degree() == 0) return one(n);
        a = std::move(b);
        // Exact by theory; any exact divisor keeps the sequence valid, so
        // the primitive part stands in should a division ever fail.
        std::optional<Poly> reduced = divide_coefficients(r, g * power(h, delta));
        b = reduced ? std::move(*reduced) : primitive_part(r, content(r));
        g = a.leading_coefficient();
        if (delta == 1) {
            h = g;
        } else if (delta > 1) {
            std::optional<Poly> next = divide_exact(power(g, delta), power(h, delta - 1));
            h = next ? std::move(*next) : one(n - 1);
            if (!next) g = one(n - 1);
        }
    }
    return primitive_part(b, content(b));
}

// The gcd by contents in the main variable and the subresultant sequence.
Poly remainder_sequence_gcd(const Poly& a, const Poly& b) {
    Poly ca = content(a), cb = content(b);
    Poly common = gcd(ca, cb);
    if (a.degree() == 0 || b.degree() == 0) return Poly::lifted(std::move(common));
    return subresultant_gcd(primitive_part(a, ca), primitive_part(b, cb)).times_coefficient(common);
}

// ---- The heuristic ----

// Every level retries up to six points, so failures deep down multiply;
// this bounds the whole search, after which the exact steps take over.
constexpr int kMaxHeuristicCalls = 64;
// Evaluation points grow with the coefficients and the degrees; past this
// size the remainder sequence is the cheaper way.
constexpr std::size_t kMaxPointBits = std::size_t{1} << 16;

mpz_class max_norm(const Poly& p) {
    check_stack_depth();
    if (p.variables() == 0) return abs(p.value());
    mpz_class highest = 0;
    for (const Term& t : p.terms()) highest = std::max(highest, max_norm(t.coefficient));
    return highest;
}

mpz_class ground_leading_coefficient(const Poly& p) {
    const Poly* level = &p;
    while (level->variables() > 0) level = &level->leading_coefficient();
    return level->value();
}

mpz_class power_of(const mpz_class& base, std::uint64_t k) {
    ensure_room_for_result(bits_of(base) * static_cast<double>(k));
    mpz_class out;
    mpz_pow_ui(out.get_mpz_t(), base.get_mpz_t(), static_cast<unsigned long>(k));
    return out;
}

// p with its main variable set to xi.
Poly evaluated(const Poly& p, const mpz_class& xi) {
    Poly value(p.variables() - 1);
    std::uint64_t degree = 0;
    for (auto t = p.terms().rbegin(); t != p.terms().rend(); ++t) {  // Horner, highest power first
        if (!value.is_zero()) value = value.scaled(power_of(xi, degree - t->degree));
        value = value + t->coefficient;
        degree = t->degree;
    }
    return value.scaled(power_of(xi, degree));
}

// The polynomial in one more variable, the new main one, whose value at xi
// is g: every coefficient read as balanced base-xi digits.
Poly interpolated(const Poly& g, const mpz_class& xi) {
    const mpz_class half = xi / 2;
    std::vector<Term> terms;
    Poly rest = g;
    for (std::uint64_t k = 0; !rest.is_zero(); ++k) {
        Poly digit = map_integers(rest, [&](const mpz_class& v) {
            mpz_class r;
            mpz_fdiv_r(r.get_mpz_t(), v.get_mpz_t(), xi.get_mpz_t());
            if (r > half) r -= xi;
            return r;
        });
        rest = divided_by_integer(rest - digit, xi);
        if (!digit.is_zero()) terms.push_back(Term{k, std::move(digit)});
    }
    return Poly::from_terms(g.variables() + 1, std::move(terms));
}

bool divides(const Poly& h, const Poly& p) { return divide_exact(p, h).has_value(); }

std::optional<Poly> primitive_heuristic_gcd(const Poly& a, const Poly& b, int& calls);

mpz_class common_integer_content(const Poly& a, const Poly& b) {
    mpz_class c;
    mpz_gcd(c.get_mpz_t(), integer_content(a).get_mpz_t(), integer_content(b).get_mpz_t());
    return c;
}

// A common divisor of a and b found through their values at large integer
// points (the gcd of the images, rebuilt from its digits), verified by
// division; nothing when no point gives one.  Their common integer content
// is part of it, so that the images' gcd carries what the outer level needs
// (x·(1 + y) has the image ξ·(1 + y)).
std::optional<Poly> heuristic_gcd(const Poly& a, const Poly& b, int& calls) {
    if (++calls > kMaxHeuristicCalls || a.is_zero() || b.is_zero()) return std::nullopt;
    if (a.variables() == 0) return gcd(a, b);
    const mpz_class content = common_integer_content(a, b);
    std::optional<Poly> h = primitive_heuristic_gcd(divided_by_integer(a, content), divided_by_integer(b, content), calls);
    if (!h) return std::nullopt;
    return h->scaled(content);
}

std::uint64_t degree_of_variable(const Poly& p, std::size_t index);

// Whether the points stay below kMaxPointBits all the way down: each level's
// point is about twice the largest coefficient of the level above, whose
// values at it grow by the degree times the point's size.  Where they would
// not, the search is not started at all.
bool heuristic_is_affordable(const Poly& a, const Poly& b) {
    double bits = static_cast<double>(std::min(mpz_sizeinbase(max_norm(a).get_mpz_t(), 2),
                                               mpz_sizeinbase(max_norm(b).get_mpz_t(), 2)));
    const double terms = static_cast<double>(std::max(a.term_count(), b.term_count()));
    for (std::size_t i = 0; i < a.variables(); ++i) {
        const double point_bits = bits + 6;
        if (point_bits > static_cast<double>(kMaxPointBits)) return false;
        const auto degree = static_cast<double>(std::min(degree_of_variable(a, i), degree_of_variable(b, i)));
        bits += std::log2(terms + 1) + degree * point_bits;
    }
    return true;
}

std::optional<Poly> primitive_heuristic_gcd(const Poly& a, const Poly& b, int& calls) {
    check_stack_depth();
    const mpz_class na = max_norm(a), nb = max_norm(b);
    const mpz_class la = abs(ground_leading_coefficient(a)), lb = abs(ground_leading_coefficient(b));
    mpz_class xi = std::max(mpz_class(2 * std::min(na, nb) + 29), mpz_class(2 * std::min(na / la, nb / lb) + 2));
    for (int attempt = 0; attempt < 6 && mpz_sizeinbase(xi.get_mpz_t(), 2) <= kMaxPointBits; ++attempt) {
        Poly ea = evaluated(a, xi), eb = evaluated(b, xi);
        if (!ea.is_zero() && !eb.is_zero()) {
            if (std::optional<Poly> image = heuristic_gcd(ea, eb, calls)) {
                Poly h = primitive_form(interpolated(*image, xi));
                if (divides(h, a) && divides(h, b)) return h;
                for (const auto& [p, ep, other] : {std::tie(a, ea, b), std::tie(b, eb, a)}) {
                    std::optional<Poly> cofactor_image = divide_exact(ep, *image);
                    if (!cofactor_image) continue;
                    std::optional<Poly> g = divide_exact(p, interpolated(*cofactor_image, xi));
                    if (g && divides(primitive_form(*g), other)) return primitive_form(*g);
                }
            }
        }
        mpz_class root;
        mpz_sqrt(root.get_mpz_t(), xi.get_mpz_t());
        mpz_sqrt(root.get_mpz_t(), root.get_mpz_t());
        xi = xi * 73794 * root / 27011;
    }
    return std::nullopt;
}

// ---- The proof that nothing is left ----

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

std::uint64_t degree_of_variable(const Poly& p, std::size_t index) {
    check_stack_depth();
    if (index == 0) return p.degree();
    std::uint64_t highest = 0;
    for (const Term& t : p.terms()) highest = std::max(highest, degree_of_variable(t.coefficient, index - 1));
    return highest;
}

// A fixed, well-spread value for variable j in attempt k at the main index i.
std::uint64_t point_value(std::size_t i, int k, std::size_t j) {
    std::uint64_t z = (i * 0x9e3779b97f4a7c15ULL) ^ (static_cast<std::uint64_t>(k) << 32) ^ (j + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return 1 + (z ^ (z >> 31)) % (kPrime - 1);
}

// Adds the image of p modulo kPrime, every variable but the one at `main`
// set to its point value, into `out` (coefficients of the main variable).
void add_image(const Poly& p, std::size_t level, std::size_t main, const std::vector<std::uint64_t>& point,
               const modular::Divisor& mod, std::uint64_t factor, std::uint64_t main_degree,
               std::vector<std::uint64_t>& out) {
    check_stack_depth();
    if (p.variables() == 0) {
        const std::uint64_t c = mpz_fdiv_ui(p.value().get_mpz_t(), kPrime);
        out[main_degree] = modular::add(out[main_degree], mod.mul(c, factor), kPrime);
        return;
    }
    for (const Term& t : p.terms()) {
        if (level == main)
            add_image(t.coefficient, level + 1, main, point, mod, factor, t.degree, out);
        else
            add_image(t.coefficient, level + 1, main, point, mod, mod.mul(modular::pow(point[level], t.degree, mod), factor),
                      main_degree, out);
    }
}

FiniteFieldPoly image(const Poly& p, std::size_t main, std::uint64_t degree, const std::vector<std::uint64_t>& point) {
    const modular::Divisor mod(kPrime);
    std::vector<std::uint64_t> coefficients(degree + 1, 0);
    add_image(p, 0, main, point, mod, 1, 0, coefficients);
    return FiniteFieldPoly::from_values(std::move(coefficients), kPrime);
}

// Whether the gcd of a and b is proven constant: for every variable in
// which both have positive degree, some image keeps both degrees and has a
// constant gcd.
bool provably_coprime(const Poly& a, const Poly& b) {
    const std::size_t n = a.variables();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t da = degree_of_variable(a, i), db = degree_of_variable(b, i);
        if (da == 0 || db == 0) continue;
        bool proven = false;
        for (int attempt = 0; attempt < 3 && !proven; ++attempt) {
            std::vector<std::uint64_t> point(n);
            for (std::size_t j = 0; j < n; ++j) point[j] = point_value(i, attempt, j);
            FiniteFieldPoly ia = image(a, i, da, point), ib = image(b, i, db, point);
            if (ia.degree() != da || ib.degree() != db) continue;  // a leading coefficient vanished there
            FieldResult<FiniteFieldPoly> g = ia.gcd(ib);
            const FiniteFieldPoly* common = std::get_if<FiniteFieldPoly>(&g);
            if (!common) continue;
            if (!common->is_constant()) return false;  // most likely a real common factor
            proven = true;
        }
        if (!proven) return false;
    }
    return true;
}

}  // namespace

Poly primitive_form(const Poly& p) {
    if (p.is_zero()) return p;
    return with_positive_lead(divided_by_integer(p, integer_content(p)));
}

Poly gcd(const Poly& a, const Poly& b) {
    check_stack_depth();
    const std::size_t n = a.variables();
    if (n == 0) {
        mpz_class g;
        mpz_gcd(g.get_mpz_t(), a.value().get_mpz_t(), b.value().get_mpz_t());
        return Poly::constant(0, g);
    }
    if (a.is_zero()) return with_positive_lead(b);
    if (b.is_zero()) return with_positive_lead(a);
    const mpz_class common = common_integer_content(a, b);
    const Poly pa = divided_by_integer(a, integer_content(a)), pb = divided_by_integer(b, integer_content(b));
    if (pa.is_constant() || pb.is_constant()) return Poly::constant(n, common);
    int calls = 0;
    Poly h = heuristic_is_affordable(pa, pb) ? heuristic_gcd(pa, pb, calls).value_or(one(n)) : one(n);
    const Poly ra = *divide_exact(pa, h), rb = *divide_exact(pb, h);
    if (!provably_coprime(ra, rb)) h = h * remainder_sequence_gcd(ra, rb);
    return with_positive_lead(h.scaled(common));
}

}  // namespace zentrope::multivariate
