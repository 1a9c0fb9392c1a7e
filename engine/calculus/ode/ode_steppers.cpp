/*
 * Holds the out-of-line helpers the ODE step templates share: input validation, the fixed-step
 * count with its point limit, and the message for an adaptive run that ends early.
 */
#include "calculus/ode/ode_steppers.hpp"

#include <charconv>

namespace zentrope::ode_detail {
namespace {

// The shortest text that reads back as `value`.
std::string shortest_text(double value) {
    char buffer[32];
    // to_chars without a precision writes the shortest text that reads back exactly; 32 bytes fit
    // any double.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace

std::optional<OdeFailure> non_finite(std::initializer_list<std::pair<const char*, double>> inputs) {
    for (const auto& [name, value] : inputs)
        if (!std::isfinite(value)) return OdeFailure{std::string(name) + " must be a finite number"};
    return std::nullopt;
}

std::variant<std::size_t, OdeFailure> fixed_step_count(double x0, double x_end, double step) {
    // For example, |x_end - x0| = 1 with step 0.3 gives ceil(3.33) = 4 steps. The negated test
    // also refuses a NaN count.
    double steps = std::ceil(std::fabs(x_end - x0) / step);
    // One point more for the start and one for a final partial step.
    if (!(steps + 2.0 <= static_cast<double>(kMaxOdePoints)))
        return OdeFailure{"ODE solution would need more than " + std::to_string(kMaxOdePoints) +
                          " points; use a larger step"};
    return static_cast<std::size_t>(steps);
}

OdeFailure stopped_short(double x, double x_end, const std::string& reason) {
    return OdeFailure{"RKF45 stopped at x = " + shortest_text(x) + " before reaching x_end = " +
                      shortest_text(x_end) + ": " + reason};
}

}  // namespace zentrope::ode_detail
