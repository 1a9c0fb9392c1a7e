#pragma once
// The real kernels of the function library: for every function with a
// double value, the routine that computes it and the real-domain test that
// evaluation in the real domain applies to its first argument.
//
// This is the one home of both.  The Float branches of the function values
// that have a kernel (functions/elementary, functions/special, the
// orthogonal polynomials) call these routines, evaluate_call reports the
// real-domain errors through real_domain_error, and the compiled evaluator
// (evaluation/compiled_evaluation) calls the same routines and the same
// test directly, so its values are the library's own.
//
// A kernel gives the value of the function at a double where the library
// gives a number there, and NaN or an infinity where it gives none (the
// call stays, or the value is complex or lies at a pole).

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/expression/expression.hpp"
#include "core/expression/math_error.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {

// The real-domain tests of evaluation, by what they test.
enum class RealDomainCheck : std::uint8_t {
    None,
    Logarithm,      // ln, log: a pole at 0, a branch cut below
    TangentPole,    // tan, sec: the odd multiples of pi/2
    CosecantPole,   // csc: the multiples of pi
    SquareRoot,     // sqrt: no negative input
    ArcSine,        // arcsin, asin: input in [-1, 1]
    ArcCosine,      // arccos, acos: input in [-1, 1]
};

// Whether the test fails at v: the point where the real-domain error is
// reported.  The poles are hit only exactly: next to one the function has a
// finite value.  NaN fails only the arcsine and arccosine tests (no
// comparison with NaN holds).
bool violates_real_domain(RealDomainCheck check, double v);

// v folded into [0, pi): what the pole tests of tan, sec and csc look at.
double fold_into_half_turn(double v);

struct RealKernel {
    std::string_view name;
    RealDomainCheck check = RealDomainCheck::None;
    // name(v), the value of the one-argument call.
    double (*unary)(double) = nullptr;
    // name(a, b) of two double arguments: log(x, base), beta(a, b).
    double (*binary)(double, double) = nullptr;
    // name(n, v) with an Integer n read as it is (an order, a degree), for
    // n in [min_index, max_index]; outside that range the call has no value.
    double (*indexed)(std::int64_t, double) = nullptr;
    std::int64_t min_index = 0;
    std::int64_t max_index = 0;
    // The library gives a number where the argument is a Float NaN (sign
    // gives 0): a NaN below such a call need not make the whole value NaN.
    bool number_at_nan = false;
};

// The kernels of every name that has one, aliases included.  The order is
// fixed, so an index into it names a function.
std::span<const RealKernel> real_kernels();

// The kernel of a function, or nullptr.
const RealKernel* find_real_kernel(FunctionId id);

// The real-domain error of f(v, ...) where v is the first argument (`at`):
// a Pole, BranchCut or DomainError, or nothing.
std::optional<MathError> real_domain_error(FunctionId id, double v, const Expression& at);

namespace functions {

// The kernels that are one call of the C library, inline so that the Float
// branches pay nothing for going through them.
inline double real_sin(double v) { return std::sin(v); }
inline double real_cos(double v) { return std::cos(v); }
inline double real_tan(double v) { return std::tan(v); }
inline double real_asin(double v) { return std::asin(v); }
inline double real_acos(double v) { return std::acos(v); }
inline double real_atan(double v) { return std::atan(v); }
inline double real_exp(double v) { return std::exp(v); }
inline double real_sinh(double v) { return std::sinh(v); }
inline double real_cosh(double v) { return std::cosh(v); }
inline double real_tanh(double v) { return std::tanh(v); }
inline double real_asinh(double v) { return std::asinh(v); }
inline double real_acosh(double v) { return std::acosh(v); }
inline double real_atanh(double v) { return std::atanh(v); }
inline double real_ln(double v) { return std::log(v); }
inline double real_log10(double v) { return std::log10(v); }
inline double real_sqrt(double v) { return std::sqrt(v); }
inline double real_abs(double v) { return std::fabs(v); }
// -1, 0 or 1; 0 at NaN.
inline double real_sign(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }
inline double real_floor(double v) { return std::floor(v); }
inline double real_ceil(double v) { return std::ceil(v); }
inline double real_round(double v) { return std::round(v); }
inline double real_erf(double v) { return std::erf(v); }
// The C library's double erfc is off by up to 3 units in the last place for
// positive arguments; its long double erfc, rounded once, is within half a
// unit there.  Below 0 the value, 1 + erf(|v|) in [1, 2], is within a unit
// in double, where the long double one would cost six times as much.
inline double real_erfc(double v) {
    return v >= 0 ? static_cast<double>(std::erfc(static_cast<long double>(v))) : std::erfc(v);
}

// The kernels where the value is more than one call of the C library.
double real_sec(double v);
double real_csc(double v);
double real_cot(double v);
double real_sech(double v);
double real_csch(double v);
double real_coth(double v);
double real_arcsec(double v);
double real_arccsc(double v);
double real_arccot(double v);
// log(x, base): NaN unless x > 0, base > 0 and base != 1.
double real_log_base(double x, double base);
// beta(a, b): NaN for a non-finite argument.
double real_beta(double a, double b);

}  // namespace functions
}  // namespace zentrope
