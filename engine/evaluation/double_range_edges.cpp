#include "evaluation/double_range_edges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/real_kernels.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

class IeeeValue {
public:
    std::optional<double> operator()(const Expression& e) {
        if (++nodes_ > kMaxNodes) return std::nullopt;
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: return nearest_double(e.as_number());
            case ExprKind::Add:
            case ExprKind::Mul: {
                const bool product = e.is_mul();
                double total = product ? 1.0 : 0.0;
                for (const Expression& operand : e.operands()) {
                    std::optional<double> v = (*this)(operand);
                    if (!v) return std::nullopt;
                    total = product ? total * *v : total + *v;
                }
                return total;
            }
            case ExprKind::Pow: {
                std::optional<double> base = (*this)(e.base()), exponent = (*this)(e.exponent());
                if (!base || !exponent) return std::nullopt;
                return std::pow(*base, *exponent);
            }
            case ExprKind::Function: return call(e);
            default: return std::nullopt;
        }
    }

private:
    std::optional<double> call(const Expression& e) {
        const RealKernel* kernel = find_real_kernel(e.function_id());
        const ExprList& args = e.function_args();
        if (!kernel) return std::nullopt;
        if (args.size() == 1 && kernel->unary) {
            std::optional<double> v = (*this)(args[0]);
            if (v) return finite_value(kernel->unary(*v), {*v});
        } else if (args.size() == 2 && kernel->binary) {
            std::optional<double> a = (*this)(args[0]), b = (*this)(args[1]);
            if (a && b) return finite_value(kernel->binary(*a, *b), {*a, *b});
        } else if (args.size() == 2 && kernel->indexed && args[0].is_number() && args[0].as_number().is_integer()) {
            const std::int64_t n = args[0].as_number().as_integer();
            std::optional<double> v = (*this)(args[1]);
            if (v && n >= kernel->min_index && n <= kernel->max_index) return finite_value(kernel->indexed(n, *v), {*v});
        }
        return std::nullopt;
    }

    // A kernel's infinity at finite arguments is a pole (zeta(1.0), cot(0.0))
    // as often as an overflow, and the kernel cannot tell which: no value.
    // The functions whose values overflow are read by the wide forms first.
    static std::optional<double> finite_value(double value, std::initializer_list<double> arguments) {
        const bool finite_arguments = std::all_of(arguments.begin(), arguments.end(), [](double a) { return std::isfinite(a); });
        if (std::isinf(value) && finite_arguments) return std::nullopt;
        return value;
    }

    static constexpr int kMaxNodes = 256;
    int nodes_ = 0;
};

bool is_float_number(const Expression& e) { return e.is_number() && e.as_number().is_float(); }

// An evaluated argument that is a sum of numbers with a float part whose
// value lies below the normal doubles (a subnormal float beside terms it
// does not hold exactly, which the sum keeps): the double nearest to its
// value.  Nothing for any other argument: a power or a product below the
// doubles, or a sum of them without a float, keeps the call, as it did
// before sums kept such terms.
std::optional<NearestDouble> sum_below_the_normals(const Expression& argument, WideFormMemo& memo) {
    if (!argument.is_add() || std::none_of(argument.operands().begin(), argument.operands().end(), is_float_number))
        return std::nullopt;
    std::optional<WideReal> wide = value_through_the_range(argument, &memo);
    if (!wide) return std::nullopt;
    const NearestDouble nearest = nearest_double_of(argument, *wide);
    if (!(std::fabs(nearest.value) < std::numeric_limits<double>::min())) return std::nullopt;
    return nearest;
}

// The functions that have no real value at any negative number, however
// near 0 it lies.
bool is_undefined_below_zero(FunctionId id) {
    return id == FunctionId::Ln || id == FunctionId::Log || id == FunctionId::Log10 || id == FunctionId::Sqrt;
}

}  // namespace

Expression through_the_range(Expression value, WideFormMemo& memo) {
    if (value.is_number()) return value;
    std::optional<WideReal> wide = value_through_the_range(value, &memo);
    if (!wide) return value;
    if (std::optional<ExactForm> exact = exact_numbers_value(value)) {
        const double nearest = nearest_double(exact->value);
        if (std::isnormal(nearest) || sgn(exact->value) == 0) return Expression::float_value(nearest);
        return value;
    }
    if (std::optional<double> v = wide->as_double()) return Expression::float_value(*v);
    return value;
}

std::optional<double> ieee_value(const Expression& e) { return IeeeValue()(e); }

NearestDouble nearest_double_of(const Expression& form, const WideReal& wide) {
    if (std::optional<ExactForm> exact = exact_numbers_value(form))
        return {nearest_double(exact->value), sgn(exact->value) == 0};
    return {wide.nearest_double(), wide.is_zero()};
}

std::optional<double> double_at_the_root(const NearestDouble& nearest) {
    if (std::isinf(nearest.value) || (nearest.value == 0.0 && !nearest.of_zero)) return std::nullopt;
    return nearest.value;
}

MathError outside_the_double_range(const NearestDouble& nearest) {
    if (std::isinf(nearest.value)) return MathError::NumericOverflow{"evaluation beyond the double range"};
    return MathError::NumericOverflow{"evaluation below the double range", true};
}

std::optional<ArgumentsAtDoubles> sums_at_their_doubles(const ExprList& args, WideFormMemo& memo) {
    std::optional<ArgumentsAtDoubles> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<NearestDouble> nearest = sum_below_the_normals(args[i], memo);
        if (!nearest) continue;
        if (!out) out = ArgumentsAtDoubles{args, std::nullopt};
        std::optional<double> v = double_at_the_root(*nearest);
        if (!v) {
            out->unheld = nearest;
            out->unheld_at = i;
            return out;
        }
        out->args[i] = Expression::float_value(*v);
    }
    return out;
}

EvalResult at_an_unheld_sum(const Expression& call, const Expression& value, const ArgumentsAtDoubles& at_doubles,
                            WideFormMemo& memo) {
    if (value_through_the_range(value, &memo)) return value;
    const NearestDouble& sum = *at_doubles.unheld;
    const FunctionId id = call.function_id();
    if (at_doubles.unheld_at == 0 && std::signbit(sum.value) && is_undefined_below_zero(id)) {
        constexpr double kNegativeNextToZero = -std::numeric_limits<double>::denorm_min();
        if (auto error = real_domain_error(id, kNegativeNextToZero, at_doubles.args.front())) return std::move(*error);
        return value;
    }
    return outside_the_double_range(sum);
}

}  // namespace zentrope
