/*
 * Classifies an equation "expression = 0" for one variable by running cheap syntactic tree walks
 * in a fixed order, each of which can decide the result, and turns the result into a sentence. The
 * predicates are thin wrappers over reachability, counting and degree helpers, so they share no
 * state and can be called in any order. multiplied_out is the step before classification: it
 * rewrites a polynomial equation as a canonical sum of terms, so that the degree read from the
 * leaves matches the degree after multiplying out.
 */
#include "algebra/equation_analyzer/equation_analyzer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "algebra/expand.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/polynomial/degree.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

bool contains_text(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Only function calls can match; a symbol that merely bears one of these names does not count.
bool named_one_of(const Expression& e, std::initializer_list<std::string_view> names) {
    return e.is_function() && std::find(names.begin(), names.end(), e.function_name()) != names.end();
}

// Decided by a property flag of the registered function, not by a list of names in this file.
bool is_transcendental_call(const Expression& e) {
    return has(function_id_of(e), FunctionProperty::MakesEquationTranscendental);
}

}  // namespace

bool EquationAnalyzer::has_derivatives(const Expression& e) {
    return any_reachable_node(e, [](const Expression& node) {
        if (node.is_symbol()) {
            std::string_view name = node.as_symbol().text();
            // Any name containing "_prime" matches, so "y_prime2" counts as a derivative too.
            return name.ends_with('\'') || contains_text(name, "_prime");
        }
        return named_one_of(node, {"D", "diff", "derivative"});
    });
}

bool EquationAnalyzer::has_partial_derivatives(const Expression& e) {
    return any_reachable_node(e, [](const Expression& node) {
        if (node.is_symbol()) {
            std::string_view name = node.as_symbol().text();
            // Substring search on UTF-8 bytes: "∂" matches wherever its byte sequence occurs in
            // the name.
            return contains_text(name, "partial") || contains_text(name, "∂");
        }
        return named_one_of(node, {"pdiff", "partial", "Partial"});
    });
}

bool EquationAnalyzer::has_noncommutative_symbols(const Expression& e) {
    return any_reachable_node(e, [](const Expression& node) {
        return node.is_symbol() && !node.as_symbol().is_scalar();
    });
}

bool EquationAnalyzer::has_transcendental_functions(const Expression& e) {
    return any_reachable_node(e, is_transcendental_call);
}

std::uint32_t EquationAnalyzer::count_transcendental_functions(const Expression& e) {
    const std::uint64_t count = count_reachable_tree_nodes(e, is_transcendental_call);
    // The 64-bit count is clamped, not truncated, so a huge count reads as UINT32_MAX instead of
    // wrapping to a small number.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
}

void EquationAnalyzer::collect_variables(const Expression& e, SymbolNameSet& names) { collect_symbol_names(e, names); }

std::uint32_t EquationAnalyzer::max_degree(const Expression& e, const Symbol& variable) {
    return highest_power_in_leaves(e, variable);
}

std::optional<std::uint64_t> EquationAnalyzer::polynomial_degree_bound(const Expression& e, const Symbol& variable) {
    return expanded_degree_bound(e, variable);
}

namespace {

// The polynomial with rational coefficients in the variable and the other
// symbols of the equation, written out: nothing when a coefficient is no
// rational number (a Float, π, a call).
std::optional<Expression> rational_polynomial_terms(const Expression& equation, const Symbol& variable) {
    poly::SymbolSet found;
    poly::collect_symbols(equation, found);
    found.erase(variable);
    // The variable always comes first and the other symbols follow in sorted order, so the term
    // order does not depend on how the symbol set iterates.
    std::vector<Symbol> symbols{variable};
    std::vector<Symbol> others = sorted_symbols(found);
    symbols.insert(symbols.end(), others.begin(), others.end());
    // Empty when some coefficient is not rational, and then the caller falls back to plain
    // expansion.
    std::optional<SparsePolynomial> expanded = expanded_polynomial(equation, symbols);
    if (!expanded) return std::nullopt;
    // For example, x/2 + 1/3 gives the numerator 3x + 2 over 6; distributing 1/6 back yields x/2 +
    // 1/3 in canonical order.
    const PolynomialFraction p = over_common_denominator(*expanded);
    Expression terms = canonical_expression(p.numerator, symbols);
    if (p.denominator == 1) return terms;
    return distribute_product(Expression::number(exact_number(mpq_class(mpz_class(1), p.denominator))), terms);
}

}  // namespace

std::optional<Expression> multiplied_out(const Expression& equation, const Symbol& variable) {
    std::optional<std::uint64_t> bound = EquationAnalyzer::polynomial_degree_bound(equation, variable);
    // A bound of 0 means the variable does not occur, so there is nothing to multiply out; a bound
    // above the dense limit is refused before any expansion happens.
    if (!bound || *bound == 0 || *bound > static_cast<std::uint64_t>(poly::kMaxDenseDegree)) return std::nullopt;
    std::optional<Expression> terms = rational_polynomial_terms(equation, variable);
    Expression out = (terms ? *terms : expand(equation)).simplify();
    // Returns nothing when multiplying out changes nothing, such as an input that is already a
    // canonical sum.
    if (out == equation.simplify()) return std::nullopt;
    return out;
}

EquationClassification classify_equation(const Expression& equation, const Symbol& variable) {
    using A = EquationAnalyzer;
    // The order decides ties: an equation with both partial and ordinary derivative notation is a
    // Pde, and these early results report degree 0.
    if (A::has_partial_derivatives(equation)) return {EquationType::Pde, 0};
    if (A::has_derivatives(equation)) return {EquationType::Ode, 0};
    if (A::has_noncommutative_symbols(equation)) return {EquationType::Matrix, 0};

    std::uint32_t degree = A::max_degree(equation, variable);
    bool transcendental = A::has_transcendental_functions(equation);
    if (transcendental && degree <= 4) {
        // Two or more calls, as in sin(x) + cos(x), or a polynomial power of the variable beside a
        // call, leads to Numerical; a single call with degree 0 is Transcendental.
        if (degree >= 1 || A::count_transcendental_functions(equation) >= 2) return {EquationType::Numerical, degree};
        return {EquationType::Transcendental, degree};
    }
    if (degree > 4) {
        // Reaching this point with a transcendental call always gives Numerical.
        const bool polynomial = !transcendental && A::polynomial_degree_bound(equation, variable).has_value();
        return {polynomial ? EquationType::Polynomial : EquationType::Numerical, degree};
    }
    // Degree 0 without calls is Constant before any names are collected, so y − 3 solved for x is
    // Constant.
    if (degree == 0) return {EquationType::Constant, degree};

    SymbolNameSet names;
    A::collect_variables(equation, names);
    if (names.empty()) return {EquationType::Unknown, degree};
    // The variable is one of the names, so x^2 + y counts as a System.
    if (names.size() >= 2) return {EquationType::System, degree};
    static constexpr std::array kByDegree{EquationType::Linear, EquationType::Quadratic, EquationType::Cubic,
                                          EquationType::Quartic};
    // Here degree is between 1 and 4, so the index is in range: degree 3 reads kByDegree[2],
    // Cubic.
    return {kByDegree[degree - 1], degree};
}

std::string detection_sentence(EquationClassification classification) {
    auto with_degree = [&](std::string_view kind) {
        std::string sentence = "Detected ";
        sentence += kind;
        sentence += " equation (highest degree: ";
        sentence += std::to_string(classification.degree);
        sentence += ')';
        return sentence;
    };
    switch (classification.type) {
        case EquationType::Constant: return "Detected constant equation (no variables)";
        case EquationType::Linear: return with_degree("linear");
        case EquationType::Quadratic: return with_degree("quadratic");
        case EquationType::Cubic: return with_degree("cubic");
        case EquationType::Quartic: return with_degree("quartic");
        case EquationType::Polynomial: return with_degree("polynomial");
        case EquationType::System: return "Detected system of equations (multiple variables)";
        case EquationType::Transcendental:
            return "Detected transcendental equation (contains trig/exp/log functions)";
        case EquationType::Numerical:
            return "Detected numerical equation (requires numerical methods - polynomial degree > 4 or mixed "
                   "transcendental)";
        case EquationType::Matrix: return "Detected matrix equation (contains noncommutative symbols)";
        case EquationType::Ode: return "Detected ordinary differential equation (contains derivatives)";
        case EquationType::Pde: return "Detected partial differential equation (contains partial derivatives)";
        case EquationType::Unknown: return "Unknown equation type";
    }
    return "Unknown equation type";  // unreachable: every type is handled above
}

}  // namespace zentrope
