#include "calculus/integrals/numerical_integration.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "core/guard/depth_guard.hpp"

namespace zentrope {
namespace {

std::optional<MathError> invalid_interval(double lower, double upper) {
    if (lower >= upper) return MathError::InvalidInterval{lower, upper};
    return std::nullopt;
}

constexpr std::array<double, 2> kNodes2 = {-0.5773502691896257, 0.5773502691896257};
constexpr std::array<double, 2> kWeights2 = {1.0, 1.0};
constexpr std::array<double, 3> kNodes3 = {-0.7745966692414834, 0.0, 0.7745966692414834};
constexpr std::array<double, 3> kWeights3 = {0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
constexpr std::array<double, 4> kNodes4 = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                           0.8611363115940526};
constexpr std::array<double, 4> kWeights4 = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                             0.3478548451374538};
constexpr std::array<double, 5> kNodes5 = {-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683,
                                           0.906179845938664};
constexpr std::array<double, 5> kWeights5 = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                             0.4786286704993665, 0.2369268850561891};

}  // namespace

IntegrationResult adaptive_simpson(const Integrand& f, const SimpsonPanel& panel, double a, double b) {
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

IntegrationResult simpson_integrate(const Integrand& f, double lower, double upper, double tolerance) {
    if (auto error = invalid_interval(lower, upper)) return std::move(*error);
    double fa = f(lower);
    double fb = f(upper);
    double fm = f((lower + upper) * 0.5);
    double whole = (upper - lower) / 6.0 * (fb + (fa + 4.0 * fm));
    return adaptive_simpson(f, {tolerance, whole, fa, fb, 0, kSimpsonMaxDepth}, lower, upper);
}

bool is_gaussian_order(std::size_t n) { return n >= 2 && n <= 5; }

GaussianRule gaussian_nodes_weights(std::size_t n) {
    switch (n) {
        case 2: return {kNodes2, kWeights2};
        case 3: return {kNodes3, kWeights3};
        case 4: return {kNodes4, kWeights4};
        case 5: return {kNodes5, kWeights5};
        default: return {};
    }
}

IntegrationResult gauss_legendre_integrate(const Integrand& f, double lower, double upper, std::size_t order) {
    if (auto error = invalid_interval(lower, upper)) return std::move(*error);
    GaussianRule rule = gaussian_nodes_weights(order);
    double sum = 0.0;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i)
        sum += rule.weights[i] * f(((lower + upper) + (upper - lower) * rule.nodes[i]) * 0.5);
    return (upper - lower) * 0.5 * sum;
}

IntegrationResult romberg_integrate(const Integrand& f, double lower, double upper, std::size_t max_iterations) {
    if (auto error = invalid_interval(lower, upper)) return std::move(*error);
    if (max_iterations == 0) return MathError::MaxIterationsReached{0};
    if (max_iterations > kMaxRombergIterations)
        // The count as the caller wrote it, also beyond 64 signed bits.
        return MathError::DomainError{"romberg_integrate",
                                      Expression::number(integer_number(static_cast<unsigned long>(max_iterations))),
                                      "at most " + std::to_string(kMaxRombergIterations) + " iterations are supported"};
    const double h = upper - lower;
    // Only the previous row is needed to build the next one.
    std::vector<double> previous(max_iterations), current(max_iterations);
    previous[0] = h * 0.5 * (f(lower) + f(upper));
    for (std::size_t i = 1; i < max_iterations; ++i) {
        const std::size_t k = std::size_t{1} << (i - 1);
        const double step = h / static_cast<double>(k);
        double s = 0.0;
        for (std::size_t j = 0; j < k; ++j) s += f(lower + step * static_cast<double>(2 * j + 1) * 0.5);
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
