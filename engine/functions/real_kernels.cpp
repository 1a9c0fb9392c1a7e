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

double sin_kernel(double v) { return std::sin(v); }
double cos_kernel(double v) { return std::cos(v); }
double tan_kernel(double v) { return std::tan(v); }
double asin_kernel(double v) { return std::asin(v); }
double acos_kernel(double v) { return std::acos(v); }
double atan_kernel(double v) { return std::atan(v); }
double exp_kernel(double v) { return std::exp(v); }
double sinh_kernel(double v) { return std::sinh(v); }
double cosh_kernel(double v) { return std::cosh(v); }
double tanh_kernel(double v) { return std::tanh(v); }
double asinh_kernel(double v) { return std::asinh(v); }
double acosh_kernel(double v) { return std::acosh(v); }
double atanh_kernel(double v) { return std::atanh(v); }
double ln_kernel(double v) { return std::log(v); }
double log10_kernel(double v) { return std::log10(v); }
double sqrt_kernel(double v) { return std::sqrt(v); }
double abs_kernel(double v) { return std::fabs(v); }
double sign_kernel(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }
double floor_kernel(double v) { return std::floor(v); }
double ceil_kernel(double v) { return std::ceil(v); }
double round_kernel(double v) { return std::round(v); }
double erf_kernel(double v) { return std::erf(v); }
double erfc_kernel(double v) { return std::erfc(v); }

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
        unary("sin", sin_kernel),
        unary("cos", cos_kernel),
        unary("tan", tan_kernel, Check::TangentPole),
        unary("sec", real_sec, Check::TangentPole),
        unary("csc", real_csc, Check::CosecantPole),
        unary("cot", real_cot),
        unary("asin", asin_kernel, Check::ArcSine),
        unary("arcsin", asin_kernel, Check::ArcSine),
        unary("acos", acos_kernel, Check::ArcCosine),
        unary("arccos", acos_kernel, Check::ArcCosine),
        unary("atan", atan_kernel),
        unary("arctan", atan_kernel),
        unary("arcsec", real_arcsec),
        unary("arccsc", real_arccsc),
        unary("arccot", real_arccot),
        unary("exp", exp_kernel),
        unary("sinh", sinh_kernel),
        unary("cosh", cosh_kernel),
        unary("tanh", tanh_kernel),
        unary("sech", real_sech),
        unary("csch", real_csch),
        unary("coth", real_coth),
        unary("asinh", asinh_kernel),
        unary("acosh", acosh_kernel),
        unary("atanh", atanh_kernel),
        unary("ln", ln_kernel, Check::Logarithm),
        // log(x) is base 10; log(x, base) is to the base.
        {"log", Check::Logarithm, log10_kernel, real_log_base},
        unary("log10", log10_kernel),
        unary("sqrt", sqrt_kernel, Check::SquareRoot),
        unary("abs", abs_kernel),
        {"sign", Check::None, sign_kernel, nullptr, nullptr, 0, 0, true},
        unary("floor", floor_kernel),
        unary("ceil", ceil_kernel),
        unary("round", round_kernel),
        unary("gamma", gamma_numeric),
        unary("digamma", digamma_numeric),
        unary("zeta", zeta_numeric),
        unary("erf", erf_kernel),
        unary("erfc", erfc_kernel),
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
