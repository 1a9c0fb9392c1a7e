/*
 * Gauss-Legendre node and weight tables for orders 2 to 5, held as constexpr arrays at namespace
 * scope. The returned spans point into these arrays, so they stay valid for as long as the program
 * runs. The file also builds, out of line, the two errors that the quadrature templates in the
 * header return: a rejected interval and a Romberg row count that is too large.
 */
#include "calculus/integrals/numerical_integration.hpp"

#include <array>
#include <string>

namespace zentrope {
namespace {

// In each order the nodes mirror about zero and the weights mirror with them, so every node and
// its weight share an index.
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

// Accepts exactly the orders that the switch below has tables for.
bool is_gaussian_order(std::size_t n) { return n >= 2 && n <= 5; }

GaussianRule gaussian_nodes_weights(std::size_t n) {
    switch (n) {
        case 2: return {kNodes2, kWeights2};
        case 3: return {kNodes3, kWeights3};
        case 4: return {kNodes4, kWeights4};
        case 5: return {kNodes5, kWeights5};
        // With empty spans, the sampling loop in gauss_legendre_integrate runs zero times and the
        // result is 0.
        default: return {};
    }
}

namespace quadrature_detail {

std::optional<MathError> invalid_interval(double lower, double upper) {
    // An empty interval is refused as well as a reversed one: for [1, 1] the test 1 >= 1 holds.
    if (lower >= upper) return MathError::InvalidInterval{lower, upper};
    return std::nullopt;
}

// The message builds the limit from kMaxRombergIterations, so the text stays in step with that
// constant.
MathError too_many_romberg_rows(std::size_t max_iterations) {
    // The count as the caller wrote it, also beyond 64 signed bits.
    return MathError::DomainError{"romberg_integrate",
                                  Expression::number(integer_number(static_cast<unsigned long>(max_iterations))),
                                  "at most " + std::to_string(kMaxRombergIterations) + " iterations are supported"};
}

}  // namespace quadrature_detail
}  // namespace zentrope
