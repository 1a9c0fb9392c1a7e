// The dispatch of evaluate_function: one table from name to routine.
#include "functions/evaluate_function.hpp"

#include <limits>
#include <string>
#include <unordered_map>

#include "core/polynomial/poly/dense.hpp"
#include "functions/elementary/elementary.hpp"
#include "functions/function_values.hpp"
#include "functions/number_theory_eval/number_theory.hpp"
#include "functions/orthogonal_polynomials.hpp"
#include "functions/special/bessel.hpp"
#include "functions/special/error_function.hpp"
#include "functions/special/gamma.hpp"
#include "functions/special/zeta.hpp"

namespace zentrope {
namespace {

using namespace functions;

using UnaryRoutine = Expression (*)(const Expression&);
// Two-argument routines may refuse their arguments (a failed precondition).
using BinaryRoutine = std::optional<Expression> (*)(const Expression&, const Expression&);

struct Routine {
    UnaryRoutine unary = nullptr;
    BinaryRoutine binary = nullptr;
};

// ---- Two-argument routines with their preconditions ----

std::optional<Expression> beta(const Expression& a, const Expression& b) { return evaluate_beta(a, b); }

std::optional<Expression> polygamma(const Expression& n, const Expression& x) {
    auto order = integer_of(n);
    if (!order) return std::nullopt;
    return evaluate_polygamma(*order, x);
}

// Bessel orders are 32-bit; a larger Integer order keeps the call.
template <Expression (*Evaluate)(std::int32_t, const Expression&)>
std::optional<Expression> bessel(const char* name, const Expression& n, const Expression& x) {
    auto order = integer_of(n);
    if (!order) return std::nullopt;
    if (*order < std::numeric_limits<std::int32_t>::min() || *order > std::numeric_limits<std::int32_t>::max())
        return unevaluated(name, n, x);
    return Evaluate(static_cast<std::int32_t>(*order), x);
}
std::optional<Expression> bessel_j(const Expression& n, const Expression& x) {
    return bessel<evaluate_bessel_j>("bessel_j", n, x);
}
std::optional<Expression> bessel_y(const Expression& n, const Expression& x) {
    return bessel<evaluate_bessel_y>("bessel_y", n, x);
}

template <OrthogonalFamily Family>
std::optional<Expression> orthogonal(const Expression& n, const Expression& a) {
    return evaluate_orthogonal_polynomial(Family, n, a);
}

std::optional<Expression> gcd(const Expression& a, const Expression& b) { return univariate_gcd(a, b); }
std::optional<Expression> lcm(const Expression& a, const Expression& b) { return evaluate_lcm(a, b); }
std::optional<Expression> mod(const Expression& a, const Expression& b) { return evaluate_mod(a, b); }
std::optional<Expression> modulo(const Expression& a, const Expression& b) { return evaluate_mod(a, b, "modulo"); }

std::optional<Expression> degree(const Expression& e, const Expression& v) {
    if (!v.is_symbol()) return std::nullopt;
    return evaluate_degree(e, v.as_symbol());
}
std::optional<Expression> roots(const Expression& e, const Expression& v) {
    if (!v.is_symbol()) return std::nullopt;
    return evaluate_roots(e, v.as_symbol());
}

// ---- One-argument routines that are not plain values ----

Expression unchanged(const Expression& x) { return x; }
Expression undefined_constant(const Expression&) { return Expression::constant(MathConstant::Undefined); }

const std::unordered_map<std::string_view, Routine>& routines() {
    static const std::unordered_map<std::string_view, Routine> table = {
        {"ln", {evaluate_ln}},
        {"log", {evaluate_log10}},
        {"log10", {evaluate_log10}},
        {"exp", {evaluate_exp}},
        {"sin", {evaluate_sin}},
        {"cos", {evaluate_cos}},
        {"tan", {evaluate_tan}},
        {"sec", {evaluate_sec}},
        {"csc", {evaluate_csc}},
        {"cot", {evaluate_cot}},
        {"asin", {evaluate_asin}},
        {"arcsin", {evaluate_asin}},
        {"acos", {evaluate_acos}},
        {"arccos", {evaluate_acos}},
        {"atan", {evaluate_atan}},
        {"arctan", {evaluate_atan}},
        {"arcsec", {evaluate_arcsec}},
        {"arccsc", {evaluate_arccsc}},
        {"arccot", {evaluate_arccot}},
        {"abs", {evaluate_abs}},
        {"sqrt", {evaluate_sqrt}},
        {"sign", {evaluate_sign}},
        {"floor", {evaluate_floor}},
        {"ceil", {evaluate_ceil}},
        {"round", {evaluate_round}},
        {"sinh", {evaluate_sinh}},
        {"cosh", {evaluate_cosh}},
        {"tanh", {evaluate_tanh}},
        {"sech", {evaluate_sech}},
        {"csch", {evaluate_csch}},
        {"coth", {evaluate_coth}},
        {"asinh", {evaluate_asinh}},
        {"acosh", {evaluate_acosh}},
        {"atanh", {evaluate_atanh}},
        {"gamma", {evaluate_gamma}},
        {"digamma", {evaluate_digamma}},
        {"zeta", {evaluate_zeta}},
        {"erf", {evaluate_erf}},
        {"erfc", {evaluate_erfc}},
        {"factorial", {evaluate_factorial}},
        {"isprime", {evaluate_isprime}},
        {"expand", {unchanged}},
        {"factor", {unchanged}},
        {"undefined", {undefined_constant}},
        {"beta", {nullptr, beta}},
        {"polygamma", {nullptr, polygamma}},
        {"bessel_j", {nullptr, bessel_j}},
        {"besselj", {nullptr, bessel_j}},
        {"bessel_y", {nullptr, bessel_y}},
        {"bessely", {nullptr, bessel_y}},
        {"legendre_p", {nullptr, orthogonal<OrthogonalFamily::Legendre>}},
        {"legendrep", {nullptr, orthogonal<OrthogonalFamily::Legendre>}},
        {"hermite", {nullptr, orthogonal<OrthogonalFamily::Hermite>}},
        {"hermiteh", {nullptr, orthogonal<OrthogonalFamily::Hermite>}},
        {"laguerre", {nullptr, orthogonal<OrthogonalFamily::Laguerre>}},
        {"laguerrel", {nullptr, orthogonal<OrthogonalFamily::Laguerre>}},
        {"chebyshev_t", {nullptr, orthogonal<OrthogonalFamily::ChebyshevT>}},
        {"chebyshevt", {nullptr, orthogonal<OrthogonalFamily::ChebyshevT>}},
        {"chebyshev_first", {nullptr, orthogonal<OrthogonalFamily::ChebyshevT>}},
        {"chebyshev_u", {nullptr, orthogonal<OrthogonalFamily::ChebyshevU>}},
        {"chebyshevu", {nullptr, orthogonal<OrthogonalFamily::ChebyshevU>}},
        {"chebyshev_second", {nullptr, orthogonal<OrthogonalFamily::ChebyshevU>}},
        {"gcd", {nullptr, gcd}},
        {"lcm", {nullptr, lcm}},
        {"mod", {nullptr, mod}},
        {"modulo", {nullptr, modulo}},
        {"degree", {nullptr, degree}},
        {"roots", {nullptr, roots}},
    };
    return table;
}

}  // namespace

bool has_function_values(std::string_view name) { return routines().contains(name); }

std::optional<Expression> evaluate_function(std::string_view name, const ExprList& args) {
    if (args.empty()) return std::nullopt;
    auto found = routines().find(name);
    if (found == routines().end()) return std::nullopt;
    const Routine& routine = found->second;
    if (routine.unary) {
        // log(x, base) is the logarithm to the base of its second argument.
        if (name == "log" && args.size() > 1) return evaluate_log_base(args[0], args[1]);
        return routine.unary(args[0]);
    }
    if (args.size() < 2) return std::nullopt;
    return routine.binary(args[0], args[1]);
}

}  // namespace zentrope
