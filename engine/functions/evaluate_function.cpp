// The dispatch of evaluate_function: one table from function id to routine.
#include "functions/evaluate_function.hpp"

#include <array>
#include <limits>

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

// One table entry. Each entry below sets at most one of the two pointers; an entry with both null
// means the id has no values. evaluate_function tries unary before binary.
struct Routine {
    UnaryRoutine unary = nullptr;
    BinaryRoutine binary = nullptr;
};

// ---- Two-argument routines with their preconditions ----

std::optional<Expression> beta(const Expression& a, const Expression& b) { return evaluate_beta(a, b); }

// The order must be a Number that reads as a 64-bit Integer. Anything else refuses with nullopt,
// so the caller gets no value rather than a rebuilt call.
std::optional<Expression> polygamma(const Expression& n, const Expression& x) {
    auto order = integer_of(n);
    if (!order) return std::nullopt;
    return evaluate_polygamma(*order, x);
}

// Bessel orders are 32-bit; a larger Integer order keeps the call.
template <Expression (*Evaluate)(std::int32_t, const Expression&)>
std::optional<Expression> bessel(const char* name, const Expression& n, const Expression& x) {
    // A non-Integer order refuses the call. An Integer order outside the int32 range gives back
    // the call instead. For example, order 2147483648 is one above INT32_MAX, so
    // bessel_j(2147483648, x) stays unevaluated.
    auto order = integer_of(n);
    if (!order) return std::nullopt;
    if (*order < std::numeric_limits<std::int32_t>::min() || *order > std::numeric_limits<std::int32_t>::max())
        return unevaluated(name, n, x);
    return Evaluate(static_cast<std::int32_t>(*order), x);
}
// The BesselJ and Besselj ids both land here, so an unevaluated result is always spelled
// "bessel_j", whichever spelling was called.
std::optional<Expression> bessel_j(const Expression& n, const Expression& x) {
    return bessel<evaluate_bessel_j>("bessel_j", n, x);
}
std::optional<Expression> bessel_y(const Expression& n, const Expression& x) {
    return bessel<evaluate_bessel_y>("bessel_y", n, x);
}

// The family is a template parameter so that each instantiation is a plain function matching
// BinaryRoutine. A refused degree (nullopt) passes straight through.
template <OrthogonalFamily Family>
std::optional<Expression> orthogonal(const Expression& n, const Expression& a) {
    return evaluate_orthogonal_polynomial(Family, n, a);
}

// These four wrap routines that return an Expression, so they never refuse. Bad arguments come
// back as an unevaluated call instead.
std::optional<Expression> gcd(const Expression& a, const Expression& b) { return univariate_gcd(a, b); }
std::optional<Expression> lcm(const Expression& a, const Expression& b) { return evaluate_lcm(a, b); }
std::optional<Expression> mod(const Expression& a, const Expression& b) { return evaluate_mod(a, b); }
// The "modulo" name makes the unevaluated call keep the modulo spelling rather than "mod".
std::optional<Expression> modulo(const Expression& a, const Expression& b) { return evaluate_mod(a, b, "modulo"); }

// The second argument must be a Symbol. Any other expression refuses with nullopt before the
// expression is examined.
std::optional<Expression> degree(const Expression& e, const Expression& v) {
    if (!v.is_symbol()) return std::nullopt;
    return evaluate_degree(e, v.as_symbol());
}
// This has the same Symbol precondition as degree. evaluate_roots then rebuilds the roots call
// with that symbol.
std::optional<Expression> roots(const Expression& e, const Expression& v) {
    if (!v.is_symbol()) return std::nullopt;
    return evaluate_roots(e, v.as_symbol());
}

// ---- One-argument routines that are not plain values ----

Expression unchanged(const Expression& x) { return x; }
// The argument is ignored: every call of this id evaluates to the Undefined constant.
Expression undefined_constant(const Expression&) { return Expression::constant(MathConstant::Undefined); }

// The routine of each id; None and the names without values have none.
constexpr std::array<Routine, kFunctionIdCount> kRoutines = [] {
    // Value-initialised, so every id not named below keeps two null pointers and reports no
    // values.
    std::array<Routine, kFunctionIdCount> routines{};
    // Entries are placed by index_of(id). A second set for the same id would overwrite the first.
    // The whole table is built by a constexpr lambda at compile time.
    auto set = [&](FunctionId id, Routine routine) { routines[index_of(id)] = routine; };
    set(FunctionId::Ln, {evaluate_ln});
    set(FunctionId::Log, {evaluate_log10});
    set(FunctionId::Log10, {evaluate_log10});
    set(FunctionId::Exp, {evaluate_exp});
    set(FunctionId::Sin, {evaluate_sin});
    set(FunctionId::Cos, {evaluate_cos});
    set(FunctionId::Tan, {evaluate_tan});
    set(FunctionId::Sec, {evaluate_sec});
    set(FunctionId::Csc, {evaluate_csc});
    set(FunctionId::Cot, {evaluate_cot});
    set(FunctionId::Asin, {evaluate_asin});
    set(FunctionId::Arcsin, {evaluate_asin});
    set(FunctionId::Acos, {evaluate_acos});
    set(FunctionId::Arccos, {evaluate_acos});
    set(FunctionId::Atan, {evaluate_atan});
    set(FunctionId::Arctan, {evaluate_atan});
    set(FunctionId::Arcsec, {evaluate_arcsec});
    set(FunctionId::Arccsc, {evaluate_arccsc});
    set(FunctionId::Arccot, {evaluate_arccot});
    set(FunctionId::Abs, {evaluate_abs});
    set(FunctionId::Sqrt, {evaluate_sqrt});
    set(FunctionId::Sign, {evaluate_sign});
    set(FunctionId::Floor, {evaluate_floor});
    set(FunctionId::Ceil, {evaluate_ceil});
    set(FunctionId::Round, {evaluate_round});
    set(FunctionId::Sinh, {evaluate_sinh});
    set(FunctionId::Cosh, {evaluate_cosh});
    set(FunctionId::Tanh, {evaluate_tanh});
    set(FunctionId::Sech, {evaluate_sech});
    set(FunctionId::Csch, {evaluate_csch});
    set(FunctionId::Coth, {evaluate_coth});
    set(FunctionId::Asinh, {evaluate_asinh});
    set(FunctionId::Acosh, {evaluate_acosh});
    set(FunctionId::Atanh, {evaluate_atanh});
    set(FunctionId::Gamma, {evaluate_gamma});
    set(FunctionId::Digamma, {evaluate_digamma});
    set(FunctionId::Zeta, {evaluate_zeta});
    set(FunctionId::Erf, {evaluate_erf});
    set(FunctionId::Erfc, {evaluate_erfc});
    set(FunctionId::Factorial, {evaluate_factorial});
    set(FunctionId::Isprime, {evaluate_isprime});
    set(FunctionId::Expand, {unchanged});
    set(FunctionId::Factor, {unchanged});
    set(FunctionId::Undefined, {undefined_constant});
    set(FunctionId::Beta, {nullptr, beta});
    set(FunctionId::Polygamma, {nullptr, polygamma});
    set(FunctionId::BesselJ, {nullptr, bessel_j});
    set(FunctionId::Besselj, {nullptr, bessel_j});
    set(FunctionId::BesselY, {nullptr, bessel_y});
    set(FunctionId::Bessely, {nullptr, bessel_y});
    set(FunctionId::LegendreP, {nullptr, orthogonal<OrthogonalFamily::Legendre>});
    set(FunctionId::Legendrep, {nullptr, orthogonal<OrthogonalFamily::Legendre>});
    set(FunctionId::Hermite, {nullptr, orthogonal<OrthogonalFamily::Hermite>});
    set(FunctionId::Hermiteh, {nullptr, orthogonal<OrthogonalFamily::Hermite>});
    set(FunctionId::Laguerre, {nullptr, orthogonal<OrthogonalFamily::Laguerre>});
    set(FunctionId::Laguerrel, {nullptr, orthogonal<OrthogonalFamily::Laguerre>});
    set(FunctionId::ChebyshevT, {nullptr, orthogonal<OrthogonalFamily::ChebyshevT>});
    set(FunctionId::Chebyshevt, {nullptr, orthogonal<OrthogonalFamily::ChebyshevT>});
    set(FunctionId::ChebyshevFirst, {nullptr, orthogonal<OrthogonalFamily::ChebyshevT>});
    set(FunctionId::ChebyshevU, {nullptr, orthogonal<OrthogonalFamily::ChebyshevU>});
    set(FunctionId::Chebyshevu, {nullptr, orthogonal<OrthogonalFamily::ChebyshevU>});
    set(FunctionId::ChebyshevSecond, {nullptr, orthogonal<OrthogonalFamily::ChebyshevU>});
    set(FunctionId::Gcd, {nullptr, gcd});
    set(FunctionId::Lcm, {nullptr, lcm});
    set(FunctionId::Mod, {nullptr, mod});
    set(FunctionId::Modulo, {nullptr, modulo});
    set(FunctionId::Degree, {nullptr, degree});
    set(FunctionId::Roots, {nullptr, roots});
    // Both the dispatcher and has_function_values read this one table, so they always agree on
    // which ids have values.
    return routines;
}();

}  // namespace

// True exactly when the table entry for the name's id has a unary or a binary routine.
bool has_function_values(std::string_view name) {
    const Routine& routine = kRoutines[index_of(function_id(name))];
    return routine.unary || routine.binary;
}

// Resolves the name to its id once and shares the id-based dispatch below.
std::optional<Expression> evaluate_function(std::string_view name, const ExprList& args) {
    return evaluate_function(function_id(name), args);
}

// Unary routines read only args[0], and extra arguments are ignored, except that log with two or
// more arguments goes to evaluate_log_base. Binary routines read only the first two arguments.
std::optional<Expression> evaluate_function(FunctionId id, const ExprList& args) {
    if (args.empty()) return std::nullopt;
    const Routine& routine = kRoutines[index_of(id)];
    if (routine.unary) {
        // log(x, base) is the logarithm to the base of its second argument.
        if (id == FunctionId::Log && args.size() > 1) return evaluate_log_base(args[0], args[1]);
        return routine.unary(args[0]);
    }
    // A binary id called with one argument refuses, for example beta(2). So does an id with no
    // routine at all.
    if (!routine.binary || args.size() < 2) return std::nullopt;
    return routine.binary(args[0], args[1]);
}

}  // namespace zentrope
