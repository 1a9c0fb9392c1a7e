#pragma once
// The properties by which the simplifier, the integrator, the limits and the
// equation analyser pick functions out, by FunctionId (core/expression/
// function_identity.hpp).  A pass asks has(id, property) or compares ids; it
// keeps no list of names of its own.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/expression/expression.hpp"
#include "core/expression/function_identity.hpp"

namespace zentrope {

// What a pass asks of a function.  Each is the set of names one pass has
// always used; two that differ only by accident are still two properties.
enum class FunctionProperty : std::uint8_t {
    // The simplifier keeps a call of one non-zero Integer symbolic although
    // the library has a number for it: sin(1) stays sin(1).
    TrigonometricFamily,
    // exp(f(y)) and f(exp(y)) are y.
    InverseOfExp,
    // sin, cos, tan, cot, sec, csc: the calls the trigonometric integration
    // strategy knows.
    Trigonometric,
    // A call of it makes an integrand transcendental for the Risch step (it
    // is not integrated as a rational function).
    MakesIntegrandTranscendental,
    // A call of it makes an equation transcendental for the equation
    // analyser.
    MakesEquationTranscendental,
    // By parts takes a call of it as the factor u that is differentiated.
    PartsFactor,
    // A call of it has points without a derivative (a corner or a jump).
    NotEverywhereDifferentiable,
    // ln, log and log10: a pole at 0, -∞ as the argument tends to 0 from
    // above.
    Logarithm,
};

class FunctionPropertySet {
public:
    constexpr FunctionPropertySet() = default;
    constexpr FunctionPropertySet(std::initializer_list<FunctionProperty> properties) {
        for (FunctionProperty p : properties) bits_ |= bit(p);
    }
    constexpr bool contains(FunctionProperty p) const { return (bits_ & bit(p)) != 0; }

private:
    static constexpr std::uint16_t bit(FunctionProperty p) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(p));
    }
    std::uint16_t bits_ = 0;
};

namespace function_ids {

using enum FunctionProperty;

// The properties of each id; the ids not set here have none.
inline constexpr std::array<FunctionPropertySet, kFunctionIdCount> kProperties = [] {
    std::array<FunctionPropertySet, kFunctionIdCount> properties{};
    auto set = [&](std::initializer_list<FunctionId> ids, FunctionPropertySet p) {
        for (FunctionId id : ids) properties[index_of(id)] = p;
    };
    set({Sin, Cos, Tan},
        {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental, MakesEquationTranscendental});
    set({Cot, Sec, Csc}, {TrigonometricFamily, Trigonometric, MakesIntegrandTranscendental});
    set({Asin, Acos, Atan, Asinh, Acosh, Atanh}, {TrigonometricFamily});
    set({Arcsin, Arccos, Arctan}, {MakesIntegrandTranscendental, PartsFactor});
    set({Arcsec, Arccsc, Arccot}, {PartsFactor});
    set({Sinh, Cosh, Tanh}, {MakesIntegrandTranscendental});
    set({Exp}, {MakesIntegrandTranscendental, MakesEquationTranscendental});
    set({Ln, Log}, {InverseOfExp, MakesIntegrandTranscendental, MakesEquationTranscendental, PartsFactor, Logarithm});
    set({Log10}, {Logarithm});
    set({Abs, Sign, Floor, Ceil}, {NotEverywhereDifferentiable});
    return properties;
}();

}  // namespace function_ids

constexpr bool has(FunctionId id, FunctionProperty property) {
    return function_ids::kProperties[index_of(id)].contains(property);
}

// The id of a call's name; None for a node that is no call.
inline FunctionId function_id_of(const Expression& e) { return e.function_id(); }

// Whether e is a call of the function `id` (not None), with any arguments.
inline bool is_call(const Expression& e, FunctionId id) { return e.function_id() == id; }

}  // namespace zentrope
