#pragma once
// Definite integrals of a real function over a finite interval, as doubles:
// adaptive Simpson, Gauss-Legendre of order 2 to 5, and Romberg.
//
// The integrand is any function of one double; the callers pass the
// compiled form of an expression (core/expression/compiled_evaluation.hpp),
// which is NaN wherever the expression has no value.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <variant>

#include "core/expression/math_error.hpp"

namespace zentrope {

using Integrand = std::function<double(double)>;
using IntegrationResult = std::variant<double, MathError>;

// ---- Adaptive Simpson ----

inline constexpr double kDefaultSimpsonTolerance = 1e-10;
inline constexpr unsigned kSimpsonMaxDepth = 10;

// One panel [a, b] of the adaptive rule: its share of the tolerance, its
// Simpson estimate, the integrand at its ends and its depth.
struct SimpsonPanel {
    double eps;
    double whole;
    double fa;
    double fb;
    unsigned depth;
    unsigned max_depth;
};

// Splits the panel until each part meets its tolerance;
// MaxIterationsReached when a part would lie deeper than max_depth (so also
// when the integrand is NaN somewhere, or the tolerance is not positive).
IntegrationResult adaptive_simpson(const Integrand& f, const SimpsonPanel& panel, double a, double b);

// The whole rule on [lower, upper]: InvalidInterval unless lower < upper.
IntegrationResult simpson_integrate(const Integrand& f, double lower, double upper, double tolerance);

// ---- Gauss-Legendre ----

inline constexpr std::size_t kDefaultGaussianOrder = 5;
inline constexpr std::string_view kGaussianOrderMessage = "Gaussian quadrature order must be between 2 and 5";

bool is_gaussian_order(std::size_t n);

struct GaussianRule {
    std::span<const double> nodes;    // on [-1, 1], ascending
    std::span<const double> weights;  // summing to 2
};

// The published double-precision nodes and weights of order n (2 to 5);
// empty spans for any other order.
GaussianRule gaussian_nodes_weights(std::size_t n);

// InvalidInterval unless lower < upper.  No error from the integrand: NaN
// samples give a NaN result.  `order` must satisfy is_gaussian_order.
IntegrationResult gauss_legendre_integrate(const Integrand& f, double lower, double upper, std::size_t order);

// ---- Romberg ----

inline constexpr std::size_t kDefaultRombergIterations = 10;
// Row i samples 2^(i-1) new points, so the rows are capped: 25 rows are at
// most 2^24 + 1 samples.
inline constexpr std::size_t kMaxRombergIterations = 25;

// InvalidInterval unless lower < upper; then MaxIterationsReached for 0
// rows and a DomainError beyond kMaxRombergIterations.  Stops once two
// consecutive diagonal values agree within 1e-10 (from the third row on);
// running out of rows is not an error.
IntegrationResult romberg_integrate(const Integrand& f, double lower, double upper, std::size_t max_iterations);

}  // namespace zentrope
