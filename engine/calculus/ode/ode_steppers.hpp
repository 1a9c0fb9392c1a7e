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

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zentrope {

using RightHandSide = std::function<double(double x, double y)>;

struct OdePoint {
    double x;
    double y;
};

// A refused input, or a run that stopped short of x_end; `message` is the
// whole text shown to the user.
struct OdeFailure {
    std::string message;
};

using OdeResult = std::variant<std::vector<OdePoint>, OdeFailure>;

inline constexpr std::size_t kMaxOdePoints = 1'000'000;
inline constexpr std::size_t kMaxRejectedSteps = 1000;
inline constexpr double kDefaultOdeTolerance = 1e-6;
inline constexpr double kDefaultInitialStep = 0.1;

OdeResult euler_method(const RightHandSide& f, double x0, double y0, double x_end, double step);

OdeResult runge_kutta_4_method(const RightHandSide& f, double x0, double y0, double x_end, double step);

OdeResult runge_kutta_fehlberg_45(const RightHandSide& f, double x0, double y0, double x_end,
                                  std::optional<double> tolerance, std::optional<double> initial_step);

}  // namespace zentrope
