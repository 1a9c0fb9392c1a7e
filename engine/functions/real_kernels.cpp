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

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

double polygamma_kernel(std::int64_t order, double v) { return polygamma_numeric(order, v); }
double bessel_j_kernel(std::int64_t order, double v) { return bessel_j_numeric(static_cast<std::int32_t>(order), v); }
double bessel_y_kernel(std::int64_t order, double v) { return bessel_y_numeric(static_cast<std::int32_t>(order), v); }

template <OrthogonalFamily Family>
double orthogonal_kernel(std::int64_t degree, double v) {
    return orthogonal_polynomial_value(Family, static_cast<std::uint64_t>(degree), v);
}

RealKernel unary(std::string_view name, double (*f)(double), RealDomainCheck check = RealDomainCheck::None) {
    return {name, check, f};
}

RealKernel indexed(std::string_view name, double (*f)(std::int64_t, double), std::int64_t min_index,
                   std::int64_t max_index) {
    return {name, RealDomainCheck::None, nullptr, nullptr, f, min_index, max_index};
}

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMaxDegree = static_cast<std::int64_t>(kMaxOrthogonalDegree);

const std::vector<RealKernel>& table() {
    using Check = RealDomainCheck;
    static const std::vector<RealKernel> kernels = {
        unary("sin", real_sin),
        unary("cos", real_cos),
        unary("tan", real_tan, Check::TangentPole),
        unary("sec", real_sec, Check::TangentPole),
        unary("csc", real_csc, Check::CosecantPole),
        unary("cot", real_cot),
        unary("asin", real_asin, Check::ArcSine),
        unary("arcsin", real_asin, Check::ArcSine),
        unary("acos", real_acos, Check::ArcCosine),
        unary("arccos", real_acos, Check::ArcCosine),
        unary("atan", real_atan),
        unary("arctan", real_atan),
        unary("arcsec", real_arcsec),
        unary("arccsc", real_arccsc),
        unary("arccot", real_arccot),
        unary("exp", real_exp),
        unary("sinh", real_sinh),
        unary("cosh", real_cosh),
        unary("tanh", real_tanh),
        unary("sech", real_sech),
        unary("csch", real_csch),
        unary("coth", real_coth),
        unary("asinh", real_asinh),
        unary("acosh", real_acosh),
        unary("atanh", real_atanh),
        unary("ln", real_ln, Check::Logarithm),
        // log(x) is base 10; log(x, base) is to the base.
        {"log", Check::Logarithm, real_log10, real_log_base},
        unary("log10", real_log10),
        unary("sqrt", real_sqrt, Check::SquareRoot),
        unary("abs", real_abs),
        {"sign", Check::None, real_sign, nullptr, nullptr, 0, 0, true},
        unary("floor", real_floor),
        unary("ceil", real_ceil),
        unary("round", real_round),
        unary("gamma", gamma_numeric),
        unary("digamma", digamma_numeric),
        unary("zeta", zeta_numeric),
        unary("erf", real_erf),
        unary("erfc", real_erfc),
        {"beta", Check::None, nullptr, real_beta},
        indexed("polygamma", polygamma_kernel, kInt64Min, kInt64Max),
        indexed("bessel_j", bessel_j_kernel, kInt32Min, kInt32Max),
        indexed("besselj", bessel_j_kernel, kInt32Min, kInt32Max),
        indexed("bessel_y", bessel_y_kernel, kInt32Min, kInt32Max),
        indexed("bessely", bessel_y_kernel, kInt32Min, kInt32Max),
        indexed("legendre_p", orthogonal_kernel<OrthogonalFamily::Legendre>, 0, kMaxDegree),
        indexed("legendrep", orthogonal_kernel<OrthogonalFamily::Legendre>, 0, kMaxDegree),
        indexed("hermite", orthogonal_kernel<OrthogonalFamily::Hermite>, 0, kMaxDegree),
        indexed("hermiteh", orthogonal_kernel<OrthogonalFamily::Hermite>, 0, kMaxDegree),
        indexed("laguerre", orthogonal_kernel<OrthogonalFamily::Laguerre>, 0, kMaxDegree),
        indexed("laguerrel", orthogonal_kernel<OrthogonalFamily::Laguerre>, 0, kMaxDegree),
        indexed("chebyshev_t", orthogonal_kernel<OrthogonalFamily::ChebyshevT>, 0, kMaxDegree),
        indexed("chebyshevt", orthogonal_kernel<OrthogonalFamily::ChebyshevT>, 0, kMaxDegree),
        indexed("chebyshev_first", orthogonal_kernel<OrthogonalFamily::ChebyshevT>, 0, kMaxDegree),
        indexed("chebyshev_u", orthogonal_kernel<OrthogonalFamily::ChebyshevU>, 0, kMaxDegree),
        indexed("chebyshevu", orthogonal_kernel<OrthogonalFamily::ChebyshevU>, 0, kMaxDegree),
        indexed("chebyshev_second", orthogonal_kernel<OrthogonalFamily::ChebyshevU>, 0, kMaxDegree),
    };
    return kernels;
}

// 1 + the place in the table of each id's kernel; 0 for an id without one.
const std::array<std::uint8_t, kFunctionIdCount>& place_by_id() {
    static const std::array<std::uint8_t, kFunctionIdCount> places = [] {
        std::array<std::uint8_t, kFunctionIdCount> by_id{};
        for (std::size_t i = 0; i < table().size(); ++i)
            by_id[index_of(function_id(table()[i].name))] = static_cast<std::uint8_t>(i + 1);
        return by_id;
    }();
    return places;
}

}  // namespace

double fold_into_half_turn(double v) {
    double r = std::fmod(v, kPi);
    return r < 0.0 ? r + kPi : r;
}

bool violates_real_domain(RealDomainCheck check, double v) {
    switch (check) {
        case RealDomainCheck::None: return false;
        case RealDomainCheck::Logarithm: return v <= 0.0;
        case RealDomainCheck::TangentPole: return fold_into_half_turn(v) == kHalfPi;
        case RealDomainCheck::CosecantPole: {
            double r = fold_into_half_turn(v);
            return r == 0.0 || r == kPi;
        }
        case RealDomainCheck::SquareRoot: return v < 0.0;
        case RealDomainCheck::ArcSine:
        case RealDomainCheck::ArcCosine:
            return !(std::fabs(v) <= 1.0);  // NaN fails too
    }
    return false;
}

std::span<const RealKernel> real_kernels() { return table(); }

const RealKernel* find_real_kernel(FunctionId id) {
    const std::uint8_t place = place_by_id()[index_of(id)];
    return place == 0 ? nullptr : &table()[place - 1];
}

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
        case RealDomainCheck::None: break;
    }
    return std::nullopt;
}

}  // namespace zentrope
