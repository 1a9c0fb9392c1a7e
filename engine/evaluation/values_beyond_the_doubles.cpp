#include "evaluation/values_beyond_the_doubles.hpp"

#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/long_double_pair.hpp"
#include "core/expression/wide_real.hpp"

namespace zentrope {
namespace {

// The exact value of an argument that is an exact number beyond the
// largest double (its nearest double is ±inf).
std::optional<mpq_class> beyond_the_largest_double(const Expression& arg) {
    std::optional<mpq_class> q = exact_value(arg);
    if (!q || !std::isinf(nearest_double(*q))) return std::nullopt;
    return q;
}

// The Float nearest to a value known as a pair, or the call where that is
// no normal double.
Expression nearest_normal_or_call(LongDoublePair value, const Expression& call, const ExprList& args) {
    const double nearest = nearest_double(value);
    if (std::isnormal(nearest)) return Expression::float_value(nearest);
    return Expression::function(call.function_name(), args);
}

// Far beyond the largest double the functions that grow as the logarithm
// are the logarithm to every place a double holds:
//   asinh x = sign(x)·(ln 2|x| + 1/(4x²) - ...),  acosh x = ln 2x - 1/(4x²) - ...,
//   digamma x = ln x - 1/(2x) - 1/(12x²) + ...,
// whose next terms lie below 2^-1024.  zeta(x) - 1 lies below 2^(1-x):
// zeta is 1 (its kernel has no value at an infinite float, which a float
// argument keeps).  Nothing where the value is not real (acosh of a
// negative number), nor for digamma and zeta at a large negative number,
// which stay calls.
std::optional<Expression> value_at_a_huge_number(const Expression& call, const ExprList& args) {
    const FunctionId id = call.function_id();
    if (id != FunctionId::Asinh && id != FunctionId::Acosh && id != FunctionId::Digamma && id != FunctionId::Zeta)
        return std::nullopt;
    if (args.size() != 1) return std::nullopt;
    const std::optional<mpq_class> q = beyond_the_largest_double(args[0]);
    if (!q || (id != FunctionId::Asinh && sgn(*q) < 0)) return std::nullopt;
    switch (id) {
        case FunctionId::Asinh: {
            const LongDoublePair magnitude = log_of(*q) + kLn2;
            return nearest_normal_or_call(sgn(*q) < 0 ? -magnitude : magnitude, call, args);
        }
        case FunctionId::Acosh: return nearest_normal_or_call(log_of(*q) + kLn2, call, args);
        case FunctionId::Digamma: return nearest_normal_or_call(log_of(*q), call, args);
        default: return Expression::float_value(1.0);  // zeta
    }
}

}  // namespace

std::optional<Expression> value_beyond_the_doubles(const Expression& call, const ExprList& args) {
    return value_at_a_huge_number(call, args);
}

}  // namespace zentrope
