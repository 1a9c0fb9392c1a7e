/*
 * Assembles the function registry once and answers lookups in it by FunctionId. The category
 * tables are merged into one PropertiesTable in a fixed order, and a later entry with an existing
 * name replaces the earlier record. The finished table is then indexed into an array of record
 * pointers, one slot per id. Every lookup goes through FunctionRegistry::get, which builds the
 * registry on first use. outer_derivative and registry_antiderivative fall back to an unevaluated
 * derivative or integral when no rule exists.
 */
#include "functions/registry/function_registry.hpp"

#include <array>

#include "core/expression/notation.hpp"
#include "core/once/built_once.hpp"
#include "functions/registry/categories.hpp"

namespace zentrope {
namespace {

// Room for every entry from the start, so no table grows while it is built.
constexpr std::size_t kRegistryCapacity = 112;
// Reserved for the whole elementary table, into which every elementary category is merged.
constexpr std::size_t kElementaryCapacity = 56;
// Reserved for the trigonometric and inverse trigonometric names, merged together before joining
// the elementary table.
constexpr std::size_t kTrigonometricCapacity = 14;

PropertiesTable with_capacity(std::size_t capacity) {
    PropertiesTable table;
    table.reserve(capacity);
    return table;
}

// The elementary functions.  The exponential category carries the registry's
// "sqrt"; merged after everything else that might define it, it wins.
PropertiesTable build_elementary_properties() {
    PropertiesTable trigonometric = with_capacity(kTrigonometricCapacity);
    merge_into(trigonometric, build_trigonometric_properties());
    merge_into(trigonometric, build_inverse_trigonometric_properties());

    PropertiesTable elementary = with_capacity(kElementaryCapacity);
    merge_into(elementary, build_absolute_value_properties());
    // The order of these merges decides ties: a name defined by two categories keeps the record of
    // the one merged later.
    merge_into(elementary, std::move(trigonometric));
    merge_into(elementary, build_exponential_properties());
    merge_into(elementary, build_logarithmic_properties());
    merge_into(elementary, build_hyperbolic_properties());
    return elementary;
}

// The polynomial table reserves the registry's full capacity, not a capacity of its own.
PropertiesTable build_polynomial_properties() {
    PropertiesTable polynomials = with_capacity(kRegistryCapacity);
    merge_into(polynomials, build_legendre_properties());
    merge_into(polynomials, build_hermite_properties());
    merge_into(polynomials, build_laguerre_properties());
    merge_into(polynomials, build_chebyshev_properties());
    return polynomials;
}

// The table, and its records by function id (every name in it has one).
struct Registry {
    PropertiesTable table;
    // Value-initialised to nullptr, so an id with no record reads as nullptr in
    // FunctionRegistry::get.
    std::array<const FunctionProperties*, kFunctionIdCount> by_id{};
};

// The lambda runs on the first get(); by_id is filled only after the table is complete, so no
// insertion follows the taking of a record's address.
constinit BuiltOnce<Registry> function_registry{[] {
    Registry registry{build_function_registry()};
    for (const auto& [name, record] : registry.table) registry.by_id[index_of(function_id(name))] = &record;
    return registry;
}};

}  // namespace

// Each node is extracted from `from` and moved into `into`, so `from` ends empty. Example: if both
// tables hold "sqrt", the record from `from` replaces the one in `into`.
void merge_into(PropertiesTable& into, PropertiesTable from) {
    while (!from.empty()) {
        auto entry = from.extract(from.begin());
        into.insert_or_assign(std::move(entry.key()), std::move(entry.mapped()));
    }
}

PropertiesTable build_function_registry() {
    PropertiesTable registry = with_capacity(kRegistryCapacity);
    merge_into(registry, build_elementary_properties());
    // Special records are inserted in vector order; the polynomial and number-theory merges after
    // them override any name they share.
    for (auto& [name, record] : special_function_records()) registry.insert_or_assign(name, std::move(record));
    merge_into(registry, build_polynomial_properties());
    merge_into(registry, build_number_theory_properties());
    return registry;
}

// Returns nullptr for an id with no record.
const FunctionProperties* FunctionRegistry::get(FunctionId f) { return function_registry.get().by_id[index_of(f)]; }

bool FunctionRegistry::is_built() noexcept { return function_registry.is_built(); }
void FunctionRegistry::ensure_built() { function_registry.get(); }

// Only elementary records carry derivative rules; special and polynomial records give nullptr
// here.
const DerivativeRule* find_derivative_rule(FunctionId f) {
    const FunctionProperties* properties = FunctionRegistry::get(f);
    const ElementaryProperties* record = properties ? properties->elementary() : nullptr;
    return record && record->derivative_rule ? &*record->derivative_rule : nullptr;
}

// A record that is neither elementary nor special is read as a polynomial record, whose
// antiderivative rule is a plain member rather than optional, so it is always returned.
const AntiderivativeRule* find_antiderivative_rule(FunctionId f) {
    const FunctionProperties* properties = FunctionRegistry::get(f);
    if (!properties) return nullptr;
    if (const auto* record = properties->elementary())
        return record->antiderivative_rule ? &*record->antiderivative_rule : nullptr;
    if (const auto* record = properties->special())
        return record->antiderivative_rule ? &*record->antiderivative_rule : nullptr;
    return &properties->polynomial()->antiderivative_rule;
}

// Polynomial records have no Wolfram head, so they give nullopt.
std::optional<std::string_view> wolfram_head(FunctionId f) {
    const FunctionProperties* properties = FunctionRegistry::get(f);
    if (!properties) return std::nullopt;
    if (const auto* record = properties->elementary()) return record->wolfram_name;
    if (const auto* record = properties->special()) return record->wolfram_name;
    return std::nullopt;
}

// A Simple rule gives the named function applied to g; a Custom rule gives closure(g). Neither
// multiplies by the derivative of g.
Expression apply_derivative_rule(const DerivativeRule& rule, const Expression& g) {
    if (const auto* simple = std::get_if<DerivativeRule::Simple>(&rule.rule_type))
        return Expression::function(simple->function_name, {g});
    return std::get<DerivativeRule::Custom>(rule.rule_type).closure(g);
}

// A Simple rule gives coefficient·F(v); for exp that is 1·exp(v).
Expression apply_antiderivative_rule(const AntiderivativeRule& rule, const Symbol& v) {
    if (const auto* simple = std::get_if<AntiderivativeRule::Simple>(&rule.rule_type))
        return notation::times(simple->coefficient,
                                        Expression::function(simple->antiderivative_fn, {Expression::symbol(v)}));
    return std::get<AntiderivativeRule::Custom>(rule.rule_type).closure(v);
}

// With no rule for the name, the result is the unevaluated first derivative of name(g) with
// respect to the variable.
Expression outer_derivative(std::string_view name, const Expression& g, const Symbol& variable) {
    if (const DerivativeRule* rule = find_derivative_rule(name)) return apply_derivative_rule(*rule, g);
    return Expression::calculus(
        {CalculusData::Derivative{Expression::function(std::string(name), {g}), variable, 1}});
}

Expression registry_antiderivative(std::string_view name, const Symbol& v) {
    if (const AntiderivativeRule* rule = find_antiderivative_rule(name)) return apply_antiderivative_rule(*rule, v);
    return unevaluated_integral(name, v);
}

}  // namespace zentrope
