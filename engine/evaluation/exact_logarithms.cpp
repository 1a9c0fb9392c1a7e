#include "evaluation/exact_logarithms.hpp"

#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/long_double_pair.hpp"
#include "core/expression/wide_real.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

// Whether an argument is an exact number that no double holds: beyond the
// largest double, or below the normal doubles where its nearest double (0
// or a subnormal) is not the number itself.  1/2^1074 is a double, and is
// read at it as any double is.
bool held_by_no_double(const Expression& arg) {
    std::optional<mpq_class> q = exact_value(arg);
    if (!q) return false;
    const double nearest = nearest_double(*q);
    return std::isinf(nearest) || (!std::isnormal(nearest) && *q != mpq_class(nearest));
}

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

}  // namespace

std::optional<Expression> logarithm_of_exact_number(const Expression& call, const ExprList& args) {
    const FunctionId id = call.function_id();
    if (id != FunctionId::Ln && id != FunctionId::Log && id != FunctionId::Log10) return std::nullopt;
    if (args.size() != 1 || !args[0].is_number()) return std::nullopt;
    const Number& n = args[0].as_number();
    if (!n.is_big_integer() && !n.is_rational()) return std::nullopt;
    std::optional<mpq_class> q = exact_value(n);
    if (!q || sgn(*q) <= 0) return std::nullopt;
    LongDoublePair log = log_of(*q);
    if (id != FunctionId::Ln) log = log / kLn10;
    const double value = nearest_double(log);
    if (value == 0.0 && *q != 1) return unevaluated(call, args);
    return Expression::float_value(value);
}

std::optional<Expression> logarithm_to_a_base(const Expression& call, const ExprList& args) {
    if (call.function_id() != FunctionId::Log) return std::nullopt;
    if (args.size() != 2 || !args[0].is_number() || !args[1].is_number()) return std::nullopt;
    if (!held_by_no_double(args[0]) && !held_by_no_double(args[1])) return std::nullopt;
    const std::optional<mpq_class> x = positive_value(args[0].as_number());
    const std::optional<mpq_class> base = positive_value(args[1].as_number());
    if (!x || !base || *base == 1) return std::nullopt;
    if (*x == 1) return Expression::float_value(0.0);
    const LongDoublePair log_base = log_of(*base);
    // A base so near 1 that its logarithm leaves the long doubles: the
    // quotient lies far beyond the doubles.
    if (log_base.hi == 0) return unevaluated(call, args);
    const double nearest = nearest_double(log_of(*x) / log_base);
    if (std::isnormal(nearest)) return Expression::float_value(nearest);
    return unevaluated(call, args);
}

}  // namespace zentrope
