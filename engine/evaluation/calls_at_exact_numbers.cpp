#include "evaluation/calls_at_exact_numbers.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/wide_real.hpp"
#include "evaluation/exact_logarithms.hpp"
#include "evaluation/values_beyond_the_doubles.hpp"
#include "evaluation/values_next_to_singular_points.hpp"
#include "functions/elementary/periodic_reduction.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kLeastNormal = std::numeric_limits<double>::min();

// Where the doubles lie around an exact number that none of them holds.
// Between two neighbouring doubles (1/3, 2^53 + 1) they are those two.
// Beyond the largest double or below the normal ones they are its nearest
// double (±inf, 0 or a subnormal) and the normal double beside it on its
// side (±DBL_MAX, ±DBL_MIN): the number has no double to compute with, and
// those two are where the function is read.
struct DoublesAround {
    std::size_t at;  // the argument's place
    mpq_class value;
    double below, above;
    bool neighbours;
};

std::optional<DoublesAround> doubles_around(std::size_t at, const Number& n) {
    if (n.is_float()) return std::nullopt;
    constexpr std::int64_t kExactInDoubles = std::int64_t{1} << 53;
    if (n.is_integer() && n.as_integer() >= -kExactInDoubles && n.as_integer() <= kExactInDoubles) return std::nullopt;
    std::optional<mpq_class> q = exact_value(n);
    if (!q) return std::nullopt;
    const double nearest = nearest_double(*q);
    if (std::isfinite(nearest) && mpq_class(nearest) == *q) return std::nullopt;
    if (!std::isnormal(nearest)) {
        const double beside = std::copysign(std::isinf(nearest) ? kLargest : kLeastNormal, nearest);
        return DoublesAround{at, std::move(*q), nearest, beside, false};
    }
    const bool under = mpq_class(nearest) < *q;
    const double other = std::nextafter(nearest, under ? HUGE_VAL : -HUGE_VAL);
    return DoublesAround{at, std::move(*q), under ? nearest : other, under ? other : nearest, true};
}

std::vector<DoublesAround> exact_numbers_without_double(const ExprList& args) {
    std::vector<DoublesAround> found;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].is_number())
            if (std::optional<DoublesAround> around = doubles_around(i, args[i].as_number()))
                found.push_back(std::move(*around));
    return found;
}

bool all_numbers(const ExprList& args) {
    return std::all_of(args.begin(), args.end(), [](const Expression& a) { return a.is_number(); });
}

// The double of a value that is a finite number.
std::optional<double> finite_double(const Expression& value) {
    if (!value.is_number()) return std::nullopt;
    const double v = nearest_double(value.as_number());
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> normal_double(const Expression& value) {
    std::optional<double> v = finite_double(value);
    if (!v || !std::isnormal(*v)) return std::nullopt;
    return v;
}

// The arguments read at doubles: every exact number at its nearest double,
// or all but a leading Integer (an order, a degree), which several
// functions take only as an Integer.
std::vector<ExprList> readings_at_doubles(const ExprList& args) {
    ExprList all;
    all.reserve(args.size());
    for (const Expression& a : args)
        all.push_back(a.as_number().is_float() ? a : Expression::float_value(nearest_double(a.as_number())));
    std::vector<ExprList> readings{all};
    if (args.size() > 1 && args.front().as_number().is_integer()) {
        all.front() = args.front();
        readings.push_back(std::move(all));
    }
    std::erase_if(readings, [&](const ExprList& r) { return same_nodes(r, args); });
    return readings;
}

// Where every exact number has a double that holds it: the value at those
// doubles, where it is a finite number.  A number that a subnormal holds
// (1/2^1074) gives a value only where that is a normal double: the
// function's doubles there are no steadier than the subnormal's last place.
std::optional<Expression> value_at_held_numbers(const ExprList& args, const ValueAt& value_at) {
    const bool subnormal = std::any_of(args.begin(), args.end(), [](const Expression& a) {
        const Number& n = a.as_number();
        return !n.is_float() && !n.is_exactly(0) && !std::isnormal(nearest_double(n));
    });
    for (const ExprList& reading : readings_at_doubles(args)) {
        Expression value = value_at(reading);
        if (subnormal ? normal_double(value).has_value() : finite_double(value).has_value()) return value;
    }
    return std::nullopt;
}

// The function's values at a reading of its arguments at doubles with the
// numbers without a double moved to other doubles, each point computed
// once: the value at the reading itself is known already, and the values
// around the numbers serve both the test of whether they settle the value
// and its slopes.
//
// Where the function has a real kernel that takes these arguments, the
// points around the numbers are read by the kernel itself: the value at
// the reading is the library's, and the kernel is the library's own
// routine at a double (real_kernels.hpp), without an expression for each
// point.
class ValuesAtDoubles {
public:
    ValuesAtDoubles(FunctionId id, const ExprList& reading, double at_reading,
                    const std::vector<DoublesAround>& numbers, const ValueAt& value_at)
        : kernel_(find_real_kernel(id)), reading_(reading), numbers_(numbers), value_at_(value_at) {
        std::vector<double> nearest;
        for (const DoublesAround& number : numbers) nearest.push_back(reading[number.at].as_number().as_float());
        known_.push_back({std::move(nearest), at_reading});
    }

    // The value with the numbers at `points` (one for each, in order), where
    // it is a normal double.
    std::optional<double> at(const std::vector<double>& points) {
        for (const auto& [where, value] : known_)
            if (where == points) return value && std::isnormal(*value) ? value : std::nullopt;
        std::optional<double> value = by_the_kernel(points);
        if (!value) {
            ExprList args = reading_;
            for (std::size_t i = 0; i < numbers_.size(); ++i)
                args[numbers_[i].at] = Expression::float_value(points[i]);
            value = normal_double(value_at_(args));
        } else if (!std::isnormal(*value)) {
            value.reset();
        }
        known_.push_back({points, value});
        return value;
    }

    // The same with the number `moved` at `point` and the others at their
    // nearest doubles.
    std::optional<double> at(std::size_t moved, double point) {
        std::vector<double> points = known_.front().first;
        points[moved] = point;
        return at(points);
    }

    // The values at every combination of the doubles around each number;
    // nothing where one is no normal double.
    std::optional<std::vector<double>> around() {
        std::vector<double> values;
        const std::size_t corners = std::size_t{1} << numbers_.size();
        for (std::size_t corner = 0; corner < corners; ++corner) {
            std::vector<double> points;
            for (std::size_t i = 0; i < numbers_.size(); ++i)
                points.push_back((corner >> i) & 1 ? numbers_[i].above : numbers_[i].below);
            std::optional<double> v = at(points);
            if (!v) return std::nullopt;
            values.push_back(*v);
        }
        return values;
    }

private:
    // The kernel's value with the numbers at `points`: nothing where the
    // function has no kernel for arguments of these kinds.
    std::optional<double> by_the_kernel(const std::vector<double>& points) const {
        if (!kernel_) return std::nullopt;
        double at[2];
        if (reading_.size() > 2) return std::nullopt;
        for (std::size_t i = 0; i < reading_.size(); ++i) {
            const Number& n = reading_[i].as_number();
            if (!n.is_float() && !(i == 0 && n.is_integer() && kernel_->indexed)) return std::nullopt;
            at[i] = n.is_float() ? n.as_float() : 0.0;
        }
        for (std::size_t i = 0; i < numbers_.size(); ++i) at[numbers_[i].at] = points[i];
        if (reading_.size() == 1 && kernel_->unary) return kernel_->unary(at[0]);
        if (reading_.size() == 2 && kernel_->binary && reading_[0].as_number().is_float()) return kernel_->binary(at[0], at[1]);
        if (reading_.size() == 2 && kernel_->indexed && reading_[0].as_number().is_integer()) {
            const std::int64_t index = reading_[0].as_number().as_integer();
            if (index < kernel_->min_index || index > kernel_->max_index) return std::nullopt;
            return kernel_->indexed(index, at[1]);
        }
        return std::nullopt;
    }

    const RealKernel* kernel_;
    const ExprList& reading_;
    const std::vector<DoublesAround>& numbers_;
    const ValueAt& value_at_;
    std::vector<std::pair<std::vector<double>, std::optional<double>>> known_;
};

// Whether values around a number settle its value: within a unit of each
// other where the number lies between neighbouring doubles, one double
// where they lie far apart.
bool settled(const std::vector<double>& values, bool neighbours) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return neighbours ? std::nextafter(*low, HUGE_VAL) >= *high : *low == *high;
}

// One unit in the last place of a normal double.
long double unit_of(double v) { return std::nextafter(std::fabs(v), HUGE_VAL) - std::fabs(v); }

// How far the value f1 at x1 lies off the chord through (x0, f0) and
// (x2, f2): half the second difference where the doubles are evenly spaced,
// and right also where they are not (across a power of two).
long double off_the_chord(long double x0, long double x1, long double x2, long double f0, long double f1,
                          long double f2) {
    return std::fabs(f1 - (f0 + (f2 - f0) * ((x1 - x0) / (x2 - x0))));
}

// Where the function moves by more than a unit between the doubles b < q
// < a around a number: its value at the doubles' reading f(d) corrected by
// its slope there, (f(a) - f(b))/(a - b) times q - d, for each such number
// (two at most).  Only where its values at the next doubles out show that
// it is straight there: each value lies off the chord through its
// neighbours by the roundings of the values alone, two units at most,
// which move the correction by half a unit.  The value is then within a
// unit or two of the function's at the number.  Nothing where it is not
// straight, or a value there is no normal double.
std::optional<double> corrected_by_slopes(ValuesAtDoubles& values_at, double at_nearest,
                                          const std::vector<DoublesAround>& numbers) {
    long double value = at_nearest;
    const long double unit = unit_of(at_nearest);
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const DoublesAround& around = numbers[n];
        const double points[] = {std::nextafter(around.below, -HUGE_VAL), around.below, around.above,
                                 std::nextafter(around.above, HUGE_VAL)};
        long double values[4];
        for (int i = 0; i < 4; ++i) {
            std::optional<double> v = values_at.at(n, points[i]);
            if (!v) return std::nullopt;
            values[i] = *v;
        }
        for (int i = 1; i <= 2; ++i)
            if (off_the_chord(points[i - 1], points[i], points[i + 1], values[i - 1], values[i], values[i + 1]) >
                2 * unit)
                return std::nullopt;
        const double nearest = nearest_double(around.value);
        const long double step = nearest_double(mpq_class(around.value - mpq_class(nearest))) /
                                 (static_cast<long double>(around.above) - around.below);
        value += (values[2] - values[1]) * step;
    }
    const double corrected = static_cast<double>(value);
    if (!std::isnormal(corrected)) return std::nullopt;
    return corrected;
}

// The long double kernels of the functions the C library has in long
// double: where a double of the number is too coarse a stand-in, its long
// double, 11 bits nearer, often is not.
using LongDoubleKernel = long double (*)(long double);
LongDoubleKernel long_double_kernel(FunctionId id) {
    switch (id) {
        case FunctionId::Exp: return [](long double x) { return std::exp(x); };
        case FunctionId::Sinh: return [](long double x) { return std::sinh(x); };
        case FunctionId::Cosh: return [](long double x) { return std::cosh(x); };
        case FunctionId::Tanh: return [](long double x) { return std::tanh(x); };
        case FunctionId::Sech: return [](long double x) { return 1 / std::cosh(x); };
        case FunctionId::Csch: return [](long double x) { return 1 / std::sinh(x); };
        case FunctionId::Coth: return [](long double x) { return 1 / std::tanh(x); };
        case FunctionId::Asin:
        case FunctionId::Arcsin: return [](long double x) { return std::asin(x); };
        case FunctionId::Acos:
        case FunctionId::Arccos: return [](long double x) { return std::acos(x); };
        case FunctionId::Atan:
        case FunctionId::Arctan: return [](long double x) { return std::atan(x); };
        case FunctionId::Arccot: return [](long double x) { return std::atan(1 / x); };
        case FunctionId::Arcsec: return [](long double x) { return std::acos(1 / x); };
        case FunctionId::Arccsc: return [](long double x) { return std::asin(1 / x); };
        case FunctionId::Asinh: return [](long double x) { return std::asinh(x); };
        case FunctionId::Acosh: return [](long double x) { return std::acosh(x); };
        case FunctionId::Atanh: return [](long double x) { return std::atanh(x); };
        case FunctionId::Sqrt: return [](long double x) { return std::sqrt(x); };
        case FunctionId::Erf: return [](long double x) { return std::erf(x); };
        case FunctionId::Erfc: return [](long double x) { return std::erfc(x); };
        case FunctionId::Gamma: return [](long double x) { return std::tgamma(x); };
        default: return nullptr;
    }
}

// The rule once more, on the grid of the long doubles: the value at the
// number's long double where the function's long double values at the long
// doubles around it round to doubles within a unit of each other.  A
// function of one argument with a long double kernel, at a number the long
// doubles hold to their last place; nothing elsewhere.
std::optional<double> settled_in_long_doubles(const Expression& call, const ExprList& args) {
    const LongDoubleKernel kernel = long_double_kernel(call.function_id());
    if (!kernel || args.size() != 1) return std::nullopt;
    std::optional<LongDoublePair> pair = pair_of(*exact_value(args[0].as_number()));
    if (!pair) return std::nullopt;
    const long double x = pair->hi + pair->lo;
    const double below = static_cast<double>(kernel(std::nextafter(x, -HUGE_VALL)));
    const double at = static_cast<double>(kernel(x));
    const double above = static_cast<double>(kernel(std::nextafter(x, HUGE_VALL)));
    if (!std::isnormal(below) || !std::isnormal(at) || !std::isnormal(above)) return std::nullopt;
    const double low = std::min(below, above), high = std::max(below, above);
    if (std::nextafter(low, HUGE_VAL) < high) return std::nullopt;
    return at;
}

// The functions whose own methods work from the exact number: the periodic
// functions by an exact reduction (also at a number a double holds, next to
// a zero or a pole, where the C library's reduction blurs), the logarithms
// by the exact logarithm, and the functions that grow as the logarithm
// beyond the largest double.
std::optional<Expression> by_its_own_method(const Expression& call, const ExprList& args) {
    if (std::optional<Expression> periodic = functions::periodic_value_at_exact_number(call, args)) return periodic;
    if (std::optional<Expression> log = logarithm_of_exact_number(call, args)) return log;
    if (std::optional<Expression> log = logarithm_to_a_base(call, args)) return log;
    return value_beyond_the_doubles(call, args);
}

// The value where the doubles around the numbers do not settle it: from
// the number's long double, from the exact distance to a point where the
// function's doubles say nothing, or by the function's slopes; the call
// where the number lies outside the function's real domain.  Nothing where
// none of these holds.
std::optional<Expression> worked_out(const Expression& call, const ExprList& args, ValuesAtDoubles& values_at,
                                     double at_nearest, const std::vector<DoublesAround>& numbers, bool neighbours) {
    if (neighbours)
        if (std::optional<double> v = settled_in_long_doubles(call, args)) return Expression::float_value(*v);
    if (std::optional<Expression> worked = value_next_to_a_singular_point(call, args)) return worked;
    if (neighbours)
        if (std::optional<double> v = corrected_by_slopes(values_at, at_nearest, numbers))
            return Expression::float_value(*v);
    return std::nullopt;
}

}  // namespace

bool same_nodes(const ExprList& a, const ExprList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Expression& x, const Expression& y) { return x.identity() == y.identity(); });
}

bool is_exact_number_without_double(const Expression& arg) {
    return arg.is_number() && doubles_around(0, arg.as_number()).has_value();
}

bool holds_exact_number_without_double(const ExprList& args) {
    return std::any_of(args.begin(), args.end(), is_exact_number_without_double);
}

std::optional<Expression> value_at_exact_numbers(const Expression& call, const ExprList& args, const ValueAt& value_at) {
    if (!all_numbers(args)) return std::nullopt;
    if (std::optional<Expression> own = by_its_own_method(call, args)) return own;
    const std::vector<DoublesAround> numbers = exact_numbers_without_double(args);
    if (numbers.empty()) return value_at_held_numbers(args, value_at);
    // Where the doubles cannot settle the value, the call stays: the value
    // at the number's double is no value at the number.
    auto unevaluated = [&] { return Expression::function(call.function_name(), args); };
    if (numbers.size() > 2) return unevaluated();
    const bool neighbours =
        std::all_of(numbers.begin(), numbers.end(), [](const DoublesAround& n) { return n.neighbours; });
    // The first reading at which the function has a value.
    for (const ExprList& reading : readings_at_doubles(args)) {
        const std::optional<double> at_nearest = finite_double(value_at(reading));
        if (!at_nearest) continue;
        ValuesAtDoubles values_at(call.function_id(), reading, *at_nearest, numbers, value_at);
        if (std::optional<std::vector<double>> values = values_at.around())
            if (settled(*values, neighbours)) return Expression::float_value(*at_nearest);
        std::optional<Expression> better = worked_out(call, args, values_at, *at_nearest, numbers, neighbours);
        if (!better || !better->is_number()) return better ? *better : unevaluated();
        // The value at the doubles stands where it is within a unit of the
        // value worked out: a unit is all the rule asks for.
        const double worked = better->as_number().as_float();
        return std::fabs(worked - *at_nearest) <= unit_of(worked) ? Expression::float_value(*at_nearest) : *better;
    }
    return value_next_to_a_singular_point(call, args);
}

}  // namespace zentrope
