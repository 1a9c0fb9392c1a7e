#include "evaluation/calls_at_exact_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/expression/exact_numbers.hpp"

namespace zentrope {
namespace {

// Where a call reads an exact number that has no double to compute with
// (1/10^400 is no 0, 2^1100 no infinity, 3/2^1076 no 5e-324): the normal
// double beside the number's own on its side, ±DBL_MIN beside 0 or a
// subnormal, ±DBL_MAX beside an infinity.  A subnormal that holds the
// number exactly (1/2^1074) is its own: no number lies between.
Expression double_beside(const Number& n, double nearest) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    constexpr double kLeastNormal = std::numeric_limits<double>::min();
    if (nearest != 0 && !std::isinf(nearest) && exact_value(n) == mpq_class(nearest))
        return Expression::float_value(nearest);
    return Expression::float_value(std::copysign(std::isinf(nearest) ? kLargest : kLeastNormal, nearest));
}

}  // namespace

bool same_nodes(const ExprList& a, const ExprList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Expression& x, const Expression& y) { return x.identity() == y.identity(); });
}

std::vector<FloatReading> float_readings(const ExprList& args) {
    if (!std::all_of(args.begin(), args.end(), [](const Expression& a) { return a.is_number(); })) return {};
    ExprList all, beside;
    bool some_without_double = false;
    for (const Expression& a : args) {
        const Number& n = a.as_number();
        const double nearest = nearest_double(n);
        const Expression as_float = n.is_float() ? a : Expression::float_value(nearest);
        all.push_back(as_float);
        const bool has_double = has_double_to_compute_with(n, nearest);
        beside.push_back(has_double ? as_float : double_beside(n, nearest));
        some_without_double = some_without_double || !has_double;
    }
    auto reading = [&](ExprList at, ExprList next_to_it) {
        return FloatReading{std::move(at), some_without_double ? std::optional(std::move(next_to_it)) : std::nullopt};
    };
    std::vector<FloatReading> readings{reading(all, beside)};
    if (args.size() > 1 && args.front().as_number().is_integer()) {
        all.front() = beside.front() = args.front();
        readings.push_back(reading(std::move(all), std::move(beside)));
    }
    std::erase_if(readings, [&](const FloatReading& r) { return same_nodes(r.args, args); });
    return readings;
}

std::optional<double> one_normal_double(const Expression& value, const Expression& beside) {
    if (!value.is_number() || !beside.is_number()) return std::nullopt;
    const double v = nearest_double(value.as_number());
    if (!std::isnormal(v) || v != nearest_double(beside.as_number())) return std::nullopt;
    return v;
}

}  // namespace zentrope
