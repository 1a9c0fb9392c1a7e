#pragma once
// Function identity: one id for every function name the library gives a
// meaning (a value, a registry record, a real kernel).  A Function node
// keeps the id of its name from the moment it is built, so the passes
// compare ids and look up by id; none of them looks a name up again.  What
// the library knows of each id is in functions/registry/function_id.hpp.
//
// Every name has its own id, aliases included: "asin" and "arcsin" are two
// ids, as the passes and the formatters treat them apart.  A name the
// library does not know ("f", "Sin") has the id None.  The id of a name is
// found by its length and first letter and a byte comparison with the few
// names that share both.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

struct FunctionIdName {
    FunctionId id;
    std::string_view name;
};

namespace function_ids {

using enum FunctionId;

// The table, in the order of FunctionId (checked where function_id is defined).
inline constexpr std::array kNames = std::to_array<FunctionIdName>({
    {None, ""},
    {Sin, "sin"}, {Cos, "cos"}, {Tan, "tan"}, {Cot, "cot"}, {Sec, "sec"}, {Csc, "csc"},
    {Asin, "asin"}, {Acos, "acos"}, {Atan, "atan"},
    {Arcsin, "arcsin"}, {Arccos, "arccos"}, {Arctan, "arctan"}, {Arcsec, "arcsec"}, {Arccsc, "arccsc"},
    {Arccot, "arccot"},
    {Sinh, "sinh"}, {Cosh, "cosh"}, {Tanh, "tanh"}, {Sech, "sech"}, {Csch, "csch"}, {Coth, "coth"},
    {Asinh, "asinh"}, {Acosh, "acosh"}, {Atanh, "atanh"},
    {Exp, "exp"}, {Ln, "ln"}, {Log, "log"}, {Log10, "log10"}, {Sqrt, "sqrt"},
    {Abs, "abs"}, {Sign, "sign"}, {Floor, "floor"}, {Ceil, "ceil"}, {Round, "round"},
    {Gamma, "gamma"}, {Digamma, "digamma"}, {Polygamma, "polygamma"}, {Beta, "beta"}, {Zeta, "zeta"},
    {Erf, "erf"}, {Erfc, "erfc"}, {BesselJ, "bessel_j"}, {Besselj, "besselj"}, {BesselY, "bessel_y"},
    {Bessely, "bessely"},
    {LegendreP, "legendre_p"}, {Legendrep, "legendrep"}, {Hermite, "hermite"}, {Hermiteh, "hermiteh"},
    {Laguerre, "laguerre"}, {Laguerrel, "laguerrel"},
    {ChebyshevT, "chebyshev_t"}, {Chebyshevt, "chebyshevt"}, {ChebyshevFirst, "chebyshev_first"},
    {ChebyshevU, "chebyshev_u"}, {Chebyshevu, "chebyshevu"}, {ChebyshevSecond, "chebyshev_second"},
    {Factorial, "factorial"}, {Isprime, "isprime"}, {IsPrime, "is_prime"}, {Gcd, "gcd"}, {Lcm, "lcm"},
    {Mod, "mod"}, {Modulo, "modulo"},
    {Expand, "expand"}, {Factor, "factor"}, {Degree, "degree"}, {Roots, "roots"}, {Undefined, "undefined"},
});

}  // namespace function_ids

inline constexpr std::size_t kFunctionIdCount = function_ids::kNames.size();

constexpr std::size_t index_of(FunctionId id) { return static_cast<std::size_t>(id); }

// The name of an id ("" for None).
constexpr std::string_view function_name(FunctionId id) { return function_ids::kNames[index_of(id)].name; }

// The id of a name, compared byte for byte; None for a name the library
// does not know.
FunctionId function_id(std::string_view name) noexcept;

}  // namespace zentrope
