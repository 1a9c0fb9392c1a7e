#pragma once
// Sparse interpolation over Z/pZ (Zippel's method): polynomials known only
// through a black box that gives their values at points, recovered one
// variable at a time.
//
// The box answers with the values of several unknown polynomials at once
// (the modular gcd asks for every coefficient of a univariate image in one
// call).  The first variable is interpolated densely; every later one
// assumes that the terms found so far are all there are (true unless the
// random point so far made a coefficient vanish, with probability about
// degree / p) and finds their coefficients at new values of the variable
// from transposed Vandermonde systems, which need as many probes as the
// largest unknown has terms.  Degrees come from Newton interpolation that
// stops once one more point changes nothing, within the given bounds.
// Results are checked at a further random point, so a wrong guess is
// reported as bad luck, never returned.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace zentrope::sparse_interpolation {

using u64 = std::uint64_t;

// What the box made of a point.
enum class Probe : std::uint8_t {
    Value,     // the values are written
    BadPoint,  // the point cannot be used (a leading coefficient vanished): another one is tried
    Abandon,   // the point showed that the question itself was wrong: interpolation ends
};
// The values of the unknowns at `point` (one entry per coordinate) into
// `values` (one per unknown).
using BlackBox = std::function<Probe(std::span<const u64> point, std::span<u64> values)>;

// A polynomial over Z/pZ in the coordinates of a point: term i has the
// exponents [i * width, (i + 1) * width) and a value (nonzero, except on a
// support given in advance, whose terms all stay).
struct ModularPolynomial {
    std::vector<u64> exponents;
    std::vector<u64> values;
    std::size_t term_count() const { return values.size(); }
};

// The shape of the unknowns.  Coordinates that are not interpolated keep
// one random value throughout (the box must not depend on them, or treat
// them as constants).
struct Problem {
    std::size_t width = 0;                // coordinates of a point
    std::vector<std::size_t> variables;   // the coordinates interpolated, in stage order
    std::vector<u64> degree_bounds;       // per variable: no unknown has a higher degree in it
    std::size_t unknowns = 0;
    u64 prime = 0;
};

enum class Failure : std::uint8_t {
    Unlucky,    // a random choice went wrong: trying again with others is expected to work
    Abandoned,  // the box abandoned
};

// A seeded source of random residues (splitmix64): the same call makes the
// same choices, so results and timings repeat.
class Random {
public:
    explicit Random(u64 seed) : state_(seed) {}
    u64 next();
    // Uniform in [1, p).
    u64 nonzero_below(u64 p);

private:
    u64 state_;
};

// Every unknown as a polynomial in the problem's variables.
std::variant<std::vector<ModularPolynomial>, Failure> interpolate(const Problem& problem, const BlackBox& box,
                                                                   Random& random);

// The unknowns when their terms are known (from an interpolation modulo
// another prime): the values of the terms of `support`, in its order, found
// in one round of probes and checked on one more.
std::variant<std::vector<ModularPolynomial>, Failure> interpolate_on_support(
    const Problem& problem, const std::vector<ModularPolynomial>& support, const BlackBox& box, Random& random);

}  // namespace zentrope::sparse_interpolation
