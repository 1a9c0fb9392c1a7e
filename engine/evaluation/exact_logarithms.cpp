#include "evaluation/exact_logarithms.hpp"

#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/long_double_pair.hpp"
#include "core/expression/wide_real.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

// The exact value of a positive number, a Float's too; nothing for 0, a
// negative number, an infinity or a NaN.
std::optional<mpq_class> positive_value(const Number& n) {
    if (n.is_float()) {
        const double v = n.as_float();
        if (!std::isfinite(v) || v <= 0) return std::nullopt;
        return mpq_class(v);
    }
    std::optional<mpq_class> q = exact_value(n);
    if (!q || sgn(*q) <= 0) return std::nullopt;
    return q;
}

Expression unevaluated(const Expression& call, const ExprList& args) {
    return Expression::function(call.function_name(), args);
}

// The logarithms below are known to about 2^-104 of themselves.
constexpr long double kLogError = 0x1p-100L;

// The double nearest to a value known as a pair to within `relative_error`
// of itself; nothing where the value may lie on either side of a midpoint
// between two doubles (a value next to a simple fraction, as ln(1 + t) is
// next to t, can lie within the pair's error of one).
std::optional<double> surely_nearest(LongDoublePair v, long double relative_error) {
    const LongDoublePair margin{std::fabs(v.hi) * relative_error, 0};
    const double low = nearest_double(v - margin), high = nearest_double(v + margin);
    if (low != high) return std::nullopt;
    return low;
}

// ln(1 + t) for |t| below 2^-40 from its series t - t²/2 + t³/3 - t⁴/4 in
// exact fractions, whose rest lies below |t|^5: its nearest double where
// the rest cannot carry it across a midpoint.  ln(1 + 6/2^1076) lies just
// below 6/2^1076, half way between the subnormals 2^-1074 and 2^-1073,
// and is the lower one: no pair of long doubles holds it to that place.
std::optional<double> log_next_to_one_by_its_series(const mpq_class& t) {
    const mpq_class t2 = t * t, t3 = t2 * t, t4 = t2 * t2;
    const mpq_class series = t - t2 / 2 + t3 / 3 - t4 / 4;
    const mpq_class rest = abs(mpq_class(t4 * t));
    const double low = nearest_double(mpq_class(series - rest)), high = nearest_double(mpq_class(series + rest));
    if (low != high) return std::nullopt;
    return low;
}

bool next_to_one(const mpq_class& q) {
    const mpq_class t = q - 1;
    return sgn(t) != 0 && bit_length(t.get_num()) + 40 <= bit_length(t.get_den());
}

}  // namespace

std::optional<Expression> logarithm_of_exact_number(const Expression& call, const ExprList& args) {
    const FunctionId id = call.function_id();
    if (id != FunctionId::Ln && id != FunctionId::Log && id != FunctionId::Log10) return std::nullopt;
    if (args.size() != 1 || !args[0].is_number()) return std::nullopt;
    const Number& n = args[0].as_number();
    if (n.is_float()) return std::nullopt;
    std::optional<mpq_class> q = exact_value(n);
    if (!q || sgn(*q) <= 0) return std::nullopt;
    if (*q == 1) return Expression::float_value(0.0);
    std::optional<double> value;
    if (id == FunctionId::Ln && next_to_one(*q)) {
        value = log_next_to_one_by_its_series(mpq_class(*q - 1));
    } else {
        LongDoublePair log = log_of(*q);
        if (id != FunctionId::Ln) log = log / kLn10;
        value = surely_nearest(log, kLogError);
    }
    if (!value || *value == 0.0) return unevaluated(call, args);
    return Expression::float_value(*value);
}

std::optional<Expression> logarithm_to_a_base(const Expression& call, const ExprList& args) {
    if (call.function_id() != FunctionId::Log) return std::nullopt;
    if (args.size() != 2 || !args[0].is_number() || !args[1].is_number()) return std::nullopt;
    if (args[0].as_number().is_float() && args[1].as_number().is_float()) return std::nullopt;
    const std::optional<mpq_class> x = positive_value(args[0].as_number());
    const std::optional<mpq_class> base = positive_value(args[1].as_number());
    if (!x || !base || *base == 1) return std::nullopt;
    if (*x == 1) return Expression::float_value(0.0);
    const LongDoublePair log_base = log_of(*base);
    // A base so near 1 that its logarithm leaves the long doubles: the
    // quotient lies far beyond the doubles.
    if (log_base.hi == 0) return unevaluated(call, args);
    const std::optional<double> nearest = surely_nearest(log_of(*x) / log_base, kLogError);
    if (nearest && std::isnormal(*nearest)) return Expression::float_value(*nearest);
    return unevaluated(call, args);
}

}  // namespace zentrope
