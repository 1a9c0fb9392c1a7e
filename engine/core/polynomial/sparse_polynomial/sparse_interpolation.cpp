#include "core/polynomial/sparse_polynomial/sparse_interpolation.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/guard/stop_request.hpp"
#include "core/integer/modular_arithmetic.hpp"

namespace zentrope::sparse_interpolation {
namespace {

using modular::Divisor;

// Points re-drawn after a bad one before the attempt counts as unlucky.
constexpr int kRetries = 8;

u64 inverse_of(u64 a, u64 p) { return *modular::inverse(a, p); }  // a nonzero, p prime

u64 horner(std::span<const u64> coefficients, u64 x, const Divisor& mod) {
    u64 value = 0;
    for (std::size_t k = coefficients.size(); k-- > 0;)
        value = modular::add(mod.mul(value, x), coefficients[k], mod.modulus());
    return value;
}

// w := w · (X - x), coefficients lowest first.
void multiply_by_root(std::vector<u64>& w, u64 x, const Divisor& mod) {
    const u64 p = mod.modulus();
    w.push_back(0);
    for (std::size_t k = w.size() - 1; k > 0; --k) w[k] = modular::sub(w[k - 1], mod.mul(x, w[k]), p);
    w[0] = modular::sub(0, mod.mul(x, w[0]), p);
}

// ---- Dense interpolation in one variable ----

// Many polynomials in one variable interpolated through the same points,
// one point at a time (Newton's form, kept in the monomial basis).
class NewtonSeries {
public:
    NewtonSeries(std::size_t count, const Divisor& mod) : mod_(mod), coefficients_(count), basis_{1} {}

    // Whether every interpolant already takes these values at x.
    bool agrees(u64 x, std::span<const u64> values) const {
        for (std::size_t i = 0; i < coefficients_.size(); ++i) {
            poll_stop_request(basis_.size());
            if (horner(coefficients_[i], x, mod_) != values[i]) return false;
        }
        return true;
    }

    // x differs from every earlier point.
    void add(u64 x, std::span<const u64> values) {
        const u64 p = mod_.modulus();
        const u64 scale = inverse_of(horner(basis_, x, mod_), p);
        for (std::size_t i = 0; i < coefficients_.size(); ++i) {
            poll_stop_request(basis_.size());
            std::vector<u64>& c = coefficients_[i];
            const u64 step = mod_.mul(modular::sub(values[i], horner(c, x, mod_), p), scale);
            c.resize(basis_.size(), 0);
            if (step == 0) continue;
            for (std::size_t k = 0; k < basis_.size(); ++k) c[k] = modular::add(c[k], mod_.mul(step, basis_[k]), p);
        }
        multiply_by_root(basis_, x, mod_);
    }

    std::span<const u64> coefficients(std::size_t i) const { return coefficients_[i]; }

private:
    const Divisor& mod_;
    std::vector<std::vector<u64>> coefficients_;
    std::vector<u64> basis_;  // the product of X - x over the points so far
};

// ---- Transposed Vandermonde systems ----

// c with sum_k c_k m_k^(i+1) = v_i for i < T (T = m.size()), the m_k
// distinct and nonzero: with Z the product of the X - m_k and q_k = Z / (X - m_k),
// sum_i q_k[i] v_i = c_k m_k q_k(m_k), every other term vanishing.
std::vector<u64> solve_vandermonde(std::span<const u64> m, std::span<const u64> v, const Divisor& mod) {
    const u64 p = mod.modulus();
    const std::size_t t = m.size();
    std::vector<u64> master{1};
    for (u64 root : m) multiply_by_root(master, root, mod);
    std::vector<u64> c(t), q(t);
    for (std::size_t k = 0; k < t; ++k) {
        poll_stop_request(t);
        q[t - 1] = 1;
        for (std::size_t i = t - 1; i > 0; --i) q[i - 1] = modular::add(master[i], mod.mul(m[k], q[i]), p);
        u64 sum = 0;
        for (std::size_t i = 0; i < t; ++i) sum = modular::add(sum, mod.mul(q[i], v[i]), p);
        const u64 scale = mod.mul(horner(q, m[k], mod), m[k]);
        c[k] = mod.mul(sum, inverse_of(scale, p));
    }
    return c;
}

// ---- One round of probes on a known set of terms ----

// The values of the monomials of `terms` when the coordinates `done` take
// the values `sigma`: the ratios of the probes' geometric sequence.
std::vector<u64> monomial_values(const ModularPolynomial& terms, std::size_t width, std::span<const std::size_t> done,
                                 std::span<const u64> sigma, const Divisor& mod) {
    std::vector<u64> out(terms.term_count(), 1);
    for (std::size_t k = 0; k < out.size(); ++k)
        for (std::size_t l = 0; l < done.size(); ++l) {
            const u64 e = terms.exponents[k * width + done[l]];
            if (e != 0) out[k] = mod.mul(out[k], modular::pow(sigma[l], e, mod));
        }
    return out;
}

bool all_distinct(std::vector<u64> values) {
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// Ratios for the coordinates `done` that tell the terms of every unknown
// apart, with the ratios of each unknown's terms; nothing after kRetries
// draws (only for terms that cannot be told apart at all).
struct Ratios {
    std::vector<u64> sigma;
    std::vector<std::vector<u64>> terms;  // per unknown
};
std::optional<Ratios> distinct_ratios(const std::vector<ModularPolynomial>& skeleton, std::size_t width,
                                      std::span<const std::size_t> done, const Divisor& mod, Random& random) {
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        Ratios r;
        for (std::size_t l = 0; l < done.size(); ++l) r.sigma.push_back(random.nonzero_below(mod.modulus()));
        bool distinct = true;
        for (const ModularPolynomial& unknown : skeleton) {
            r.terms.push_back(monomial_values(unknown, width, done, r.sigma, mod));
            distinct = distinct && all_distinct(r.terms.back());
        }
        if (distinct) return r;
    }
    return std::nullopt;
}

enum class Round : std::uint8_t { Solved, BadPoint, Unlucky, Abandoned };

// The values of the skeleton's terms at `point` with the coordinates `done`
// replaced: probe i puts sigma^(i + 1) there.  Each unknown of T terms is
// solved from its first T probes; the probes beyond check it, and one more
// than the largest unknown needs is always made (when `done` is empty the
// probes would all be the same point, and one is enough).
Round solve_round(const std::vector<ModularPolynomial>& skeleton, std::span<const std::size_t> done, const Ratios& ratios, std::vector<u64> point,
                  const BlackBox& box, const Divisor& mod, std::vector<std::vector<u64>>& solved) {
    const u64 p = mod.modulus();
    const std::size_t unknowns = skeleton.size();
    std::size_t largest = 0;
    for (const ModularPolynomial& unknown : skeleton) largest = std::max(largest, unknown.term_count());
    const std::size_t probes = std::max<std::size_t>(largest + (done.empty() ? 0 : 1), 1);
    std::vector<u64> values(probes * unknowns);
    std::vector<u64> powers = ratios.sigma;
    for (std::size_t i = 0; i < probes; ++i) {
        poll_stop_request();
        for (std::size_t l = 0; l < done.size(); ++l) point[done[l]] = powers[l];
        const Probe answer = box(point, std::span<u64>(values).subspan(i * unknowns, unknowns));
        if (answer == Probe::BadPoint) return Round::BadPoint;
        if (answer == Probe::Abandon) return Round::Abandoned;
        for (std::size_t l = 0; l < done.size(); ++l) powers[l] = mod.mul(powers[l], ratios.sigma[l]);
    }
    solved.assign(unknowns, {});
    std::vector<u64> column(probes);
    for (std::size_t j = 0; j < unknowns; ++j) {
        for (std::size_t i = 0; i < probes; ++i) column[i] = values[i * unknowns + j];
        const std::span<const u64> m = ratios.terms[j];
        const std::size_t t = m.size();
        solved[j] = solve_vandermonde(m, std::span<const u64>(column).first(t), mod);
        // The probes beyond the first t: sum_k c_k m_k^(i + 1) again.
        std::vector<u64> term(t);
        for (std::size_t k = 0; k < t; ++k) term[k] = mod.mul(solved[j][k], modular::pow(m[k], t + 1, mod));
        for (std::size_t i = t; i < probes; ++i) {
            u64 sum = 0;
            for (std::size_t k = 0; k < t; ++k) {
                sum = modular::add(sum, term[k], p);
                term[k] = mod.mul(term[k], m[k]);
            }
            if (sum != column[i]) return Round::Unlucky;  // a term the skeleton lacks
        }
    }
    return Round::Solved;
}

Failure failure_of(Round r) { return r == Round::Abandoned ? Failure::Abandoned : Failure::Unlucky; }

// ---- Zippel's stages ----

std::vector<u64> random_point(std::size_t width, const Divisor& mod, Random& random) {
    std::vector<u64> point(width);
    for (u64& x : point) x = random.nonzero_below(mod.modulus());
    return point;
}

u64 value_at(const ModularPolynomial& f, std::span<const u64> point, const Divisor& mod) {
    const std::size_t width = point.size();
    u64 sum = 0;
    for (std::size_t k = 0; k < f.term_count(); ++k) {
        u64 term = f.values[k];
        for (std::size_t c = 0; c < width; ++c) {
            const u64 e = f.exponents[k * width + c];
            if (e != 0) term = mod.mul(term, modular::pow(point[c], e, mod));
        }
        sum = modular::add(sum, term, mod.modulus());
    }
    return sum;
}

// The unknowns at `base`, each a constant, or the reason there are none.
std::variant<std::vector<ModularPolynomial>, Failure> constants_at(const Problem& problem, std::vector<u64>& base,
                                                                   const BlackBox& box, const Divisor& mod,
                                                                   Random& random) {
    std::vector<u64> values(problem.unknowns);
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        const Probe answer = box(base, values);
        if (answer == Probe::Abandon) return Failure::Abandoned;
        if (answer == Probe::Value) {
            std::vector<ModularPolynomial> constants(problem.unknowns);
            for (std::size_t j = 0; j < values.size(); ++j)
                if (values[j] != 0) {
                    constants[j].exponents.assign(problem.width, 0);
                    constants[j].values.push_back(values[j]);
                }
            return constants;
        }
        base = random_point(problem.width, mod, random);
    }
    return Failure::Unlucky;
}

// The unknowns with the coordinate v interpolated as well: `unknowns` holds
// them in the coordinates `done`, the others at `base`.  New values of v
// are drawn until one more changes no interpolant, or the bound is met.
std::optional<Failure> add_variable(std::vector<ModularPolynomial>& unknowns, const Problem& problem,
                                    std::span<const std::size_t> done, std::size_t v, u64 bound,
                                    const std::vector<u64>& base, const BlackBox& box, const Divisor& mod,
                                    Random& random) {
    const std::size_t width = problem.width;
    std::optional<Ratios> ratios = distinct_ratios(unknowns, width, done, mod, random);
    if (!ratios) return Failure::Unlucky;
    std::size_t total = 0;
    std::vector<u64> known;
    for (const ModularPolynomial& unknown : unknowns) {
        total += unknown.term_count();
        known.insert(known.end(), unknown.values.begin(), unknown.values.end());
    }
    NewtonSeries series(total, mod);
    series.add(base[v], known);
    std::vector<u64> used{base[v]};
    std::vector<std::vector<u64>> solved;
    for (u64 count = 1; count <= bound; ++count) {
        Round round = Round::BadPoint;
        u64 beta = 0;
        for (int attempt = 0; attempt < kRetries && round == Round::BadPoint; ++attempt) {
            do beta = random.nonzero_below(mod.modulus());
            while (std::find(used.begin(), used.end(), beta) != used.end());
            std::vector<u64> point = base;
            point[v] = beta;
            round = solve_round(unknowns, done, *ratios, std::move(point), box, mod, solved);
        }
        if (round != Round::Solved) return failure_of(round);
        used.push_back(beta);
        std::vector<u64> flat;
        flat.reserve(total);
        for (const std::vector<u64>& s : solved) flat.insert(flat.end(), s.begin(), s.end());
        if (series.agrees(beta, flat)) break;
        series.add(beta, flat);
    }
    // Each term of the skeleton becomes one term per power of v.
    std::size_t index = 0;
    for (ModularPolynomial& unknown : unknowns) {
        ModularPolynomial grown;
        for (std::size_t k = 0; k < unknown.term_count(); ++k, ++index) {
            const std::span<const u64> c = series.coefficients(index);
            for (std::size_t e = 0; e < c.size(); ++e) {
                if (c[e] == 0) continue;
                const auto first = unknown.exponents.begin() + static_cast<std::ptrdiff_t>(k * width);
                grown.exponents.insert(grown.exponents.end(), first, first + static_cast<std::ptrdiff_t>(width));
                grown.exponents[grown.exponents.size() - width + v] = e;
                grown.values.push_back(c[e]);
            }
        }
        unknown = std::move(grown);
    }
    return std::nullopt;
}

// Whether the unknowns agree with the box at one more random point.
std::optional<Failure> check_at_random_point(const std::vector<ModularPolynomial>& unknowns, const Problem& problem,
                                             const BlackBox& box, const Divisor& mod, Random& random) {
    std::vector<u64> values(problem.unknowns);
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        const std::vector<u64> point = random_point(problem.width, mod, random);
        const Probe answer = box(point, values);
        if (answer == Probe::Abandon) return Failure::Abandoned;
        if (answer == Probe::BadPoint) continue;
        for (std::size_t j = 0; j < unknowns.size(); ++j)
            if (value_at(unknowns[j], point, mod) != values[j]) return Failure::Unlucky;
        return std::nullopt;
    }
    return Failure::Unlucky;
}

}  // namespace

u64 Random::next() {
    u64 z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

u64 Random::nonzero_below(u64 p) { return 1 + next() % (p - 1); }

std::variant<std::vector<ModularPolynomial>, Failure> interpolate(const Problem& problem, const BlackBox& box,
                                                                   Random& random) {
    const Divisor mod(problem.prime);
    std::vector<u64> base = random_point(problem.width, mod, random);
    auto start = constants_at(problem, base, box, mod, random);
    if (auto* failure = std::get_if<Failure>(&start)) return *failure;
    std::vector<ModularPolynomial> unknowns = std::get<std::vector<ModularPolynomial>>(std::move(start));
    std::vector<std::size_t> done;
    for (std::size_t i = 0; i < problem.variables.size(); ++i) {
        if (problem.degree_bounds[i] == 0) continue;
        const std::size_t v = problem.variables[i];
        if (auto failure = add_variable(unknowns, problem, done, v, problem.degree_bounds[i], base, box, mod, random))
            return *failure;
        done.push_back(v);
    }
    if (auto failure = check_at_random_point(unknowns, problem, box, mod, random)) return *failure;
    return unknowns;
}

std::variant<std::vector<ModularPolynomial>, Failure> interpolate_on_support(
    const Problem& problem, const std::vector<ModularPolynomial>& support, const BlackBox& box, Random& random) {
    const Divisor mod(problem.prime);
    std::vector<std::size_t> done;
    for (std::size_t i = 0; i < problem.variables.size(); ++i)
        if (problem.degree_bounds[i] != 0) done.push_back(problem.variables[i]);
    std::vector<std::vector<u64>> solved;
    Round round = Round::BadPoint;
    for (int attempt = 0; attempt < kRetries && round == Round::BadPoint; ++attempt) {
        std::optional<Ratios> ratios = distinct_ratios(support, problem.width, done, mod, random);
        if (!ratios) return Failure::Unlucky;
        round = solve_round(support, done, *ratios, random_point(problem.width, mod, random), box, mod,
                            solved);
    }
    if (round != Round::Solved) return failure_of(round);
    std::vector<ModularPolynomial> unknowns = support;
    for (std::size_t j = 0; j < unknowns.size(); ++j) unknowns[j].values = std::move(solved[j]);
    return unknowns;
}

}  // namespace zentrope::sparse_interpolation
