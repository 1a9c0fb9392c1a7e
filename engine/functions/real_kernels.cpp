/*
 * Builds one constant table of double-valued kernels, one entry per function id with a real
 * numeric evaluation, and an index from FunctionId to its entry, matched by name. Each entry
 * carries a domain check. violates_real_domain applies that check to a double, and
 * real_domain_error turns a violation into a Pole, BranchCut or DomainError for the id. Entries
 * come from the unary and indexed helpers or from direct braces where several kernel slots are
 * used. Lookups go through find_real_kernel, which needs each entry's name to equal its id's
 * function_name.
 */
#include "functions/real_kernels.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "functions/orthogonal_polynomials.hpp"
#include "functions/special/bessel.hpp"
#include "functions/special/gamma.hpp"
#include "functions/special/zeta.hpp"

namespace zentrope {
namespace {

using namespace functions;

// These are the doubles nearest pi and pi/2. The tangent pole test compares against kHalfPi
// exactly.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// These adapters give every indexed kernel one (int64, double) signature. The Bessel casts keep
// the order only because the Bessel entries limit the index to the int32 range.
double polygamma_kernel(std::int64_t order, double v) { return polygamma_numeric(order, v); }
double bessel_j_kernel(std::int64_t order, double v) { return bessel_j_numeric(static_cast<std::int32_t>(order), v); }
double bessel_y_kernel(std::int64_t order, double v) { return bessel_y_numeric(static_cast<std::int32_t>(order), v); }

// The unsigned cast relies on the orthogonal entries limiting the degree to [0, kMaxDegree].
template <OrthogonalFamily Family>
double orthogonal_kernel(std::int64_t degree, double v) {
    return orthogonal_polynomial_value(Family, static_cast<std::uint64_t>(degree), v);
}

using enum FunctionId;

// The name is taken from the id, which is what lets kKernelById find the entry again.
constexpr RealKernel unary(FunctionId f, double (*kernel)(double), RealDomainCheck check = RealDomainCheck::None) {
    return {function_name(f), check, kernel};
}

// An indexed entry has no domain check and no one- or two-double kernel, only the index kernel and
// its inclusive index range.
constexpr RealKernel indexed(FunctionId f, double (*kernel)(std::int64_t, double), std::int64_t min_index,
                             std::int64_t max_index) {
    return {function_name(f), RealDomainCheck::None, nullptr, nullptr, kernel, min_index, max_index};
}

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMaxDegree = static_cast<std::int64_t>(kMaxOrthogonalDegree);

using Check = RealDomainCheck;
// An entry whose name matches no id is never found by find_real_kernel. Aliases such as Asin and
// Arcsin need one entry each.
constexpr auto kKernels = std::to_array<RealKernel>({
    unary(Sin, real_sin),
    unary(Cos, real_cos),
    unary(Tan, real_tan, Check::TangentPole),
    unary(Sec, real_sec, Check::TangentPole),
    unary(Csc, real_csc, Check::CosecantPole),
    unary(Cot, real_cot),
    unary(Asin, real_asin, Check::ArcSine),
    unary(Arcsin, real_asin, Check::ArcSine),
    unary(Acos, real_acos, Check::ArcCosine),
    unary(Arccos, real_acos, Check::ArcCosine),
    unary(Atan, real_atan),
    unary(Arctan, real_atan),
    unary(Arcsec, real_arcsec),
    unary(Arccsc, real_arccsc),
    unary(Arccot, real_arccot),
    unary(Exp, real_exp),
    unary(Sinh, real_sinh),
    unary(Cosh, real_cosh),
    unary(Tanh, real_tanh),
    unary(Sech, real_sech),
    unary(Csch, real_csch),
    unary(Coth, real_coth),
    unary(Asinh, real_asinh),
    unary(Acosh, real_acosh),
    unary(Atanh, real_atanh),
    unary(Ln, real_ln, Check::Logarithm),
    // log(x) is base 10; log(x, base) is to the base.
    {function_name(Log), Check::Logarithm, real_log10, real_log_base},
    unary(Log10, real_log10),
    unary(Sqrt, real_sqrt, Check::SquareRoot),
    unary(Abs, real_abs),
    {function_name(Sign), Check::None, real_sign, nullptr, nullptr, 0, 0, true},
    unary(Floor, real_floor),
    unary(Ceil, real_ceil),
    unary(Round, real_round),
    unary(Gamma, gamma_numeric),
    unary(Digamma, digamma_numeric),
    unary(Zeta, zeta_numeric),
    unary(Erf, real_erf),
    unary(Erfc, real_erfc),
    {function_name(Beta), Check::None, nullptr, real_beta},
    indexed(Polygamma, polygamma_kernel, kInt64Min, kInt64Max),
    indexed(BesselJ, bessel_j_kernel, kInt32Min, kInt32Max),
    indexed(Besselj, bessel_j_kernel, kInt32Min, kInt32Max),
    indexed(BesselY, bessel_y_kernel, kInt32Min, kInt32Max),
    indexed(Bessely, bessel_y_kernel, kInt32Min, kInt32Max),
    indexed(LegendreP, orthogonal_kernel<OrthogonalFamily::Legendre>, 0, kMaxDegree),
    indexed(Legendrep, orthogonal_kernel<OrthogonalFamily::Legendre>, 0, kMaxDegree),
    indexed(Hermite, orthogonal_kernel<OrthogonalFamily::Hermite>, 0, kMaxDegree),
    indexed(Hermiteh, orthogonal_kernel<OrthogonalFamily::Hermite>, 0, kMaxDegree),
    indexed(Laguerre, orthogonal_kernel<OrthogonalFamily::Laguerre>, 0, kMaxDegree),
    indexed(Laguerrel, orthogonal_kernel<OrthogonalFamily::Laguerre>, 0, kMaxDegree),
    indexed(ChebyshevT, orthogonal_kernel<OrthogonalFamily::ChebyshevT>, 0, kMaxDegree),
    indexed(Chebyshevt, orthogonal_kernel<OrthogonalFamily::ChebyshevT>, 0, kMaxDegree),
    indexed(ChebyshevFirst, orthogonal_kernel<OrthogonalFamily::ChebyshevT>, 0, kMaxDegree),
    indexed(ChebyshevU, orthogonal_kernel<OrthogonalFamily::ChebyshevU>, 0, kMaxDegree),
    indexed(Chebyshevu, orthogonal_kernel<OrthogonalFamily::ChebyshevU>, 0, kMaxDegree),
    indexed(ChebyshevSecond, orthogonal_kernel<OrthogonalFamily::ChebyshevU>, 0, kMaxDegree),
});

// The kernel of each id, or null: the name of a kernel is its id's.
constexpr std::array<const RealKernel*, kFunctionIdCount> kKernelById = [] {
    // For every kernel, this scans ids from 1, so id 0 never gets a kernel. When two kernels share
    // a name, the later one wins.
    std::array<const RealKernel*, kFunctionIdCount> by_id{};
    for (const RealKernel& kernel : kKernels)
        for (std::size_t id = 1; id < kFunctionIdCount; ++id)
            if (function_name(static_cast<FunctionId>(id)) == kernel.name) by_id[id] = &kernel;
    return by_id;
}();

}  // namespace

// fmod keeps the sign of v, so a negative remainder is shifted up by pi into [0, pi). For example,
// v = -1 gives -1 + pi ≈ 2.14159.
double fold_into_half_turn(double v) {
    double r = std::fmod(v, kPi);
    return r < 0.0 ? r + kPi : r;
}

bool violates_real_domain(RealDomainCheck check, double v) {
    switch (check) {
        case RealDomainCheck::None: return false;
        case RealDomainCheck::Logarithm: return v <= 0.0;
        // Only doubles that fold exactly onto kHalfPi count as poles. kHalfPi itself folds to
        // itself, so tan(kHalfPi) reports a pole.
        case RealDomainCheck::TangentPole: return fold_into_half_turn(v) == kHalfPi;
        // v an exact multiple of pi's double.  (Folded, a negative v above
        // -2^-53 would land on pi itself once pi is added: csc(-1e-20) is
        // -1e20, no pole.)
        case RealDomainCheck::CosecantPole: return std::fmod(v, kPi) == 0.0;
        // Negative zero compares equal to 0.0, so sqrt(-0.0) is not a violation.
        case RealDomainCheck::SquareRoot: return v < 0.0;
        case RealDomainCheck::ArcSine:
        case RealDomainCheck::ArcCosine:
            // This accepts exactly |v| <= 1 and rejects everything else.
            return !(std::fabs(v) <= 1.0);  // NaN fails too
    }
    return false;
}

// A view of the whole static table, in its declaration order.
std::span<const RealKernel> real_kernels() { return kKernels; }

// This is a constant-time lookup by id index. It returns null for any id without an entry.
const RealKernel* find_real_kernel(FunctionId id) { return kKernelById[index_of(id)]; }

// The result is nothing when the id has no kernel or v passes its check. A logarithm at exactly 0
// is a Pole, and below 0 a BranchCut: ln(-2) gives BranchCut{"ln", at}. Poles and branch cuts
// carry the kernel's own name, while the DomainError cases use fixed names, so asin(2) reports
// "arcsin".
std::optional<MathError> real_domain_error(FunctionId id, double v, const Expression& at) {
    const RealKernel* kernel = find_real_kernel(id);
    if (!kernel || !violates_real_domain(kernel->check, v)) return std::nullopt;
    const std::string_view name = kernel->name;
    switch (kernel->check) {
        case RealDomainCheck::Logarithm:
            if (v == 0.0) return MathError::Pole{std::string(name), at};
            return MathError::BranchCut{std::string(name), at};
        case RealDomainCheck::TangentPole:
        case RealDomainCheck::CosecantPole: return MathError::Pole{std::string(name), at};
        case RealDomainCheck::SquareRoot:
            return MathError::DomainError{"sqrt", at, "sqrt requires non-negative input in real domain"};
        case RealDomainCheck::ArcSine:
            return MathError::DomainError{"arcsin", at, "arcsin requires input in [-1, 1] in real domain"};
        case RealDomainCheck::ArcCosine:
            return MathError::DomainError{"arccos", at, "arccos requires input in [-1, 1] in real domain"};
        // This case never arrives here, since violates_real_domain returns false for None.
        case RealDomainCheck::None: break;
    }
    return std::nullopt;
}

}  // namespace zentrope
