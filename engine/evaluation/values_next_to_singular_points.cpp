#include "evaluation/values_next_to_singular_points.hpp"

#include <gmpxx.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/long_double_pair.hpp"
#include "core/expression/wide_real.hpp"
#include "functions/registry/function_id.hpp"
#include "functions/special/bessel.hpp"
#include "functions/special/gamma.hpp"
#include "functions/special/numeric_kernels.hpp"
#include "functions/special/zeta.hpp"

namespace zentrope {
namespace {

using functions::kPiLong;

// A value worked out here: a long double to round, or no real value at all
// (the number lies outside the function's real domain).
struct Worked {
    long double value;
    bool real = true;
};
constexpr Worked kNoRealValue{0, false};

// The long double nearest to q, where the long doubles hold it.
std::optional<long double> long_double_of(const mpq_class& q) {
    std::optional<LongDoublePair> pair = pair_of(q);
    if (!pair) return std::nullopt;
    return pair->hi + pair->lo;
}

// q - round(q), exactly, and round(q)'s parity: the distance to the
// nearest integer that a reflection formula needs.
struct NearestInteger {
    mpq_class offset;
    bool odd;
};
NearestInteger nearest_integer(const mpq_class& q) {
    mpz_class rounded;
    mpz_class twice = 2 * q.get_num() + q.get_den();
    mpz_fdiv_q(rounded.get_mpz_t(), twice.get_mpz_t(), mpz_class(2 * q.get_den()).get_mpz_t());
    return {q - mpq_class(rounded), mpz_odd_p(rounded.get_mpz_t()) != 0};
}

// ---- arcsin and arccos, and arcsec and arccsc at 1/q ----

// arccos|q| for |q| <= 1 from the exact distance t = 1 - |q| to 1:
// 2 arcsin(√(t/2)), whose argument no rounding of q has touched.
std::optional<long double> arccos_of_magnitude(const mpq_class& q) {
    std::optional<long double> t = long_double_of(1 - abs(q));
    if (!t) return std::nullopt;
    return 2 * std::asin(std::sqrt(*t / 2));
}

std::optional<Worked> arcsine_or_arccosine(bool cosine, const mpq_class& q) {
    if (abs(q) > 1) return kNoRealValue;
    // Away from ±1 the long double of q serves, and keeps a tiny arcsine's
    // every place, which π/2 - arccos|q| would cancel.
    if (abs(q) <= mpq_class(1, 2)) {
        std::optional<long double> x = long_double_of(q);
        if (!x) return std::nullopt;
        return Worked{cosine ? std::acos(*x) : std::asin(*x)};
    }
    std::optional<long double> angle = arccos_of_magnitude(q);
    if (!angle) return std::nullopt;
    const bool negative = sgn(q) < 0;
    if (cosine) return Worked{negative ? kPiLong - *angle : *angle};
    const long double arcsine = kPiLong / 2 - *angle;
    return Worked{negative ? -arcsine : arcsine};
}

// arcsec q = arccos(1/q), arccsc q = arcsin(1/q): real for |q| >= 1.
std::optional<Worked> arcsecant_or_arccosecant(bool secant, const mpq_class& q) {
    if (sgn(q) == 0) return kNoRealValue;
    return arcsine_or_arccosine(secant, 1 / q);
}

// ---- acosh and atanh ----

std::optional<Worked> inverse_cosh(const mpq_class& q) {
    if (q < 1) return kNoRealValue;
    std::optional<long double> t = long_double_of(q - 1);
    if (!t) return std::nullopt;
    return Worked{std::log1p(*t + std::sqrt(*t * (2 + *t)))};
}

std::optional<Worked> inverse_tanh(const mpq_class& q) {
    if (abs(q) >= 1) return kNoRealValue;
    if (sgn(q) == 0) return Worked{0};
    const LongDoublePair log = log_of(mpq_class((1 + q) / (1 - q)));
    return Worked{(log.hi + log.lo) / 2};
}

// ---- gamma, digamma and polygamma below 1/2 ----

// Γ(q) = π / (sin(πq) Γ(1 - q)), sin(πq) = ±sin(π(q - round q)).
std::optional<Worked> reflected_gamma(const mpq_class& q) {
    const NearestInteger near = nearest_integer(q);
    std::optional<long double> offset = long_double_of(near.offset), complement = long_double_of(1 - q);
    if (!offset || !complement) return std::nullopt;
    const long double sine = (near.odd ? -1 : 1) * std::sin(kPiLong * *offset);
    return Worked{kPiLong / (sine * std::tgamma(*complement))};
}

// ψ(q) = ψ(1 - q) - π cot(πq), cot(πq) = cot(π(q - round q)).
std::optional<Worked> reflected_digamma(const mpq_class& q) {
    std::optional<long double> offset = long_double_of(nearest_integer(q).offset);
    if (!offset) return std::nullopt;
    const mpq_class complement = 1 - q;
    // Beyond the largest double ψ(1 - q) is ln(1 - q) to every place a
    // double holds (values_beyond_the_doubles.hpp).
    const double near_complement = nearest_double(complement);
    long double at_complement = functions::digamma_numeric(near_complement);
    if (std::isinf(near_complement)) {
        const LongDoublePair log = log_of(complement);
        at_complement = log.hi + log.lo;
    }
    if (!std::isfinite(at_complement)) return std::nullopt;
    return Worked{at_complement - kPiLong * functions::cot_pi(*offset)};
}

// The most steps polygamma takes up to [1, 2).
constexpr long kMaxPolygammaSteps = 64;

// ψ⁽ⁿ⁾(q) = ψ⁽ⁿ⁾(q + m) - (-1)ⁿ n! Σ_{k<m} (q + k)^-(n+1), with q + m in
// [1, 2) and every q + k exact.
std::optional<Worked> shifted_polygamma(std::int64_t order, const mpq_class& q) {
    mpz_class whole;
    mpz_fdiv_q(whole.get_mpz_t(), q.get_num().get_mpz_t(), q.get_den().get_mpz_t());
    const mpz_class steps = 1 - whole;
    if (order < 1 || steps > kMaxPolygammaSteps) return std::nullopt;
    const long m = steps.get_si();
    const long double power = static_cast<long double>(order) + 1;
    long double sum = 0;
    for (long k = m - 1; k >= 0; --k) {
        std::optional<long double> term = long_double_of(q + k);
        if (!term) return std::nullopt;
        sum += std::pow(*term, -power);
    }
    const double shifted = nearest_double(mpq_class(q + m));
    const long double factorial = std::tgamma(power);
    const long double sign = order % 2 == 0 ? 1 : -1;
    return Worked{functions::polygamma_numeric(order, shifted) - sign * factorial * sum};
}

// ---- zeta next to 1 and next to its zeros at -2, -4, ... ----

// ζ(1 + t) = 1/t + Σ c_k t^k, c_k = (-1)^k γ_k / k! with the Stieltjes
// constants γ_k; for |t| <= 1/4 the terms past k = 16 are below 2^-100.
constexpr std::array<long double, 17> kLaurentCoefficients{
    0.5772156649015328606065121L,      0.07281584548367672486058638L,    -0.004845181596436159242265193L,
    -0.0003423057367172243110266744L,  0.00009689041939447083572784042L, -0.000006611031810842189181277791L,
    -3.316240908752772359339192e-7L,   1.046209458447918742210511e-7L,   -8.733218100273797361162008e-9L,
    9.478277782762358955554074e-11L,   5.658421927608707966372418e-11L,  -6.768689863513696655866755e-12L,
    3.492115936672031854455216e-13L,   4.41042474175775338023724e-15L,   -2.399786221770999175505056e-15L,
    2.167731220072682854963893e-16L,   -9.544466076366965173424991e-18L,
};

std::optional<Worked> zeta_next_to_one(const mpq_class& t) {
    std::optional<long double> x = long_double_of(t);
    if (!x) return std::nullopt;
    long double series = 0;
    for (auto c = kLaurentCoefficients.rbegin(); c != kLaurentCoefficients.rend(); ++c) series = series * *x + *c;
    return Worked{1 / *x + series};
}

// ζ(s) = 2^s π^(s-1) sin(πs/2) Γ(1 - s) ζ(1 - s), with s = -2n + t and
// sin(πs/2) = (-1)^n sin(πt/2).
std::optional<Worked> zeta_next_to_a_trivial_zero(const mpq_class& s) {
    const NearestInteger half = nearest_integer(mpq_class(s / 2));
    std::optional<long double> x = long_double_of(s), offset = long_double_of(mpq_class(2 * half.offset));
    if (!x || !offset) return std::nullopt;
    const long double sine = (half.odd ? -1 : 1) * std::sin(kPiLong * *offset / 2);
    const double at_complement = functions::zeta_numeric(nearest_double(mpq_class(1 - s)));
    return Worked{std::exp2(*x) * std::pow(kPiLong, *x - 1) * sine * std::tgamma(1 - *x) * at_complement};
}

std::optional<Worked> zeta_next_to_a_special_point(const mpq_class& s) {
    const mpq_class quarter(1, 4);
    if (abs(s - 1) <= quarter) return zeta_next_to_one(mpq_class(s - 1));
    if (s < -1 && abs(nearest_integer(mpq_class(s / 2)).offset) <= mpq_class(1, 8))
        return zeta_next_to_a_trivial_zero(s);
    return std::nullopt;
}

// ---- the table ----

// The one number argument a route reads: the first, or the second after
// an Integer order.
std::optional<mpq_class> argument(const ExprList& args, std::size_t at) {
    if (args.size() <= at || !args[at].is_number()) return std::nullopt;
    const Number& n = args[at].as_number();
    if (!n.is_float()) return exact_value(n);
    if (!std::isfinite(n.as_float())) return std::nullopt;
    return mpq_class(n.as_float());
}

std::optional<std::int64_t> order_of(const ExprList& args) {
    if (args.empty() || !args[0].is_number() || !args[0].as_number().is_integer()) return std::nullopt;
    return args[0].as_number().as_integer();
}

// Y_0(x) next to 0, where it is (2/π)(ln(x/2) + γ) to every place a double
// holds (its next terms are x² times that): from the exact logarithm.
std::optional<Worked> bessel_y0_next_to_zero(const mpq_class& x) {
    constexpr long double kEulerGamma = 0.5772156649015328606065120900824024L;
    const LongDoublePair log = log_of(x) - kLn2;
    return Worked{2 / kPiLong * ((log.hi + log.lo) + kEulerGamma)};
}

std::optional<Worked> bessel(bool second_kind, const ExprList& args) {
    const std::optional<std::int64_t> order = order_of(args);
    const std::optional<mpq_class> x = argument(args, 1);
    if (!order || !x || *order < INT32_MIN || *order > INT32_MAX) return std::nullopt;
    if (second_kind && *order == 0 && sgn(*x) > 0 && bit_length(x->get_num()) + 60 < bit_length(x->get_den()))
        return bessel_y0_next_to_zero(*x);
    std::optional<double> value = functions::bessel_at_exact_number(second_kind, static_cast<std::int32_t>(*order), *x);
    if (!value) return std::nullopt;
    return Worked{*value};
}

std::optional<Worked> worked_out(FunctionId id, const ExprList& args) {
    if (id == FunctionId::BesselJ || id == FunctionId::Besselj) return bessel(false, args);
    if (id == FunctionId::BesselY || id == FunctionId::Bessely) return bessel(true, args);
    if (id == FunctionId::Polygamma) {
        const std::optional<std::int64_t> order = order_of(args);
        const std::optional<mpq_class> x = argument(args, 1);
        if (!order || !x || *x >= mpq_class(1, 2)) return std::nullopt;
        return shifted_polygamma(*order, *x);
    }
    const std::optional<mpq_class> q = argument(args, 0);
    if (!q) return std::nullopt;
    switch (id) {
        case FunctionId::Asin:
        case FunctionId::Arcsin: return arcsine_or_arccosine(false, *q);
        case FunctionId::Acos:
        case FunctionId::Arccos: return arcsine_or_arccosine(true, *q);
        case FunctionId::Arcsec: return arcsecant_or_arccosecant(true, *q);
        case FunctionId::Arccsc: return arcsecant_or_arccosecant(false, *q);
        case FunctionId::Acosh: return inverse_cosh(*q);
        case FunctionId::Atanh: return inverse_tanh(*q);
        case FunctionId::Gamma:
            if (*q >= mpq_class(1, 2)) return std::nullopt;
            return reflected_gamma(*q);
        case FunctionId::Digamma:
            if (*q >= mpq_class(1, 2)) return std::nullopt;
            return reflected_digamma(*q);
        case FunctionId::Zeta: return zeta_next_to_a_special_point(*q);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<Expression> value_next_to_a_singular_point(const Expression& call, const ExprList& args) {
    const std::optional<Worked> worked = worked_out(call.function_id(), args);
    if (!worked) return std::nullopt;
    const double value = static_cast<double>(worked->value);
    if (worked->real && std::isnormal(value)) return Expression::float_value(value);
    return Expression::function(call.function_name(), args);
}

}  // namespace zentrope
