/*
 * Integrates products of trigonometric functions of the variable by matching shapes to closed
 * forms. recognise reads the integrand as one alternative of the TrigPattern variant: a lone call,
 * an Integer power of one, a two-factor product of sines or cosines of integer multiples, or else
 * a product whose exponents are summed per function in TrigCounters. integrate_pattern then
 * dispatches on the alternative to one closed-form builder. A shape or exponent with no formula
 * gives nothing, except some sine and cosine powers, which give the unevaluated integral.
 */
#include "calculus/integrals/trigonometric.hpp"

#include "calculus/integrals/integrand_queries.hpp"
#include "core/expression/notation.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope {
namespace {

using namespace notation;

// A call of one of the six functions whose one argument is x.
bool is_trig_function_of(const Expression& e, const Symbol& x) {
    return has(function_id_of(e), FunctionProperty::Trigonometric) && e.function_args().size() == 1 &&
           is_symbol(e.function_args()[0], x);
}

// Only a numeric Integer exponent counts; a fractional or symbolic exponent gives nothing, so
// sqrt(sin(x)) written as a power is not recognised.
std::optional<std::int64_t> integer_exponent(const Expression& power) {
    const Expression& k = power.exponent();
    if (!k.is_number() || !k.as_number().is_integer()) return std::nullopt;
    return k.as_number().as_integer();
}

// f(x)^n, a lone f(x) being n = 1.
std::optional<TrigPattern> single_function_pattern(FunctionId f, std::int64_t n) {
    // Sine and cosine go to SinCosPowers with the other exponent 0, so sin(x)^3 is handled by
    // integrate_sin_cos_powers(3, 0); the other four keep their own single-power alternative.
    switch (f) {
        case FunctionId::Sin: return SinCosPowers{n, 0};
        case FunctionId::Cos: return SinCosPowers{0, n};
        case FunctionId::Tan: return TanPower{n};
        case FunctionId::Cot: return CotPower{n};
        case FunctionId::Sec: return SecPower{n};
        case FunctionId::Csc: return CscPower{n};
        default: return std::nullopt;
    }
}

// The counter of f among the six; none for any other function.
std::int64_t* trig_counter(FunctionId f, TrigCounters& counters) {
    // The null result for any other function makes count_trig_factor refuse the factor, which
    // fails the whole product in detect_trig_pattern.
    switch (f) {
        case FunctionId::Sin: return &counters.sin;
        case FunctionId::Cos: return &counters.cos;
        case FunctionId::Tan: return &counters.tan;
        case FunctionId::Sec: return &counters.sec;
        case FunctionId::Cot: return &counters.cot;
        case FunctionId::Csc: return &counters.csc;
        default: return nullptr;
    }
}

bool is_sin_or_cos(FunctionId f) { return f == FunctionId::Sin || f == FunctionId::Cos; }

// The two-factor test runs before exponent counting, so sin(x)·cos(x) becomes
// ProductOfMultiples{Sin, Cos, 1, 1} and is integrated as -cos(2x)/4, not as SinCosPowers{1, 1}.
std::optional<TrigPattern> recognise(const Expression& e, const Symbol& x) {
    if (e.is_function()) {
        if (!is_trig_function_of(e, x)) return std::nullopt;
        return single_function_pattern(function_id_of(e), 1);
    }
    if (e.is_pow()) {
        std::optional<std::int64_t> n = integer_exponent(e);
        if (!n || !is_trig_function_of(e.base(), x)) return std::nullopt;
        return single_function_pattern(function_id_of(e.base()), *n);
    }
    if (!e.is_mul()) return std::nullopt;
    const ExprList& factors = e.operands();
    if (factors.size() == 2) {
        auto first = trig_function_of_multiple(factors[0], x);
        auto second = trig_function_of_multiple(factors[1], x);
        // A pair where either factor is not sin or cos of a multiple, such as tan(x)·sec(x) or
        // sin(x)^2·cos(x), falls through to the exponent counting.
        if (first && second && is_sin_or_cos(first->first) && is_sin_or_cos(second->first))
            return ProductOfMultiples{first->first, second->first, first->second, second->second};
    }
    return detect_trig_pattern(factors, x);
}

// ---- Closed forms ----

Expression function_of(const char* name, const Symbol& x) { return call(name, Expression::symbol(x)); }
// name(k·x), the argument through the product simplifier.
Expression function_of_multiple(const char* name, const mpz_class& k, const Symbol& x) {
    return call(name, multiple(k, x));
}
Expression half_x(const Symbol& x) { return times(fraction(1, 2), Expression::symbol(x)); }

// In this and the next three builders only n = 1 and n = 2 have a form; any other power, negative
// ones included, gives nothing so the chain goes on.
std::optional<Expression> integrate_tan_power(std::int64_t n, const Symbol& x) {
    if (n == 1) return negated(call("ln", function_of("cos", x)));
    if (n == 2) return plus(function_of("tan", x), negated(Expression::symbol(x)));
    return std::nullopt;
}

std::optional<Expression> integrate_cot_power(std::int64_t n, const Symbol& x) {
    if (n == 1) return call("ln", function_of("sin", x));
    if (n == 2) return plus(negated(function_of("cot", x)), negated(Expression::symbol(x)));
    return std::nullopt;
}

std::optional<Expression> integrate_sec_power(std::int64_t n, const Symbol& x) {
    if (n == 1) return call("ln", plus(function_of("sec", x), function_of("tan", x)));
    if (n == 2) return function_of("tan", x);
    return std::nullopt;
}

std::optional<Expression> integrate_csc_power(std::int64_t n, const Symbol& x) {
    if (n == 1) return negated(call("ln", plus(function_of("csc", x), function_of("cot", x))));
    if (n == 2) return negated(function_of("cot", x));
    return std::nullopt;
}

std::optional<Expression> integrate_tan_sec_powers(const TanSecPowers& p, const Symbol& x) {
    if (p.tan_power == 0 && p.sec_power == 2) return function_of("tan", x);
    // tan(x)·sec(x) is the derivative of sec(x); likewise tan(x)^3·sec(x)^2 below, since d/dx
    // tan(x)^4/4 = tan(x)^3·sec(x)^2.
    if (p.tan_power == 1 && p.sec_power == 1) return function_of("sec", x);
    if (p.tan_power == 2 && p.sec_power == 0) return integrate_tan_power(2, x);
    if (p.tan_power == 3 && p.sec_power == 2) return times(fraction(1, 4), power(function_of("tan", x), integer(4)));
    return std::nullopt;
}

std::optional<Expression> integrate_cot_csc_powers(const CotCscPowers& p, const Symbol& x) {
    if (p.cot_power == 0 && p.csc_power == 2) return negated(function_of("cot", x));
    if (p.cot_power == 1 && p.csc_power == 1) return negated(function_of("csc", x));
    if (p.cot_power == 2 && p.csc_power == 0) return integrate_cot_power(2, x);
    return std::nullopt;
}

// ∫ sin(a·x)·sin(b·x) dx (`cosines` false) or ∫ cos(a·x)·cos(b·x) dx: the
// product-to-sum forms, which differ only in the sign of the (a + b) term.
std::optional<Expression> integrate_like_product(bool cosines, std::int64_t a, std::int64_t b, const Symbol& x) {
    // sin(ax)·sin(bx) = [cos((a-b)x) - cos((a+b)x)]/2 and cos·cos has + instead, so only the (a+b)
    // term's sign differs. Example cos(x)·cos(3x): difference -2, sum 4, giving sin(-2x)/(-4) +
    // sin(4x)/8. Products are taken in mpz_class, so 2·a and a + b cannot overflow 64 bits.
    const mpz_class sign = cosines ? 1 : -1;
    if (a == b) {
        if (a == 0) return std::nullopt;
        return plus(half_x(x), times(fraction(sign, 4 * big(a)), function_of_multiple("sin", 2 * big(a), x)));
    }
    const mpz_class difference = big(a) - big(b);
    const mpz_class sum = big(a) + big(b);
    // a = -b with a ≠ b would divide by zero in the sum term, so nothing is returned.
    if (sum == 0) return std::nullopt;
    return plus(times(fraction(1, 2 * difference), function_of_multiple("sin", difference, x)),
                times(fraction(sign, 2 * sum), function_of_multiple("sin", sum, x)));
}

std::optional<Expression> integrate_product_of_multiples(const ProductOfMultiples& p, const Symbol& x) {
    // A mixed pair passes the sine's multiple first whichever order the factors came in; two sines
    // or two cosines share integrate_like_product, with cosines true only when both are cos.
    const bool first_is_sin = p.first_function == FunctionId::Sin;
    const bool second_is_sin = p.second_function == FunctionId::Sin;
    if (first_is_sin && !second_is_sin) return integrate_sin_cos_product(p.first_multiple, p.second_multiple, x);
    if (!first_is_sin && second_is_sin) return integrate_sin_cos_product(p.second_multiple, p.first_multiple, x);
    return integrate_like_product(!first_is_sin, p.first_multiple, p.second_multiple, x);
}

std::optional<Expression> integrate_pattern(const TrigPattern& pattern, const Symbol& x) {
    // Each alternative of TrigPattern has its own constexpr branch, and every builder returns
    // nothing for an unsupported exponent.
    return std::visit(
        [&](const auto& p) -> std::optional<Expression> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, SinCosPowers>) return integrate_sin_cos_powers(p.sin_power, p.cos_power, x);
            if constexpr (std::is_same_v<P, TanSecPowers>) return integrate_tan_sec_powers(p, x);
            if constexpr (std::is_same_v<P, CotCscPowers>) return integrate_cot_csc_powers(p, x);
            if constexpr (std::is_same_v<P, ProductOfMultiples>) return integrate_product_of_multiples(p, x);
            if constexpr (std::is_same_v<P, TanPower>) return integrate_tan_power(p.power, x);
            if constexpr (std::is_same_v<P, CotPower>) return integrate_cot_power(p.power, x);
            if constexpr (std::is_same_v<P, SecPower>) return integrate_sec_power(p.power, x);
            if constexpr (std::is_same_v<P, CscPower>) return integrate_csc_power(p.power, x);
        },
        pattern);
}

// ∫ u^k·v dx = u^(k+1)/(k+1) for v = u': the odd-power substitutions.
// Nothing for k = -1.
std::optional<Expression> power_over_raised(Expression u, std::int64_t k, Expression sign) {
    // Example sin(x)·cos(x)^2: u = cos(x), k = 2, sign -1, giving -cos(x)^3/3. With k = -1, as in
    // sin(x)/cos(x), nothing is returned.
    const mpz_class raised = big(k) + 1;
    if (raised == 0) return std::nullopt;
    return Expression::mul({std::move(sign), power(std::move(u), integer(raised)), fraction(1, raised)});
}

}  // namespace

std::optional<Expression> integrate_trigonometric(const Expression& e, const Symbol& x) {
    std::optional<TrigPattern> pattern = recognise(e, x);
    if (!pattern) return std::nullopt;
    return integrate_pattern(*pattern, x);
}

// The builtin stores the wrapped sum into the counter even on overflow, but returns true then, so
// this gives false and detect_trig_pattern discards all counters.
bool count_trig_factor(FunctionId f, std::int64_t power, TrigCounters& counters) {
    std::int64_t* counter = trig_counter(f, counters);
    return counter && !__builtin_add_overflow(*counter, power, counter);
}

// Every factor must be one of the six functions of x or an Integer power of one; a numeric
// coefficient or any other factor fails the whole product. Exponents of repeated functions add up.
std::optional<TrigPattern> detect_trig_pattern(std::span<const Expression> factors, const Symbol& x) {
    TrigCounters c;
    for (const Expression& factor : factors) {
        bool counted = false;
        if (is_trig_function_of(factor, x)) {
            counted = count_trig_factor(function_id_of(factor), 1, c);
        } else if (factor.is_pow() && is_trig_function_of(factor.base(), x)) {
            std::optional<std::int64_t> n = integer_exponent(factor);
            counted = n && count_trig_factor(function_id_of(factor.base()), *n, c);
        }
        if (!counted) return std::nullopt;
    }
    // A family is chosen only if one of its counts reaches 1 and all other families are 0:
    // sin(x)·cos(x)^-3 gives SinCosPowers{1, -3}, while sin(x)^-1·cos(x)^-2 or sin(x)·tan(x) gives
    // nothing.
    if ((c.sin >= 1 || c.cos >= 1) && c.tan == 0 && c.sec == 0 && c.cot == 0 && c.csc == 0)
        return SinCosPowers{c.sin, c.cos};
    if ((c.tan >= 1 || c.sec >= 1) && c.sin == 0 && c.cos == 0 && c.cot == 0 && c.csc == 0)
        return TanSecPowers{c.tan, c.sec};
    if ((c.cot >= 1 || c.csc >= 1) && c.sin == 0 && c.cos == 0 && c.tan == 0 && c.sec == 0)
        return CotCscPowers{c.cot, c.csc};
    return std::nullopt;
}

std::optional<std::pair<FunctionId, std::int64_t>> trig_function_of_multiple(const Expression& factor,
                                                                            const Symbol& x) {
    // The function is not checked to be trigonometric here; recognise checks for sin or cos
    // itself. The argument must be x or a product of exactly two operands, so 2·x·y or a sum
    // inside fails.
    if (!factor.is_function() || factor.function_args().size() != 1) return std::nullopt;
    const Expression& argument = factor.function_args()[0];
    if (is_symbol(argument, x)) return std::pair{function_id_of(factor), std::int64_t{1}};
    if (!argument.is_mul() || argument.operands().size() != 2) return std::nullopt;
    const Expression& first = argument.operands()[0];
    const Expression& second = argument.operands()[1];
    const Expression* k = is_symbol(first, x) ? &second : is_symbol(second, x) ? &first
                                                                                                        : nullptr;
    if (!k || !k->is_number() || !k->as_number().is_integer()) return std::nullopt;
    return std::pair{function_id_of(factor), k->as_number().as_integer()};
}

// Odd positive powers are handled first by substituting the other function: m = 1 gives
// -cos^(n+1)/(n+1) for any n but -1, n = 1 gives sin^(m+1)/(m+1). Other odd powers give the
// unevaluated integral as the answer.
std::optional<Expression> integrate_sin_cos_powers(std::int64_t m, std::int64_t n, const Symbol& x) {
    if (m == 1 && n == 0) return negated(function_of("cos", x));
    if (m == 0 && n == 1) return function_of("sin", x);
    const auto unevaluated = [&] {
        return unevaluated_integral(times(power(function_of("sin", x), integer(m)), power(function_of("cos", x), integer(n))),
                                    x);
    };
    // The m ≥ 1 test keeps negative odd sine powers out, so m = -1, n = 1 (cot) reaches
    // power_over_raised with k = -1 and gives nothing.
    if (m % 2 != 0 && m >= 1) {
        if (m == 1) return power_over_raised(function_of("cos", x), n, integer(-1));
        if (m == 3 && n == 0)
            return plus(negated(function_of("cos", x)), times(power(function_of("cos", x), integer(3)), fraction(1, 3)));
        return unevaluated();
    }
    if (n % 2 != 0 && n >= 1) {
        if (n == 1) return power_over_raised(function_of("sin", x), m, integer(1));
        if (n == 3 && m == 0)
            return plus(function_of("sin", x),
                        Expression::mul({integer(-1), power(function_of("sin", x), integer(3)), fraction(1, 3)}));
        return unevaluated();
    }
    // A negative exponent reaching here, such as sin(x)^-2, gives nothing rather than an
    // unevaluated integral.
    if (m < 0 || n < 0) return std::nullopt;
    // Both even and non-negative: the half-angle forms.
    if (m == 2 && n == 0) return plus(half_x(x), times(fraction(-1, 4), function_of_multiple("sin", 2, x)));
    if (m == 0 && n == 2) return plus(half_x(x), times(fraction(1, 4), function_of_multiple("sin", 2, x)));
    // sin²·cos² = sin(2x)²/4 = (1 - cos(4x))/8, whose integral is x/8 - sin(4x)/32.
    if (m == 2 && n == 2)
        return plus(times(fraction(1, 8), Expression::symbol(x)), times(fraction(-1, 32), function_of_multiple("sin", 4, x)));
    return unevaluated();
}

// sin(ax)·cos(bx) = [sin((a+b)x) + sin((a-b)x)]/2, so each term integrates to -cos(kx)/(2k). For a
// = b this is sin(2ax)/2, giving -cos(2ax)/(4a): a = b = 1 gives -cos(2x)/4. a = b = 0 or a = -b
// gives nothing, as a divisor would be 0.
std::optional<Expression> integrate_sin_cos_product(std::int64_t a, std::int64_t b, const Symbol& x) {
    if (a == b) {
        if (a == 0) return std::nullopt;
        return times(fraction(-1, 4 * big(a)), function_of_multiple("cos", 2 * big(a), x));
    }
    const mpz_class difference = big(a) - big(b);
    const mpz_class sum = big(a) + big(b);
    if (sum == 0) return std::nullopt;
    return plus(times(fraction(-1, 2 * difference), function_of_multiple("cos", difference, x)),
                times(fraction(-1, 2 * sum), function_of_multiple("cos", sum, x)));
}

}  // namespace zentrope
