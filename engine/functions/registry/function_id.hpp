#pragma once
// Function identity: one id for every function name the library gives a
// meaning (a value, a registry record, a real kernel), and the properties by
// which the simplifier, the integrator, the limits and the equation analyser
// pick functions out.  A pass asks has(id, property) or compares ids; it
// keeps no list of names of its own.
//
// Every name has its own id, aliases included: "asin" and "arcsin" are two
// ids, as the passes and the formatters treat them apart.  A name the
// library does not know ("f", "Sin") has the id None.  The id of a name is
// found by its length and first letter and a byte comparison with the few
// names that share both, so asking costs no more than the comparisons it
// replaces.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope {

// Spelled after the name: an underscore starts a capital ("bessel_j" is
// BesselJ, "besselj" Besselj).
enum class FunctionId : std::uint8_t {
    None,
    // trigonometric and inverse trigonometric
    Sin, Cos, Tan, Cot, Sec, Csc,
    Asin, Acos, Atan,
    Arcsin, Arccos, Arctan, Arcsec, Arccsc, Arccot,
    // hyperbolic and inverse hyperbolic
    Sinh, Cosh, Tanh, Sech, Csch, Coth, Asinh, Acosh, Atanh,
    // exponential, logarithms, roots
    Exp, Ln, Log, Log10, Sqrt,
    // sign and rounding
    Abs, Sign, Floor, Ceil, Round,
    // special functions
    Gamma, Digamma, Polygamma, Beta, Zeta, Erf, Erfc, BesselJ, Besselj, BesselY, Bessely,
    // orthogonal polynomials
    LegendreP, Legendrep, Hermite, Hermiteh, Laguerre, Laguerrel,
    ChebyshevT, Chebyshevt, ChebyshevFirst, ChebyshevU, Chebyshevu, ChebyshevSecond,
    // number theory
    Factorial, Isprime, IsPrime, Gcd, Lcm, Mod, Modulo,
    // the rest of the function library
    Expand, Factor, Degree, Roots, Undefined,
};

// What a pass asks of a function.  Each is the set of names one pass has
// always used; two that differ only by accident are still two properties.
enum class FunctionProperty : std::uint8_t {
    // The simplifier keeps a call of one non-zero Integer symbolic although
    // the library has a number for it: sin(1) stays sin(1).
    TrigonometricFamily,
    // exp(f(y)) and f(exp(y)) are y.
    InverseOfExp,
    // sin, cos, tan, cot, sec, csc: the calls the trigonometric integration
    // strategy knows.
    Trigonometric,
    // A call of it makes an integrand transcendental for the Risch step (it
    // is not integrated as a rational function).
    MakesIntegrandTranscendental,
    // A call of it makes an equation transcendental for the equation
    // analyser.
    MakesEquationTranscendental,
    // By parts takes a call of it as the factor u that is differentiated.
    PartsFactor,
    // A call of it has points without a derivative (a corner or a jump).
    NotEverywhereDifferentiable,
    // ln, log and log10: a pole at 0, -∞ as the argument tends to 0 from
    // above.
    Logarithm,
};

class FunctionPropertySet {
public:
    constexpr FunctionPropertySet() = default;
    constexpr FunctionPropertySet(std::initializer_list<FunctionProperty> properties) {
        for (FunctionProperty p : properties) bits_ |= bit(p);
    }
    constexpr bool contains(FunctionProperty p) const { return (bits_ & bit(p)) != 0; }

private:
    static constexpr std::uint16_t bit(FunctionProperty p) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(p));
    }
    std::uint16_t bits_ = 0;
};

struct FunctionIdentity {
    FunctionId id;
    std::string_view name;
    FunctionPropertySet properties;
};

namespace function_ids {

using enum FunctionId;
using enum FunctionProperty;

// The table, in the order of FunctionId (checked where function_id is defined).
inline constexpr std::array kIdentities = std::to_array<FunctionIdentity>({
    {None, "", {}},
    {Sin, "sin", {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental, MakesEquationTranscendental}},
    {Cos, "cos", {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental, MakesEquationTranscendental}},
    {Tan, "tan", {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental, MakesEquationTranscendental}},
    {Cot, "cot", {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental}},
    {Sec, "sec", {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental}},
    {Csc, "csc", {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental}},
    {Asin, "asin", {TrigonometricFamily}},
    {Acos, "acos", {TrigonometricFamily}},
    {Atan, "atan", {TrigonometricFamily}},
    {Arcsin, "arcsin", {MakesIntegrandTranscendental, PartsFactor}},
    {Arccos, "arccos", {MakesIntegrandTranscendental, PartsFactor}},
    {Arctan, "arctan", {MakesIntegrandTranscendental, PartsFactor}},
    {Arcsec, "arcsec", {PartsFactor}},
    {Arccsc, "arccsc", {PartsFactor}},
    {Arccot, "arccot", {PartsFactor}},
    {Sinh, "sinh", {MakesIntegrandTranscendental}},
    {Cosh, "cosh", {MakesIntegrandTranscendental}},
    {Tanh, "tanh", {MakesIntegrandTranscendental}},
    {Sech, "sech", {}},
    {Csch, "csch", {}},
    {Coth, "coth", {}},
    {Asinh, "asinh", {TrigonometricFamily}},
    {Acosh, "acosh", {TrigonometricFamily}},
    {Atanh, "atanh", {TrigonometricFamily}},
    {Exp, "exp", {MakesIntegrandTranscendental, MakesEquationTranscendental}},
    {Ln, "ln", {InverseOfExp, MakesIntegrandTranscendental, MakesEquationTranscendental, PartsFactor, Logarithm}},
    {Log, "log", {InverseOfExp, MakesIntegrandTranscendental, MakesEquationTranscendental, PartsFactor, Logarithm}},
    {Log10, "log10", {Logarithm}},
    {Sqrt, "sqrt", {}},
    {Abs, "abs", {NotEverywhereDifferentiable}},
    {Sign, "sign", {NotEverywhereDifferentiable}},
    {Floor, "floor", {NotEverywhereDifferentiable}},
    {Ceil, "ceil", {NotEverywhereDifferentiable}},
    {Round, "round", {}},
    {Gamma, "gamma", {}},
    {Digamma, "digamma", {}},
    {Polygamma, "polygamma", {}},
    {Beta, "beta", {}},
    {Zeta, "zeta", {}},
    {Erf, "erf", {}},
    {Erfc, "erfc", {}},
    {BesselJ, "bessel_j", {}},
    {Besselj, "besselj", {}},
    {BesselY, "bessel_y", {}},
    {Bessely, "bessely", {}},
    {LegendreP, "legendre_p", {}},
    {Legendrep, "legendrep", {}},
    {Hermite, "hermite", {}},
    {Hermiteh, "hermiteh", {}},
    {Laguerre, "laguerre", {}},
    {Laguerrel, "laguerrel", {}},
    {ChebyshevT, "chebyshev_t", {}},
    {Chebyshevt, "chebyshevt", {}},
    {ChebyshevFirst, "chebyshev_first", {}},
    {ChebyshevU, "chebyshev_u", {}},
    {Chebyshevu, "chebyshevu", {}},
    {ChebyshevSecond, "chebyshev_second", {}},
    {Factorial, "factorial", {}},
    {Isprime, "isprime", {}},
    {IsPrime, "is_prime", {}},
    {Gcd, "gcd", {}},
    {Lcm, "lcm", {}},
    {Mod, "mod", {}},
    {Modulo, "modulo", {}},
    {Expand, "expand", {}},
    {Factor, "factor", {}},
    {Degree, "degree", {}},
    {Roots, "roots", {}},
    {Undefined, "undefined", {}},
});

}  // namespace function_ids

inline constexpr std::size_t kFunctionIdCount = function_ids::kIdentities.size();

constexpr std::size_t index_of(FunctionId id) { return static_cast<std::size_t>(id); }

// The id of a name, compared byte for byte; None for a name the library
// does not know.
FunctionId function_id(std::string_view name) noexcept;

// The name of an id ("" for None).
constexpr std::string_view function_name(FunctionId id) { return function_ids::kIdentities[index_of(id)].name; }

constexpr bool has(FunctionId id, FunctionProperty property) {
    return function_ids::kIdentities[index_of(id)].properties.contains(property);
}

// The id of a call's name; None for a node that is no call.
inline FunctionId function_id_of(const Expression& e) {
    return e.is_function() ? function_id(e.function_name()) : FunctionId::None;
}

// Whether e is a call of the function `id` (not None), with any arguments.
// A comparison with the one name, no lookup.
inline bool is_call(const Expression& e, FunctionId id) { return e.is_function(function_name(id)); }

}  // namespace zentrope
