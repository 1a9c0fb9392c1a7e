#pragma once
// The category tables from which build_function_registry assembles the
// registry, and the helpers their records are written with.

#include <string>
#include <utility>
#include <vector>

#include "functions/registry/properties.hpp"

namespace zentrope {

// ---- elementary functions ----
PropertiesTable build_absolute_value_properties();       // abs
PropertiesTable build_trigonometric_properties();        // sin, cos, tan, cot, sec, csc
PropertiesTable build_inverse_trigonometric_properties();  // arcsin … arccot
PropertiesTable build_exponential_properties();          // exp, sqrt
PropertiesTable build_logarithmic_properties();          // ln, log
PropertiesTable build_hyperbolic_properties();           // sinh … atanh

// ---- special functions, orthogonal polynomials, number theory ----
// The seven special functions, in the order they enter the registry.
std::vector<std::pair<std::string, SpecialProperties>> special_function_records();
PropertiesTable build_legendre_properties();
PropertiesTable build_hermite_properties();
PropertiesTable build_laguerre_properties();
PropertiesTable build_chebyshev_properties();  // chebyshev_first, chebyshev_second
PropertiesTable build_number_theory_properties();

// Moves every entry of `from` into `into`; an entry of a name already present
// replaces the earlier record.
void merge_into(PropertiesTable& into, PropertiesTable from);

namespace record_helpers {

inline void add_entries(PropertiesTable&) {}
template <typename Record, typename... Rest>
void add_entries(PropertiesTable& table, const char* name, Record record, Rest&&... rest) {
    table.emplace(name, std::move(record));
    add_entries(table, std::forward<Rest>(rest)...);
}

// A table of the given names and records, inserted in order:
// table_of("ln", ln_record(), "log", log_record()).
template <typename... NamesAndRecords>
PropertiesTable table_of(NamesAndRecords&&... entries) {
    PropertiesTable table;
    table.reserve(sizeof...(entries) / 2);
    add_entries(table, std::forward<NamesAndRecords>(entries)...);
    return table;
}

inline DerivativeRule simple_derivative(std::string function_name, std::string result) {
    return {DerivativeRule::Simple{std::move(function_name)}, std::move(result)};
}
inline DerivativeRule custom_derivative(DerivativeClosure closure, std::string result) {
    return {DerivativeRule::Custom{closure}, std::move(result)};
}
inline AntiderivativeRule simple_antiderivative(std::string function_name, Expression coefficient,
                                                std::string result) {
    return {AntiderivativeRule::Simple{std::move(function_name), std::move(coefficient)}, std::move(result)};
}
inline AntiderivativeRule custom_antiderivative(AntiderivativeClosure closure, std::string result) {
    return {AntiderivativeRule::Custom{closure}, std::move(result)};
}

inline FunctionDomain real_domain() { return {FunctionDomain::Real{}}; }
inline FunctionDomain domain_between(Expression start, Expression end) {
    return {FunctionDomain::Interval{std::move(start), std::move(end)}};
}
inline FunctionRange real_range() { return {FunctionRange::Real{}}; }
inline FunctionRange non_negative_range() { return {FunctionRange::NonNegative{}}; }
inline FunctionRange range_between(Expression start, Expression end) {
    return {FunctionRange::Interval{std::move(start), std::move(end)}};
}

// The symbol named "∞" with which the records write open domains (not the
// constant).
inline Expression infinity_symbol() { return Expression::symbol("\xE2\x88\x9E"); }

inline MathIdentity identity(std::string name, std::string condition, Expression lhs, Expression rhs) {
    return {std::move(name), std::move(lhs), std::move(rhs), {std::move(condition)}};
}

}  // namespace record_helpers
}  // namespace zentrope
