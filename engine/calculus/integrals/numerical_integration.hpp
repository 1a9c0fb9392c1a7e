#pragma once
// Definite integrals of a real function over a finite interval, as doubles:
// adaptive Simpson, Gauss-Legendre of order 2 to 5, and Romberg.
//
// The integrand f is any callable f(x) -> double; the callers pass the
// compiled form of an expression (evaluation/compiled_evaluation.hpp),
// which is NaN wherever the expression has no value and keeps values
// between calls (so f is taken by non-const reference).  The rules are
// templates so that their many samples are direct calls.

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/math_error.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {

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
template <typename Integrand>
IntegrationResult adaptive_simpson(Integrand& f, const SimpsonPanel& panel, double a, double b);

// The whole rule on [lower, upper]: InvalidInterval unless lower < upper.
template <typename Integrand>
IntegrationResult simpson_integrate(Integrand& f, double lower, double upper, double tolerance);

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
template <typename Integrand>
IntegrationResult gauss_legendre_integrate(Integrand& f, double lower, double upper, std::size_t order);

// ---- Romberg ----

inline constexpr std::size_t kDefaultRombergIterations = 10;
// Row i samples 2^(i-1) new points, so the rows are capped: 25 rows are at
// most 2^24 + 1 samples.
inline constexpr std::size_t kMaxRombergIterations = 25;

// InvalidInterval unless lower < upper; then MaxIterationsReached for 0
// rows and a DomainError beyond kMaxRombergIterations.  Stops once two
// consecutive diagonal values agree within 1e-10 (from the third row on);
// running out of rows is not an error.
template <typename Integrand>
IntegrationResult romberg_integrate(Integrand& f, double lower, double upper, std::size_t max_iterations);

// ---- The rules ----

namespace quadrature_detail {

// InvalidInterval unless lower < upper.
std::optional<MathError> invalid_interval(double lower, double upper);

// The refusal of more than kMaxRombergIterations rows.
MathError too_many_romberg_rows(std::size_t max_iterations);

}  // namespace quadrature_detail

template <typename Integrand>
IntegrationResult adaptive_simpson(Integrand& f, const SimpsonPanel& panel, double a, double b) {
    check_stack_depth();
    if (panel.depth > panel.max_depth) return MathError::MaxIterationsReached{panel.max_depth};
    double m = (a + b) * 0.5;
    double fm = f(m);
    double left = (m - a) / 6.0 * (fm + (panel.fa + 4.0 * f((a + m) * 0.5)));
    double right = (b - m) / 6.0 * (panel.fb + (fm + 4.0 * f((b + m) * 0.5)));
    double d = left + right - panel.whole;
    if (std::fabs(d) < 15.0 * panel.eps) return left + right + d / 15.0;
    // NaN never passes the test above, so an integrand without a value
    // ends in MaxIterationsReached.
    double half_eps = panel.eps / 2.0;
    IntegrationResult lower_half =
        adaptive_simpson(f, {half_eps, left, panel.fa, fm, panel.depth + 1, panel.max_depth}, a, m);
    if (std::holds_alternative<MathError>(lower_half)) return lower_half;
    IntegrationResult upper_half =
        adaptive_simpson(f, {half_eps, right, fm, panel.fb, panel.depth + 1, panel.max_depth}, m, b);
    if (std::holds_alternative<MathError>(upper_half)) return upper_half;
    return std::get<double>(lower_half) + std::get<double>(upper_half);
}

template <typename Integrand>
IntegrationResult simpson_integrate(Integrand& f, double lower, double upper, double tolerance) {
    if (auto error = quadrature_detail::invalid_interval(lower, upper)) return std::move(*error);
    double fa = f(lower);
    double fb = f(upper);
    double fm = f((lower + upper) * 0.5);
    double whole = (upper - lower) / 6.0 * (fb + (fa + 4.0 * fm));
    return adaptive_simpson(f, {tolerance, whole, fa, fb, 0, kSimpsonMaxDepth}, lower, upper);
}

template <typename Integrand>
IntegrationResult gauss_legendre_integrate(Integrand& f, double lower, double upper, std::size_t order) {
    if (auto error = quadrature_detail::invalid_interval(lower, upper)) return std::move(*error);
    GaussianRule rule = gaussian_nodes_weights(order);
    double sum = 0.0;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i)
        sum += rule.weights[i] * f(((lower + upper) + (upper - lower) * rule.nodes[i]) * 0.5);
    return (upper - lower) * 0.5 * sum;
}

template <typename Integrand>
IntegrationResult romberg_integrate(Integrand& f, double lower, double upper, std::size_t max_iterations) {
    if (auto error = quadrature_detail::invalid_interval(lower, upper)) return std::move(*error);
    if (max_iterations == 0) return MathError::MaxIterationsReached{0};
    if (max_iterations > kMaxRombergIterations) return quadrature_detail::too_many_romberg_rows(max_iterations);
    const double h = upper - lower;
    // Only the previous row is needed to build the next one.
    std::vector<double> previous(max_iterations), current(max_iterations);
    previous[0] = h * 0.5 * (f(lower) + f(upper));
    for (std::size_t i = 1; i < max_iterations; ++i) {
        const std::size_t k = std::size_t{1} << (i - 1);
        const double step = h / static_cast<double>(k);
        double s = 0.0;
        for (std::size_t j = 0; j < k; ++j) {
            poll_stop_request();
            s += f(lower + step * static_cast<double>(2 * j + 1) * 0.5);
        }
        current[0] = previous[0] * 0.5 + step * s * 0.5;
        double power_of_four = 1.0;
        for (std::size_t j = 1; j <= i; ++j) {
            power_of_four *= 4.0;
            current[j] = (power_of_four * current[j - 1] - previous[j - 1]) / (power_of_four - 1.0);
        }
        if (i >= 2 && std::fabs(current[i] - previous[i - 1]) < 1e-10) return current[i];
        std::swap(previous, current);
    }
    return previous[max_iterations - 1];
}

}  // namespace zentrope
