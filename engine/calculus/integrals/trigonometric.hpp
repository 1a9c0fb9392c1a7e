#pragma once
// Trigonometric integrals: products of powers of sin, cos, tan, cot, sec and
// csc of the bare variable, and products of two sines or cosines of integer
// multiples of it, answered from closed forms.  Nothing here integrates a
// sub-problem.  Unrecognised shapes give nothing (the chain goes on); powers
// of sine and cosine without a closed form here give the unevaluated
// integral as the answer.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "core/expression/expression.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {

struct SinCosPowers {
    std::int64_t sin_power;
    std::int64_t cos_power;
};
struct TanSecPowers {
    std::int64_t tan_power;
    std::int64_t sec_power;
};
struct CotCscPowers {
    std::int64_t cot_power;
    std::int64_t csc_power;
};
// f(a·x)·g(b·x), each of f and g sin or cos.
struct ProductOfMultiples {
    FunctionId first_function;
    FunctionId second_function;
    std::int64_t first_multiple;
    std::int64_t second_multiple;
};
struct TanPower {
    std::int64_t power;
};
struct CotPower {
    std::int64_t power;
};
struct SecPower {
    std::int64_t power;
};
struct CscPower {
    std::int64_t power;
};

using TrigPattern = std::variant<SinCosPowers, TanSecPowers, CotCscPowers, ProductOfMultiples, TanPower, CotPower,
                                 SecPower, CscPower>;

// The sum of the exponents of each of the six functions of x in a product.
struct TrigCounters {
    std::int64_t sin = 0, cos = 0, tan = 0, sec = 0, cot = 0, csc = 0;
};

// The trigonometric strategy of the chain.
std::optional<Expression> integrate_trigonometric(const Expression& e, const Symbol& x);

// The powers of a product whose every factor is one of the six functions of
// x or an Integer power of one, as SinCosPowers, TanSecPowers or
// CotCscPowers when only one family occurs.
std::optional<TrigPattern> detect_trig_pattern(std::span<const Expression> factors, const Symbol& x);

// Adds `power` to the counter of f; false (nothing counted) for any other
// function, or when the counter would leave 64 bits.
bool count_trig_factor(FunctionId f, std::int64_t power, TrigCounters& counters);

// (f, k) of a call f of one argument that is x (k = 1) or a product of
// exactly x and an Integer k, in either order.
std::optional<std::pair<FunctionId, std::int64_t>> trig_function_of_multiple(const Expression& factor,
                                                                            const Symbol& x);

// ∫ sin(x)^m·cos(x)^n dx.
std::optional<Expression> integrate_sin_cos_powers(std::int64_t m, std::int64_t n, const Symbol& x);

// ∫ sin(a·x)·cos(b·x) dx; nothing when a divisor of the closed form is 0.
std::optional<Expression> integrate_sin_cos_product(std::int64_t a, std::int64_t b, const Symbol& x);

}  // namespace zentrope
