#include "core/expression/wide_forms.hpp"

#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/numbers_power.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {
namespace {

// A form is read to this many nodes at most: the forms that overflow on the
// way are small, and every evaluation step reads one.
constexpr int kMaxNodes = 256;

// Whether a value has a double: a normal one, or 0.
bool has_double(const WideReal& v) { return v.as_double().has_value(); }

// The exact reading of a form made only of numbers, bounded in nodes and in
// the size of every value on the way.
class ExactReader {
public:
    std::optional<ExactForm> read(const Expression& e) {
        if (++nodes_ > kMaxNodes) return std::nullopt;
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: return number(e.as_number());
            case ExprKind::Add:
            case ExprKind::Mul: return sum_or_product(e);
            case ExprKind::Pow: return power(e.base(), e.exponent());
            default: return std::nullopt;
        }
    }

private:
    // Values of up to this many bits are read exactly (0.5^1075 takes 1076,
    // a float to the 1000th about 53 000); beyond, the wide reading does.
    static constexpr double kMaxBits = 1 << 17;

    static double bits(const mpz_class& v) { return static_cast<double>(mpz_sizeinbase(v.get_mpz_t(), 2)); }
    static double bits(const mpq_class& v) { return bits(v.get_num()) + bits(v.get_den()); }

    static std::optional<ExactForm> number(const Number& n) {
        if (n.is_float()) {
            const double v = n.as_float();
            if (!std::isfinite(v)) return std::nullopt;
            return ExactForm{mpq_class(v), true};  // a double's binary value is a dyadic fraction
        }
        if (n.is_big_integer() && bits(n.as_big_integer()) > kMaxBits) return std::nullopt;
        if (n.is_rational() && bits(n.as_rational().numer) + bits(n.as_rational().denom) > kMaxBits)
            return std::nullopt;
        std::optional<mpq_class> q = exact_value(n);
        if (!q) return std::nullopt;
        return ExactForm{std::move(*q), false};
    }

    std::optional<ExactForm> sum_or_product(const Expression& e) {
        const bool product = e.is_mul();
        ExactForm total{mpq_class(product ? 1 : 0), false};
        for (const Expression& operand : e.operands()) {
            std::optional<ExactForm> part = read(operand);
            if (!part) return std::nullopt;
            // A sum's denominator is at most the product of the two.
            const double size = bits(total.value) + bits(part->value);
            if (size > kMaxBits) return std::nullopt;
            ensure_room_for_result(size);
            if (product)
                total.value *= part->value;
            else
                total.value += part->value;
            total.inexact = total.inexact || part->inexact;
        }
        return total;
    }

    std::optional<ExactForm> power(const Expression& base, const Expression& exponent) {
        if (!exponent.is_number() || !exponent.as_number().is_integer()) return std::nullopt;
        const std::int64_t k = exponent.as_number().as_integer();
        std::optional<ExactForm> b = read(base);
        if (!b) return std::nullopt;
        if (sgn(b->value) == 0) {
            if (k <= 0) return std::nullopt;  // no value, or one the simplifier decides
            return b;
        }
        if (k == 0) return ExactForm{mpq_class(1), b->inexact};
        const double magnitude = k < 0 ? -static_cast<double>(k) : static_cast<double>(k);
        if (bits(b->value) * magnitude > kMaxBits) return std::nullopt;
        const unsigned long e = static_cast<unsigned long>(magnitude);
        ensure_room_for_result(bits(b->value) * magnitude);
        mpz_class numer, denom;
        mpz_pow_ui(numer.get_mpz_t(), b->value.get_num_mpz_t(), e);
        mpz_pow_ui(denom.get_mpz_t(), b->value.get_den_mpz_t(), e);
        mpq_class value = k > 0 ? mpq_class(numer, denom) : mpq_class(denom, numer);
        value.canonicalize();  // a sign below the line, for a negative base to a negative power
        return ExactForm{std::move(value), b->inexact};
    }

    int nodes_ = 0;
};

// The exact value of a sum of numbers, for the wide reading: one rounding to
// the wide mantissa, where adding the parts' wide values would round each
// and lose the digits that a cancellation leaves (1.0 - 3.0^2/9 + 1e-310).
std::optional<WideReal> exact_sum_value(const Expression& sum) {
    std::optional<ExactForm> exact = ExactReader().read(sum);
    if (!exact) return std::nullopt;
    return WideReal::of(exact->value);
}

class FormReader {
public:
    explicit FormReader(WideFormMemo* memo) : memo_(memo) {}

    std::optional<WideForm> read(const Expression& e) {
        switch (e.kind()) {
            case ExprKind::Number: return number(e.as_number());
            case ExprKind::Constant: return constant(e.as_constant());
            case ExprKind::Add:
            case ExprKind::Mul:
            case ExprKind::Pow:
            case ExprKind::Function: break;
            default: return std::nullopt;
        }
        if (memo_)
            if (const std::optional<WideForm>* known = memo_->find(e)) return *known;
        // A part read before counts as one node: the bound is on the work.
        if (++nodes_ > kMaxNodes) {
            out_of_nodes_ = true;
            return std::nullopt;
        }
        check_stack_depth();
        std::optional<WideForm> form = e.is_pow()        ? power(e.base(), e.exponent())
                                       : e.is_function() ? call(e)
                                                         : sum_or_product(e);
        // Once the bound cut the reading short, what is left unread says
        // nothing of the part itself.
        if (memo_ && !out_of_nodes_) memo_->remember(e, form);
        return form;
    }

private:
    static std::optional<WideForm> number(const Number& n) {
        switch (n.kind()) {
            case Number::Kind::Integer: {
                auto v = WideReal::of(static_cast<long double>(n.as_integer()));  // exact: 64-bit mantissa
                return WideForm{*v, false, false};
            }
            case Number::Kind::Float: {
                auto v = WideReal::of(static_cast<long double>(n.as_float()));
                if (!v) return std::nullopt;  // ±inf, NaN
                return WideForm{*v, true, false};
            }
            case Number::Kind::BigInteger:
            case Number::Kind::Rational: {
                std::optional<mpq_class> q = exact_value(n);
                if (!q) return std::nullopt;
                std::optional<WideReal> v = WideReal::of(*q);
                if (!v) return std::nullopt;  // beyond even the wide range: no value to read
                return WideForm{*v, false, !has_double(*v)};
            }
        }
        return std::nullopt;
    }

    // The real constants: exact values, as evaluation keeps them (π, e^2000),
    // that take part in a numeric value beside a float (e^1600·1e-600,
    // where exp(800)·exp(800) simplifies to e^1600).
    static std::optional<WideForm> constant(MathConstant c) {
        long double v = 0;
        switch (c) {
            case MathConstant::Pi: v = 3.141592653589793238462643383279502884L; break;
            case MathConstant::E: v = 2.718281828459045235360287471352662498L; break;
            case MathConstant::GoldenRatio: v = 1.618033988749894848204586834365638118L; break;
            case MathConstant::EulerGamma: v = 0.577215664901532860606512090082402431L; break;
            case MathConstant::TribonacciConstant: v = 1.839286755214161132551852564653286600L; break;
            default: return std::nullopt;  // i, the infinities, Undefined
        }
        return WideForm{*WideReal::of(v), false, false};
    }

    // The natural logarithms of the real constants, as pairs: their powers
    // (e^1600, where exp(800)·exp(800) simplifies to it) are read through them.
    static std::optional<LongDoublePair> constant_log(MathConstant c) {
        switch (c) {
            case MathConstant::E: return LongDoublePair{1, 0};
            case MathConstant::Pi: return LongDoublePair{0x9.28682473D0DE85Fp-3L, -0xA.06A93957BC0B668p-68L};
            case MathConstant::GoldenRatio: return LongDoublePair{0xF.661657628B04CA6p-5L, -0xF.DEFDAB4B9C7EF96p-73L};
            case MathConstant::EulerGamma: return LongDoublePair{-0x8.CAE9BC11F5A5FF4p-4L, 0xA.E05C60C3CB98873p-70L};
            case MathConstant::TribonacciConstant:
                return LongDoublePair{0x9.C00300A5D2F2A9Ep-4L, 0x9.7CBE9A55977C1E5p-70L};
            default: return std::nullopt;
        }
    }

    // A value made of parts: inexact or beyond the range where a part is,
    // and beyond it too where the value has no double.
    static WideForm made_of(const WideReal& value, bool inexact, bool part_leaves) {
        return WideForm{value, inexact, part_leaves || !has_double(value)};
    }

    std::optional<WideForm> sum_or_product(const Expression& e) {
        const bool product = e.is_mul();
        std::optional<WideReal> total = WideReal::of(product ? 1.0L : 0.0L);
        bool inexact = false, part_leaves = false;
        for (const Expression& operand : e.operands()) {
            std::optional<WideForm> part = read(operand);
            if (!part) return std::nullopt;
            total = product ? *total * part->value : *total + part->value;
            if (!total) return std::nullopt;
            inexact = inexact || part->inexact;
            part_leaves = part_leaves || part->leaves_the_range;
        }
        if (!product)
            if (std::optional<WideReal> exact = exact_sum_value(e)) total = exact;
        return made_of(*total, inexact, part_leaves);
    }

    // An exponent that is an exact integer of 64 bits.
    static std::optional<std::int64_t> integer_exponent(const Expression& e) {
        if (!e.is_number()) return std::nullopt;
        const Number& n = e.as_number();
        if (n.is_integer()) return n.as_integer();
        if (n.is_big_integer() || n.is_rational()) {
            std::optional<mpq_class> q = exact_value(n);
            if (q && q->get_den() == 1 && q->get_num().fits_slong_p()) return q->get_num().get_si();
        }
        return std::nullopt;
    }

    // ln|base| where the wide value of the base rounds it: a constant, or an
    // exact number beyond 64 bits.  A large exponent would magnify that
    // rounding (π^10000, (1/3)^(10^9)); the logarithm keeps every place.
    static std::optional<LongDoublePair> log_of_rounded_base(const Expression& base) {
        if (base.is_constant()) return constant_log(base.as_constant());
        if (!base.is_number() || !(base.as_number().is_big_integer() || base.as_number().is_rational()))
            return std::nullopt;
        std::optional<mpq_class> q = exact_value(base.as_number());
        if (!q || sgn(*q) == 0) return std::nullopt;
        return log_of(*q);
    }

    std::optional<WideForm> power(const Expression& base, const Expression& exponent) {
        std::optional<WideForm> b = read(base);
        if (!b) return std::nullopt;
        std::optional<WideForm> x = read(exponent);
        if (!x) return std::nullopt;
        std::optional<WideReal> value;
        if (base.is_number() && exponent.is_number() && !b->value.is_zero()) {
            value = numbers_power(base.as_number(), exponent.as_number());
            if (!value) return std::nullopt;
            return made_of(*value, b->inexact || x->inexact, b->leaves_the_range || x->leaves_the_range);
        }
        const std::optional<std::int64_t> k = integer_exponent(exponent);
        const std::optional<long double> real = k ? std::optional<long double>(*k) : x->value.as_long_double();
        if (!real) return std::nullopt;
        if (std::optional<LongDoublePair> log = log_of_rounded_base(base)) {
            value = power_by_log(*log, b->value.is_negative(), *real);
        } else {
            value = k ? zentrope::power(b->value, *k) : zentrope::power(b->value, *real);
        }
        if (!value) return std::nullopt;
        return made_of(*value, b->inexact || x->inexact, b->leaves_the_range || x->leaves_the_range);
    }

    // A function value of a wide argument, for the few functions whose
    // values reach beyond the double range or come back into it.
    static std::optional<WideReal> function_value(FunctionId id, const WideReal& x) {
        switch (id) {
            case FunctionId::Sqrt: return square_root(x);
            case FunctionId::Ln:
                if (x.is_zero() || x.is_negative()) return std::nullopt;
                return WideReal::of(x.log());
            case FunctionId::Log:
            case FunctionId::Log10:
                if (x.is_zero() || x.is_negative()) return std::nullopt;
                return WideReal::of(x.log() / kLn10.hi);
            default: break;
        }
        std::optional<long double> v = x.as_long_double();
        if (!v) return std::nullopt;
        switch (id) {
            case FunctionId::Exp: return exp_of(*v);
            case FunctionId::Gamma: return gamma_of(*v);
            case FunctionId::Erfc: return erfc_of(*v);
            case FunctionId::Tanh: return WideReal::of(std::tanh(*v));
            case FunctionId::Sinh:
            case FunctionId::Cosh: {
                // Far out, e^|x|/2 is the value to the last place.
                if (std::fabs(*v) < 64) return WideReal::of(id == FunctionId::Sinh ? std::sinh(*v) : std::cosh(*v));
                std::optional<WideReal> whole = exp_of(std::fabs(*v));
                if (!whole) return std::nullopt;
                std::optional<WideReal> half = *whole * *WideReal::of(0.5L);
                if (!half) return std::nullopt;
                if (id == FunctionId::Sinh && *v < 0) return *WideReal::of(-1.0L) * *half;
                return half;
            }
            default: return std::nullopt;
        }
    }

    std::optional<WideForm> call(const Expression& e) {
        if (e.function_args().size() != 1) return std::nullopt;
        std::optional<WideForm> argument = read(e.function_args().front());
        if (!argument) return std::nullopt;
        std::optional<WideReal> value = function_value(e.function_id(), argument->value);
        if (!value) return std::nullopt;
        // A call that the library keeps although argument and value have
        // doubles (exp(1/2), sqrt(1/4)) is kept for its exactness, not for
        // the range: no numeric form.
        if (!argument->leaves_the_range && has_double(*value)) return std::nullopt;
        return made_of(*value, true, true);
    }

    WideFormMemo* memo_;
    int nodes_ = 0;
    bool out_of_nodes_ = false;
};

}  // namespace

std::optional<ExactForm> exact_numbers_value(const Expression& e) {
    poll_stop_request();
    return ExactReader().read(e);
}

std::optional<WideForm> wide_form(const Expression& e, WideFormMemo* memo) {
    poll_stop_request();
    return FormReader(memo).read(e);
}

std::optional<WideReal> value_through_the_range(const Expression& e, WideFormMemo* memo) {
    if (e.is_number()) return std::nullopt;
    std::optional<WideForm> form = wide_form(e, memo);
    if (!form || !form->inexact || !form->leaves_the_range) return std::nullopt;
    return form->value;
}

namespace {

// Whether `e` is made only of numbers, in products and powers, with a Float
// among them; at most `budget` nodes are looked at.
bool numbers_with_a_float(const Expression& e, int& budget, bool& float_seen) {
    if (--budget < 0) return false;
    switch (e.kind()) {
        case ExprKind::Number:
            float_seen = float_seen || e.as_number().is_float();
            return true;
        case ExprKind::Mul:
            for (const Expression& factor : e.operands())
                if (!numbers_with_a_float(factor, budget, float_seen)) return false;
            return true;
        case ExprKind::Pow:
            return numbers_with_a_float(e.base(), budget, float_seen) &&
                   numbers_with_a_float(e.exponent(), budget, float_seen);
        default: return false;
    }
}

}  // namespace

bool is_float_numbers_term(const Expression& e) {
    if (!e.is_mul() && !e.is_pow()) return false;
    // The terms met are a product of a few numbers and powers of numbers.
    int budget = 64;
    bool float_seen = false;
    return numbers_with_a_float(e, budget, float_seen) && float_seen;
}

std::optional<WideReal> float_numbers_value(const Expression& e) {
    if (!is_float_numbers_term(e)) return std::nullopt;
    std::optional<WideForm> form = wide_form(e);
    if (!form) return std::nullopt;
    return form->value;
}

}  // namespace zentrope
