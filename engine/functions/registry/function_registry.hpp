#pragma once
// FUNCTION_REGISTRY: the process-wide, read-only table of what the engine
// knows about 42 functions symbolically (derivative and antiderivative rules,
// special values, identities, domains, Wolfram heads).  It is built on the
// first lookup, once, whichever thread asks first; it is never changed or
// freed.  The registry and evaluate_function keep separate name lists (the
// registry has "is_prime", the evaluator "isprime").

#include <optional>
#include <string_view>

#include "functions/registry/properties.hpp"

namespace zentrope {

class FunctionRegistry {
public:
    // The record of a function, or null.  Builds the registry on first use;
    // the record lives as long as the process.
    static const FunctionProperties* get(FunctionId f);
    // The same by name, compared byte for byte.
    static const FunctionProperties* get(std::string_view name) { return get(function_id(name)); }

    // Whether the registry is built, so that a lookup neither builds nor waits.
    static bool is_built() noexcept;
    // Builds the registry, or waits for the thread that is building it.
    static void ensure_built();
};

// The full table; called once, by the first lookup.
PropertiesTable build_function_registry();

// ---- What the readers take from the registry ----

// The derivative rule of an Elementary record, or null.
const DerivativeRule* find_derivative_rule(FunctionId f);
// The antiderivative rule of a record of any kind, or null.
const AntiderivativeRule* find_antiderivative_rule(FunctionId f);
// The Wolfram head of an Elementary or Special record that has one.
std::optional<std::string_view> wolfram_head(FunctionId f);

// The same by name, for a caller that holds no call.
inline const DerivativeRule* find_derivative_rule(std::string_view name) {
    return find_derivative_rule(function_id(name));
}
inline const AntiderivativeRule* find_antiderivative_rule(std::string_view name) {
    return find_antiderivative_rule(function_id(name));
}
inline std::optional<std::string_view> wolfram_head(std::string_view name) { return wolfram_head(function_id(name)); }

// f'(g): a Simple rule gives the call h(g) unsimplified, a Custom rule its
// closure's result.
Expression apply_derivative_rule(const DerivativeRule& rule, const Expression& g);
// The antiderivative in v: coefficient · h(v) for a Simple rule (through the
// product simplifier), the closure's result for a Custom one.
Expression apply_antiderivative_rule(const AntiderivativeRule& rule, const Symbol& v);

// The outer derivative of the call name(g) for the chain rule: the registry's
// rule applied to g, or the unevaluated derivative of name(g) by `variable`
// when the name has no derivative rule.
Expression outer_derivative(std::string_view name, const Expression& g, const Symbol& variable);
// The registry's antiderivative of name(v), or the unevaluated integral of
// name(v) dv (unevaluated_integral) when the name has no antiderivative rule.
Expression registry_antiderivative(std::string_view name, const Symbol& v);

}  // namespace zentrope
