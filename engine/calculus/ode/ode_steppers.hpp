#pragma once
// Numerical integrators for a first-order initial-value problem
// y' = f(x, y), y(x0) = y0, stepping from x0 towards x_end: forward Euler
// and classical fourth-order Runge-Kutta with a fixed step, and the
// adaptive Runge-Kutta-Fehlberg 4(5) method.  Each returns the points it
// computed, starting with (x0, y0); x_end <= x0 steps backwards.
//
// No input runs without end or without bound: non-finite x0, x_end, step,
// tolerance or initial step are refused, and a fixed-step run that would
// need more than kMaxOdePoints points is refused before anything is
// allocated.  The adaptive method fails when it stops short of x_end: at
// that many points, when its error estimate is not a number, or after
// kMaxRejectedSteps rejected steps in a row (points that end early would
// pass for the solution up to x_end).

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/guard/stop_request.hpp"

namespace zentrope {

struct OdePoint {
    double x;
    double y;
};

// A refused input, or a run that stopped short of x_end; `message` is the
// whole text shown to the user.
struct OdeFailure {
    std::string message;
};

// The points of a run go to a `Points`: any movable type with
// reserve(count), push_back(OdePoint) and size(), by default a vector.  The
// Python layer passes one that makes each Python pair as its point comes,
// so that making them overlaps with the steps (a run of 10^5 steps spends
// as long making its pairs as computing its points).  A push_back that
// throws ends the run with that exception.
template <typename Points = std::vector<OdePoint>>
using OdeRun = std::variant<Points, OdeFailure>;

using OdeResult = OdeRun<>;

inline constexpr std::size_t kMaxOdePoints = 1'000'000;
inline constexpr std::size_t kMaxRejectedSteps = 1000;
inline constexpr double kDefaultOdeTolerance = 1e-6;
inline constexpr double kDefaultInitialStep = 0.1;

// The right-hand side f is any callable f(x, y) -> double (the Python layer
// passes a CompiledFunction, which keeps values between calls, so f is taken
// by non-const reference); the steppers are templates so that the hundreds
// of thousands of calls of a long run are direct calls.
template <typename Points = std::vector<OdePoint>, typename RightHandSide>
OdeRun<Points> euler_method(RightHandSide& f, double x0, double y0, double x_end, double step);

template <typename Points = std::vector<OdePoint>, typename RightHandSide>
OdeRun<Points> runge_kutta_4_method(RightHandSide& f, double x0, double y0, double x_end, double step);

template <typename Points = std::vector<OdePoint>, typename RightHandSide>
OdeRun<Points> runge_kutta_fehlberg_45(RightHandSide& f, double x0, double y0, double x_end,
                                       std::optional<double> tolerance, std::optional<double> initial_step);

// ---- What the steppers share (ode_steppers.cpp) ----

namespace ode_detail {

inline constexpr double kEndTolerance = 1e-10;
inline constexpr double kMinimalStep = 1e-10;
inline constexpr double kMaximalStep = 1.0;

// The failure naming the first input that is not finite, if any.
std::optional<OdeFailure> non_finite(std::initializer_list<std::pair<const char*, double>> inputs);

// The number of fixed steps that cover |x_end - x0|, or the error when the
// points would exceed kMaxOdePoints.  The step is finite and positive.
std::variant<std::size_t, OdeFailure> fixed_step_count(double x0, double x_end, double step);

// The adaptive run ended at x without reaching x_end, for `reason`.
OdeFailure stopped_short(double x, double x_end, const std::string& reason);

template <typename Points>
Points only_start(double x0, double y0) {
    Points points;
    points.push_back({x0, y0});
    return points;
}

// One classical Runge-Kutta step of size h from (x, y).
template <typename RightHandSide>
double runge_kutta_4_step(RightHandSide& f, double x, double y, double h) {
    double k1 = f(x, y);
    double k2 = f(x + h / 2.0, y + h * k1 * 0.5);
    double k3 = f(x + h / 2.0, y + h * k2 * 0.5);
    double k4 = f(x + h, y + h * k3);
    return y + h / 6.0 * (k4 + ((k1 + 2.0 * k2) + 2.0 * k3));
}

}  // namespace ode_detail

template <typename Points, typename RightHandSide>
OdeRun<Points> euler_method(RightHandSide& f, double x0, double y0, double x_end, double step) {
    using namespace ode_detail;
    if (auto error = non_finite({{"x0", x0}, {"x_end", x_end}, {"step", step}})) return *error;
    if (step <= 0.0) return only_start<Points>(x0, y0);
    auto count = fixed_step_count(x0, x_end, step);
    if (auto* error = std::get_if<OdeFailure>(&count)) return *error;
    const std::size_t n = std::get<std::size_t>(count);
    const bool forward = x_end > x0;
    const double h = forward ? step : -step;
    Points points;
    points.reserve(n + 1);
    points.push_back({x0, y0});
    double x = x0, y = y0;
    for (std::size_t i = 0; i < n; ++i) {
        poll_stop_request();
        if (forward ? x >= x_end : x <= x_end) break;
        y = y + h * f(x, y);
        x = x + h;
        points.push_back({x, y});
    }
    return points;
}

template <typename Points, typename RightHandSide>
OdeRun<Points> runge_kutta_4_method(RightHandSide& f, double x0, double y0, double x_end, double step) {
    using namespace ode_detail;
    if (auto error = non_finite({{"x0", x0}, {"x_end", x_end}, {"step", step}})) return *error;
    if (!(step > 0.0)) return only_start<Points>(x0, y0);
    auto count = fixed_step_count(x0, x_end, step);
    if (auto* error = std::get_if<OdeFailure>(&count)) return *error;
    // Rounding can add a step or two beyond the count; a step too small to
    // move x at all (x + h == x) must not loop for ever.
    const std::size_t max_steps = std::get<std::size_t>(count) + 2;
    const double dir = x_end > x0 ? 1.0 : -1.0;
    const double h = step * dir;
    Points points;
    points.reserve(max_steps + 1);
    // Each point is handed over once the next step is under way: its
    // stages wait on one another, and handing over (making a Python pair)
    // can run beside them.
    OdePoint computed{x0, y0};
    double x = x0, y = y0;
    for (std::size_t i = 0; i < max_steps; ++i) {
        poll_stop_request();
        double x_next = x + h;
        bool passes_end = dir > 0.0 ? x_next > x_end : x_next < x_end;
        if (passes_end) {
            double last = x_end - x;
            if (std::fabs(last) > kEndTolerance) {
                double y_end = runge_kutta_4_step(f, x, y, last);
                points.push_back(computed);
                computed = {x_end, y_end};
            }
            break;
        }
        y = runge_kutta_4_step(f, x, y, h);
        points.push_back(computed);
        computed = {x_next, y};
        bool reached = dir > 0.0 ? x_next >= x_end - kEndTolerance : x_next <= x_end + kEndTolerance;
        if (reached) break;
        x = x_next;
    }
    points.push_back(computed);
    return points;
}

template <typename Points, typename RightHandSide>
OdeRun<Points> runge_kutta_fehlberg_45(RightHandSide& f, double x0, double y0, double x_end,
                                       std::optional<double> tolerance, std::optional<double> initial_step) {
    using namespace ode_detail;
    const double tol = tolerance.value_or(kDefaultOdeTolerance);
    const double h0 = initial_step.value_or(kDefaultInitialStep);
    if (auto error = non_finite({{"x0", x0}, {"x_end", x_end}, {"tolerance", tol}, {"initial_step", h0}}))
        return *error;
    if (h0 <= 0.0) return only_start<Points>(x0, y0);
    const double dir = x_end > x0 ? 1.0 : -1.0;
    Points points = only_start<Points>(x0, y0);
    if (x_end == x0) return points;
    double h = dir * std::min(h0, kMaximalStep);
    double x = x0, y = y0;
    std::size_t rejected_in_a_row = 0;
    while (dir > 0.0 ? x < x_end : x > x_end) {
        poll_stop_request();
        if (std::fabs(h) < kMinimalStep) h = dir * kMinimalStep;
        if (dir > 0.0 ? x + h > x_end : x + h < x_end) h = x_end - x;
        double k1 = f(x, y);
        double k2 = f(x + h / 4.0, y + h * k1 / 4.0);
        double k3 = f(x + 3.0 * h / 8.0, y + h * (3.0 * k1 + 9.0 * k2) / 32.0);
        double k4 = f(x + 12.0 * h / 13.0, y + h * (1932.0 * k1 - 7200.0 * k2 + 7296.0 * k3) / 2197.0);
        double k5 = f(x + h, y + h * (439.0 * k1 / 216.0 - 8.0 * k2 + 3680.0 * k3 / 513.0 - 845.0 * k4 / 4104.0));
        double k6 = f(x + h / 2.0, y + h * (-8.0 * k1 / 27.0 + 2.0 * k2 - 3544.0 * k3 / 2565.0 +
                                             1859.0 * k4 / 4104.0 - 11.0 * k5 / 40.0));
        double y5 = y + h * (16.0 * k1 / 135.0 + 6656.0 * k3 / 12825.0 + 28561.0 * k4 / 56430.0 - 9.0 * k5 / 50.0 +
                             2.0 * k6 / 55.0);
        double y4 = y + h * (25.0 * k1 / 216.0 + 1408.0 * k3 / 2565.0 + 2197.0 * k4 / 4104.0 - k5 / 5.0);
        double err = y5 - y4;
        // A NaN estimate never passes the acceptance test and grows the
        // step: the run cannot advance any further.
        if (std::isnan(err)) return stopped_short(x, x_end, "the error estimate is NaN (no finite slope or y there)");
        double s;
        if (err != 0.0) {
            // A tolerance that is not positive makes c NaN; clamping keeps
            // it, and fmax then passes over it to the smallest step.
            double c = 0.9 * std::pow(tol / std::fabs(err), 0.2);
            c = c < 0.1 ? 0.1 : c > 4.0 ? 4.0 : c;
            s = std::fmax(std::fabs(h * c), kMinimalStep);
        } else {
            s = 2.0 * std::fabs(h);
        }
        if (std::fabs(err) <= tol || std::fabs(h) <= kMinimalStep) {
            x = x + h;
            y = y5;
            points.push_back({x, y});
            rejected_in_a_row = 0;
            if (points.size() >= kMaxOdePoints && (dir > 0.0 ? x < x_end : x > x_end))
                return stopped_short(x, x_end,
                                     "more than " + std::to_string(kMaxOdePoints) +
                                         " points would be needed; use a larger tolerance");
        } else if (++rejected_in_a_row >= kMaxRejectedSteps) {
            return stopped_short(x, x_end, std::to_string(kMaxRejectedSteps) + " steps in a row were rejected");
        }
        h = std::copysign(std::fmin(s, kMaximalStep), h);
    }
    return points;
}

}  // namespace zentrope
