// The modular gcd of integer polynomials.
//
// With x a main variable in which both operands have positive degree:
// 1. The contents in x (the gcds of the coefficients, polynomials in the
//    other variables) come out, by the exact gcd on fewer variables; the
//    gcd of the contents is the part of the answer free of x.
// 2. For the primitive parts A and B, with γ = gcd(lc_x A, lc_x B), the
//    polynomial H = (γ / lc_x G)·G is fixed by G = gcd(A, B), and its images
//    can be had without knowing G: at a point α of the other variables
//    where both leading coefficients stay nonzero, gcd(A(x, α), B(x, α))
//    modulo p is G(x, α) up to a constant (outside a few unlucky points,
//    which show a higher degree), so γ(α) times its monic form is H(x, α).
//    Sparse interpolation of these images gives H modulo p.
// 3. H modulo further primes, each reusing the terms the first one found,
//    is combined by Chinese remaindering until one more prime changes
//    nothing; G is then the primitive part of H in x, accepted only when
//    it divides A and B exactly.
// Unlucky primes and points show themselves (a degree too high, a check
// that fails) and are passed over, so the answer is always the gcd.  Only
// so many primes can be unlucky: more failures than that are a fault, and
// end the loop with an error instead of running it for ever.
#include "core/polynomial/sparse_polynomial/modular_gcd.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"
#include "core/polynomial/sparse_polynomial/sparse_interpolation.hpp"

namespace zentrope {
namespace {

using Poly = SparsePolynomial;
using u64 = std::uint64_t;
using modular::Divisor;
namespace si = sparse_interpolation;

Poly one(std::size_t n) { return integer_constant(n, 1); }

// ---- Polynomials in a main variable ----

// The coefficients of p in `main` (main's exponent zeroed), highest degree
// first.  Zeroing one exponent in a block of equal ones keeps the block in
// lex order.
std::vector<MainVariableTerm> coefficients_of(const Poly& p, std::size_t main) {
    const std::size_t n = p.variable_count();
    std::map<u64, std::pair<std::vector<u64>, std::vector<mpz_class>>, std::greater<>> blocks;
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        auto& [exponents, numerators] = blocks[e[main]];
        exponents.insert(exponents.end(), e.begin(), e.end());
        exponents[exponents.size() - n + main] = 0;
        numerators.push_back(p.numerator(i));
    }
    std::vector<MainVariableTerm> out;
    for (auto& [degree, block] : blocks)
        out.push_back({degree, Poly::from_sorted_integer_terms(n, std::move(block.first), std::move(block.second),
                                                               p.content())});
    return out;
}

// The gcd of p's coefficients in `main`, for p of integer content 1; the
// smallest coefficients first, and done as soon as it is 1.
Poly content_in(const Poly& p, std::size_t main) {
    const std::size_t n = p.variable_count();
    std::vector<MainVariableTerm> coefficients = coefficients_of(p, main);
    // A constant coefficient leaves only integers, and they divide p's content.
    for (const MainVariableTerm& t : coefficients)
        if (is_constant(t.coefficient)) return one(n);
    std::sort(coefficients.begin(), coefficients.end(), [](const MainVariableTerm& l, const MainVariableTerm& r) {
        return l.coefficient.term_count() < r.coefficient.term_count();
    });
    Poly g = primitive_form(coefficients.front().coefficient);
    for (std::size_t k = 1; k < coefficients.size() && !is_constant(g); ++k)
        if (!divide_exact(coefficients[k].coefficient, g)) g = integer_gcd(g, coefficients[k].coefficient);
    return is_constant(g) ? one(n) : g;
}

// Whether the leading coefficient in v is a number.
bool constant_leading_coefficient(const Poly& p, std::size_t v, u64 degree) {
    std::size_t leading = 0;
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        if (e[v] != degree) continue;
        if (++leading > 1) return false;
        for (std::size_t j = 0; j < e.size(); ++j)
            if (j != v && e[j] != 0) return false;
    }
    return true;
}

// The main variable: one in which both have positive degree (none: the gcd
// is 1), preferring a number as a leading coefficient (no content to
// compute for that operand), then a high degree (fewer, smaller
// coefficients to interpolate).
std::optional<std::size_t> main_variable(const Poly& a, const Poly& b) {
    std::optional<std::size_t> best;
    std::pair<bool, u64> best_score{false, 0};
    for (std::size_t v = 0; v < a.variable_count(); ++v) {
        const u64 da = degree_in(a, v), db = degree_in(b, v);
        if (da == 0 || db == 0) continue;
        const std::pair<bool, u64> score{
            constant_leading_coefficient(a, v, da) || constant_leading_coefficient(b, v, db), std::min(da, db)};
        if (!best || score > best_score) {
            best = v;
            best_score = score;
        }
    }
    return best;
}

bool vanishes_modulo(const Poly& p, u64 prime) {
    if (mpz_divisible_ui_p(p.content().get_num_mpz_t(), prime)) return true;
    for (std::size_t i = 0; i < p.term_count(); ++i)
        if (!mpz_divisible_ui_p(p.numerator(i).get_mpz_t(), prime)) return false;
    return true;
}

// ---- Images modulo a prime ----

// The powers of a point's coordinates, tabled up to each variable's degree
// where that is short, computed on demand beyond.
class PowerTable {
public:
    PowerTable(std::vector<u64> degrees, const Divisor& mod) : degrees_(std::move(degrees)), mod_(mod) {
        for (u64 d : degrees_) {
            offsets_.push_back(size_);
            if (d <= kLongestTable) size_ += d + 1;
        }
        table_.resize(size_);
    }

    void fill(std::span<const u64> point) {
        point_ = point;
        for (std::size_t v = 0; v < degrees_.size(); ++v) {
            if (degrees_[v] > kLongestTable) continue;
            u64* row = table_.data() + offsets_[v];
            row[0] = 1;
            for (u64 k = 1; k <= degrees_[v]; ++k) row[k] = mod_.mul(row[k - 1], point[v]);
        }
    }

    u64 power(std::size_t v, u64 e) const {
        if (degrees_[v] > kLongestTable) return modular::pow(point_[v], e, mod_);
        return table_[offsets_[v] + e];
    }

private:
    static constexpr u64 kLongestTable = 512;
    std::vector<u64> degrees_;
    const Divisor& mod_;
    std::vector<std::size_t> offsets_;
    std::size_t size_ = 0;
    std::vector<u64> table_;
    std::span<const u64> point_;
};

// A polynomial modulo p, ready to be evaluated at many points.
class ReducedPolynomial {
public:
    ReducedPolynomial(const Poly& q, const Divisor& mod) : width_(q.variable_count()) {
        const u64 p = mod.modulus();
        const u64 content = mpz_fdiv_ui(q.content().get_num_mpz_t(), p);
        for (std::size_t i = 0; i < q.term_count(); ++i) {
            ExponentView e = q.exponents(i);
            exponents_.insert(exponents_.end(), e.begin(), e.end());
            coefficients_.push_back(mod.mul(mpz_fdiv_ui(q.numerator(i).get_mpz_t(), p), content));
        }
    }

    // The coefficients in `main`, lowest first (out holds one per degree),
    // every other variable at the point of `powers`.
    void image(std::size_t main, const PowerTable& powers, const Divisor& mod, std::vector<u64>& out) const {
        std::fill(out.begin(), out.end(), 0);
        for (std::size_t i = 0; i < coefficients_.size(); ++i) {
            const u64* e = exponents_.data() + i * width_;
            u64 value = coefficients_[i];
            for (std::size_t v = 0; v < width_; ++v)
                if (v != main && e[v] != 0) value = mod.mul(value, powers.power(v, e[v]));
            out[e[main]] = modular::add(out[e[main]], value, mod.modulus());
        }
        poll_stop_request(coefficients_.size());
    }

private:
    std::size_t width_;
    std::vector<u64> exponents_;
    std::vector<u64> coefficients_;
};

std::vector<u64> degrees_of(const Poly& a, const Poly& b) {
    std::vector<u64> d(a.variable_count());
    for (std::size_t v = 0; v < d.size(); ++v) d[v] = std::max(degree_in(a, v), degree_in(b, v));
    return d;
}

// The images of H modulo one prime, as the sparse interpolation asks for
// them: the coefficients of γ(α) · monic gcd(A(x, α), B(x, α)).
class GcdImages {
public:
    GcdImages(const Poly& a, const Poly& b, const Poly& gamma, std::size_t main, u64 prime)
        : mod_(prime), main_(main), a_(a, mod_), b_(b, mod_), gamma_(gamma, mod_),
          powers_(degrees_of(a, b), mod_), image_a_(degree_in(a, main) + 1), image_b_(degree_in(b, main) + 1),
          gamma_value_(1) {}

    // The degree of the gcd of the images at a point; nothing where a
    // leading coefficient vanishes.
    std::optional<u64> degree_at(std::span<const u64> point) {
        const std::optional<FiniteFieldPoly> g = monic_gcd(point);
        if (!g) return std::nullopt;
        return g->coefficients.size() - 1;
    }

    // The images are expected of this degree from now on.
    void expect(u64 degree) { expected_ = lowest_ = degree; }
    // The least degree an image had since; below the expected one, the
    // expected one was wrong (every point so far unlucky).
    u64 lowest() const { return lowest_; }

    si::Probe operator()(std::span<const u64> point, std::span<u64> values) {
        const std::optional<FiniteFieldPoly> g = monic_gcd(point);
        if (!g) return si::Probe::BadPoint;
        const u64 degree = g->coefficients.size() - 1;
        lowest_ = std::min(lowest_, degree);
        if (degree > expected_) return si::Probe::BadPoint;  // an unlucky point
        if (degree < expected_) return si::Probe::Abandon;
        gamma_.image(main_, powers_, mod_, gamma_value_);
        if (gamma_value_[0] == 0) return si::Probe::BadPoint;
        for (u64 j = 0; j <= degree; ++j) values[j] = mod_.mul(gamma_value_[0], g->coefficients[j]);
        return si::Probe::Value;
    }

private:
    std::optional<FiniteFieldPoly> monic_gcd(std::span<const u64> point) {
        powers_.fill(point);
        a_.image(main_, powers_, mod_, image_a_);
        if (image_a_.back() == 0) return std::nullopt;
        b_.image(main_, powers_, mod_, image_b_);
        if (image_b_.back() == 0) return std::nullopt;
        const u64 p = mod_.modulus();
        FieldResult<FiniteFieldPoly> g = FiniteFieldPoly{image_a_, p}.gcd(FiniteFieldPoly{image_b_, p});
        if (FiniteFieldPoly* found = std::get_if<FiniteFieldPoly>(&g)) return std::move(*found);
        return std::nullopt;  // not for a prime modulus
    }

    Divisor mod_;
    std::size_t main_;
    ReducedPolynomial a_, b_, gamma_;
    PowerTable powers_;
    std::vector<u64> image_a_, image_b_, gamma_value_;
    u64 expected_ = 0;
    u64 lowest_ = 0;
};

// ---- Chinese remaindering ----

// H's terms with the main variable's power as the unknown's index: the
// unknowns of the interpolation are H's coefficients in x.
using Image = std::vector<si::ModularPolynomial>;

// Each unknown's terms in descending order of their exponents, so that the
// images of two primes with the same terms list them alike.
void sort_terms(Image& image, std::size_t width) {
    for (si::ModularPolynomial& unknown : image) {
        std::vector<std::size_t> order(unknown.term_count());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        auto row = [&](std::size_t k) { return unknown.exponents.begin() + static_cast<std::ptrdiff_t>(k * width); };
        std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
            return std::lexicographical_compare(row(r), row(r) + static_cast<std::ptrdiff_t>(width), row(l),
                                                row(l) + static_cast<std::ptrdiff_t>(width));
        });
        si::ModularPolynomial sorted;
        for (std::size_t k : order) {
            sorted.exponents.insert(sorted.exponents.end(), row(k), row(k) + static_cast<std::ptrdiff_t>(width));
            sorted.values.push_back(unknown.values[k]);
        }
        unknown = std::move(sorted);
    }
}

// H's coefficients modulo the product of the primes so far, in the
// symmetric range.
class Accumulator {
public:
    bool empty() const { return support_.empty(); }
    u64 degree() const { return support_.size() - 1; }
    const Image& support() const { return support_; }
    double modulus_bits() const { return static_cast<double>(mpz_sizeinbase(modulus_.get_mpz_t(), 2)); }

    void clear() {
        support_.clear();
        values_.clear();
    }

    bool same_support(const Image& image) const {
        if (image.size() != support_.size()) return false;
        for (std::size_t j = 0; j < image.size(); ++j)
            if (image[j].exponents != support_[j].exponents) return false;
        return true;
    }

    void start(Image image, u64 prime) {
        support_ = std::move(image);
        values_.assign(support_.size(), {});
        for (std::size_t j = 0; j < support_.size(); ++j)
            for (u64 u : support_[j].values) values_[j].push_back(symmetric(u, prime));
        modulus_ = prime;
    }

    // Adds an image on the same terms; whether any value changed.
    bool add(const Image& image, u64 prime) {
        const u64 inverse = *modular::inverse(mpz_fdiv_ui(modulus_.get_mpz_t(), prime), prime);
        const Divisor mod(prime);
        mpz_class next = modulus_ * prime, half = next / 2;
        bool changed = false;
        for (std::size_t j = 0; j < image.size(); ++j) {
            for (std::size_t k = 0; k < image[j].term_count(); ++k) {
                poll_stop_request();
                mpz_class& c = values_[j][k];
                const u64 step = mod.mul(modular::sub(image[j].values[k], mpz_fdiv_ui(c.get_mpz_t(), prime), prime),
                                         inverse);
                if (step == 0) continue;
                changed = true;
                mpz_addmul_ui(c.get_mpz_t(), modulus_.get_mpz_t(), step);
                if (c > half) c -= next;
            }
        }
        modulus_ = std::move(next);
        return changed;
    }

    Poly polynomial(std::size_t width, std::size_t main) const {
        std::vector<u64> exponents;
        std::vector<mpz_class> coefficients;
        for (std::size_t j = 0; j < support_.size(); ++j) {
            for (std::size_t k = 0; k < support_[j].term_count(); ++k) {
                if (sgn(values_[j][k]) == 0) continue;
                const auto first = support_[j].exponents.begin() + static_cast<std::ptrdiff_t>(k * width);
                exponents.insert(exponents.end(), first, first + static_cast<std::ptrdiff_t>(width));
                exponents[exponents.size() - width + main] = j;
                coefficients.push_back(values_[j][k]);
            }
        }
        return from_integer_terms(width, std::move(exponents), std::move(coefficients));
    }

private:
    static mpz_class symmetric(u64 u, u64 prime) {
        mpz_class c(static_cast<unsigned long>(u));
        if (u > prime / 2) c -= static_cast<unsigned long>(prime);
        return c;
    }

    Image support_;
    std::vector<std::vector<mpz_class>> values_;
    mpz_class modulus_;
};

// ---- The prime loop ----

// Primes just below 2^62, largest first: products of two residues fit 124
// bits, and a random point is unlucky with probability about degree / 2^62.
constexpr u64 kFirstPrime = (u64{1} << 62) - 57;
u64 previous_prime(u64 p) {
    do p -= 2;
    while (!modular::is_prime(p));
    return p;
}

// Bits of a bound on the sum of the absolute values of p's coefficients.
double norm_bits(const Poly& p) {
    return static_cast<double>(mpz_sizeinbase(max_norm(p).get_mpz_t(), 2)) +
           std::log2(static_cast<double>(p.term_count()) + 1);
}

// Bits of a bound on H's coefficients (Mignotte's bound for a divisor of
// γ·A, with the sum of the partial degrees): once the primes' product
// passes twice the bound and more, images that still do not settle
// disagree, and the remaindering starts again.
double coefficient_bound_bits(const Poly& f, const Poly& gamma) {
    double degrees = 0;
    for (std::size_t v = 0; v < f.variable_count(); ++v)
        degrees += static_cast<double>(degree_in(f, v) + degree_in(gamma, v));
    return degrees + norm_bits(f) + norm_bits(gamma);
}

// How many primes may fail before the loop gives up.  A prime fails when
// it divides a leading coefficient's content or the resultant of A and B
// (the images then show a degree too high, or settle on a wrong H), and
// each prime used is above 2^61: at most (bits of those numbers) / 61 of
// them exist, Hadamard's bound giving the resultant's bits.  Twice that,
// and a margin for the few unlucky points: more failures than that are
// no bad luck but a fault, which must not loop for ever.
double failed_primes_allowed(const Poly& a, const Poly& b, const Poly& lead_a, const Poly& lead_b,
                             std::size_t main) {
    const double resultant_bits = static_cast<double>(degree_in(b, main)) * norm_bits(a) +
                                  static_cast<double>(degree_in(a, main)) * norm_bits(b);
    return 64 + 2 * (resultant_bits + norm_bits(lead_a) + norm_bits(lead_b)) / 61;
}

// A fault, not a refusal of work out of reach: a std::runtime_error
// (RuntimeError at the Python edge), not a Refused (MemoryError).
[[noreturn]] void throw_unsettled_images_fault(std::size_t failed) {
    throw std::runtime_error("Polynomial gcd failed: its images modulo " + std::to_string(failed) +
                             " primes disagreed, more than unlucky primes can explain");
}

// H's primitive part in `main` when it divides both operands.
std::optional<Poly> verified_gcd(const Poly& h, const Poly& a, const Poly& b, std::size_t main) {
    Poly g = primitive_form(h);
    const Poly content = content_in(g, main);
    if (!is_constant(content)) {
        std::optional<Poly> primitive = divide_exact(g, content);
        if (!primitive) return std::nullopt;
        g = primitive_form(*primitive);
    }
    if (!divide_exact(a, g) || !divide_exact(b, g)) return std::nullopt;
    return g;
}

// The interpolation problem of H modulo `prime`: every variable but the
// main one that H may hold, with the bound deg γ + min(deg A, deg B).
si::Problem interpolation_problem(const Poly& a, const Poly& b, const Poly& gamma, std::size_t main, u64 degree,
                                  u64 prime) {
    si::Problem problem;
    problem.width = a.variable_count();
    problem.unknowns = degree + 1;
    problem.prime = prime;
    for (std::size_t v = 0; v < problem.width; ++v) {
        if (v == main) continue;
        const u64 bound = degree_in(gamma, v) + std::min(degree_in(a, v), degree_in(b, v));
        if (bound == 0) continue;
        problem.variables.push_back(v);
        problem.degree_bounds.push_back(bound);
    }
    return problem;
}

// H modulo one prime, or why not.
struct PrimeImage {
    enum class Kind : std::uint8_t {
        Skipped,  // an unlucky prime, or no point served
        One,      // an image of degree 0 where both leading coefficients stay: G, primitive in x, is 1
        Found,
    };
    Kind kind = Kind::Skipped;
    Image image;
    bool on_support = false;  // found on the accumulated terms
};

// The degree of the gcd's images at random points: the least of a few, so
// that one unlucky point does not set it; nothing when no point serves.
std::optional<u64> image_degree(GcdImages& images, std::size_t width, u64 prime, si::Random& random) {
    std::optional<u64> least;
    for (int found = 0, attempt = 0; found < 2 && attempt < 8; ++attempt) {
        std::vector<u64> point(width);
        for (u64& x : point) x = random.nonzero_below(prime);
        if (std::optional<u64> d = images.degree_at(point)) {
            least = least ? std::min(*least, *d) : *d;
            ++found;
        }
    }
    return least;
}

PrimeImage image_modulo(const Poly& a, const Poly& b, const Poly& gamma, std::size_t main, u64 prime,
                        const Accumulator& accumulated, si::Random& random) {
    using Kind = PrimeImage::Kind;
    GcdImages images(a, b, gamma, main, prime);
    PrimeImage out;
    std::optional<u64> degree = image_degree(images, a.variable_count(), prime, random);
    if (!degree) return out;
    if (*degree == 0) return {Kind::One, {}, false};
    if (!accumulated.empty() && *degree > accumulated.degree()) return out;  // an unlucky prime
    const si::BlackBox box = [&images](std::span<const u64> point, std::span<u64> values) {
        return images(point, values);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        const si::Problem problem = interpolation_problem(a, b, gamma, main, *degree, prime);
        images.expect(*degree);
        const bool known = !accumulated.empty() && accumulated.degree() == *degree;
        auto found = known ? si::interpolate_on_support(problem, accumulated.support(), box, random)
                           : si::interpolate(problem, box, random);
        if (known && std::holds_alternative<si::Failure>(found) &&
            std::get<si::Failure>(found) == si::Failure::Unlucky)
            found = si::interpolate(problem, box, random);  // the accumulated terms are not this prime's
        if (Image* image = std::get_if<Image>(&found)) {
            const bool on_support = known && accumulated.same_support(*image);
            if (!on_support) sort_terms(*image, problem.width);
            return {Kind::Found, std::move(*image), on_support};
        }
        if (std::get<si::Failure>(found) == si::Failure::Abandoned) {
            degree = images.lowest();  // every earlier point was unlucky
            if (*degree == 0) return {Kind::One, {}, false};
        }
    }
    return out;
}

// gcd(a, b) for a and b primitive in `main`.
Poly primitive_gcd(const Poly& a, const Poly& b, std::size_t main) {
    const std::size_t n = a.variable_count();
    const Poly lead_a = coefficients_of(a, main).front().coefficient;
    const Poly lead_b = coefficients_of(b, main).front().coefficient;
    const Poly gamma = integer_gcd(lead_a, lead_b);
    const double bound_bits = std::min(coefficient_bound_bits(a, gamma), coefficient_bound_bits(b, gamma)) + 130;
    si::Random random(0x6a09e667f3bcc909ULL);
    Accumulator accumulated;
    const double allowed = failed_primes_allowed(a, b, lead_a, lead_b, main);
    std::size_t failed = 0;
    // A prime that fails, or one whose image undoes what came before.
    const auto fail = [&] {
        if (static_cast<double>(++failed) > allowed) throw_unsettled_images_fault(failed);
    };
    for (u64 prime = kFirstPrime;; prime = previous_prime(prime)) {
        poll_stop_request();
        if (vanishes_modulo(lead_a, prime) || vanishes_modulo(lead_b, prime)) {
            fail();
            continue;
        }
        PrimeImage found = image_modulo(a, b, gamma, main, prime, accumulated, random);
        if (found.kind == PrimeImage::Kind::One) return one(n);
        if (found.kind == PrimeImage::Kind::Skipped) {
            fail();
            continue;
        }
        const u64 degree = found.image.size() - 1;
        if (!accumulated.empty() && (degree < accumulated.degree() || !found.on_support)) {
            fail();
            accumulated.clear();
        }
        if (accumulated.empty()) {
            accumulated.start(std::move(found.image), prime);
            continue;
        }
        if (!accumulated.add(found.image, prime)) {
            // One more prime changed nothing: H is known, if the images were right.
            if (std::optional<Poly> g = verified_gcd(accumulated.polynomial(n, main), a, b, main)) return *g;
            fail();
            accumulated.clear();
        } else if (accumulated.modulus_bits() > bound_bits) {
            fail();
            accumulated.clear();
        }
    }
}

}  // namespace

Poly modular_gcd(const Poly& a, const Poly& b) {
    check_stack_depth();
    const std::size_t n = a.variable_count();
    const std::optional<std::size_t> main = main_variable(a, b);
    if (!main) return one(n);  // the gcd has degree 0 in every variable
    // An operand primitive in x shares no factor free of x with the other,
    // whose content may then stay: the images do not see it.
    const Poly content_a = content_in(a, *main);
    if (is_constant(content_a)) return primitive_gcd(a, b, *main);
    const Poly content_b = content_in(b, *main);
    if (is_constant(content_b)) return primitive_gcd(a, b, *main);
    const Poly common = integer_gcd(content_a, content_b);
    const Poly g = primitive_gcd(*divide_exact(a, content_a), *divide_exact(b, content_b), *main);
    return is_constant(common) ? g : integer_product(g, common);
}

}  // namespace zentrope
