#pragma once
// The records of the function registry: what the engine knows about a named
// function symbolically.  Differentiation reads the derivative rules,
// integration the antiderivative rules and the Wolfram-language formatter the
// heads; everything else (special values, identities, domains, recurrences,
// ...) is carried as data for readers to come.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// f'(g) for the argument g of a call f(g); every occurrence of g in the
// result is g itself.  Stateless, so a plain function serves as the shared
// callable.
using DerivativeClosure = Expression (*)(const Expression& g);
// An antiderivative of f in the integration variable v.
using AntiderivativeClosure = Expression (*)(const Symbol& v);

struct DerivativeRule {
    // f'(g) is the function of this name applied to g.
    struct Simple {
        std::string function_name;
    };
    struct Custom {
        DerivativeClosure closure;
    };
    std::variant<Simple, Custom> rule_type;
    // The derivative as a reader would write it ("cos(x)", "1/√(1-x²)").
    std::string result;
};

struct AntiderivativeRule {
    // coefficient · antiderivative_fn(v).
    struct Simple {
        std::string antiderivative_fn;
        Expression coefficient;
    };
    struct Custom {
        AntiderivativeClosure closure;
    };
    std::variant<Simple, Custom> rule_type;
    // The antiderivative as a reader would write it ("∫cos(x)dx = sin(x) + C").
    std::string result;
};

struct SpecialValue {
    std::string input;  // the argument, as text ("0", "π/2", "n, 0")
    Expression value;
    std::string latex;  // the statement, mostly LaTeX ("\sqrt{4} = 2")
};

struct MathIdentity {
    std::string name;
    Expression lhs;
    Expression rhs;
    std::vector<std::string> conditions;
};

struct FunctionDomain {
    struct Real {};
    struct Integer {};
    struct PositiveInteger {};
    struct Interval {
        Expression start;
        Expression end;
    };
    struct Union {
        std::vector<FunctionDomain> parts;
    };
    std::variant<Real, Integer, PositiveInteger, Interval, Union> value;
};

struct FunctionRange {
    struct Real {};
    struct Integer {};
    struct NonNegativeInteger {};
    struct NonNegative {};
    struct Interval {
        Expression start;
        Expression end;
    };
    std::variant<Real, Integer, NonNegativeInteger, NonNegative, Interval> value;
};

struct DomainRangeData {
    FunctionDomain domain;
    FunctionRange range;
    std::vector<Expression> singularities;
};

struct ElementaryProperties {
    std::optional<DerivativeRule> derivative_rule{};
    std::optional<AntiderivativeRule> antiderivative_rule{};
    std::vector<SpecialValue> special_values{};
    std::vector<MathIdentity> identities{};
    DomainRangeData domain_range{};
    // The period; only the trigonometric functions have one.
    std::optional<Expression> periodicity{};
    // The head the Wolfram-language formatter writes ("Sin" for "sin").
    std::optional<std::string_view> wolfram_name{};
};

struct FunctionRelation {
    std::string name;
    std::string latex;
    std::vector<Expression> expressions;
};

struct DifferentialEquation {
    std::string equation;
    std::vector<Expression> coefficients;
    std::uint64_t order;
};

struct AsymptoticBehavior {
    std::string large_argument;
    std::string special_point;
    Expression value;
};

struct SpecialProperties {
    std::optional<AntiderivativeRule> antiderivative_rule{};
    std::vector<FunctionRelation> relations{};
    std::optional<DifferentialEquation> differential_equation{};
    std::vector<SpecialValue> special_values{};
    std::optional<AsymptoticBehavior> asymptotic_behavior{};
    std::optional<std::string_view> wolfram_name{};
};

// P(n+1) from P(n) and P(n-1), in the degree n and the variable x.
struct ThreeTermRecurrence {
    Expression alpha;
    Expression beta;
    Expression gamma;
    std::pair<Expression, Expression> initial_conditions;  // P(0), P(1)
};

struct OrthogonalityData {
    Expression weight_function;
    std::pair<Expression, Expression> interval;
    Expression norm_squared;
};

struct RodriguesFormula {
    std::string formula;
    Expression normalization;
    Expression weight_function;
};

struct PolynomialProperties {
    ThreeTermRecurrence recurrence;
    std::optional<OrthogonalityData> orthogonality;
    std::optional<RodriguesFormula> rodrigues_formula;
    std::optional<Expression> generating_function;
    std::vector<SpecialValue> special_values;
    AntiderivativeRule antiderivative_rule;
};

// One registry entry: a record of one of three kinds, held by pointer so the
// table's slots stay small.
class FunctionProperties {
public:
    enum class Kind : std::uint8_t { Elementary, Special, Polynomial };

    FunctionProperties(ElementaryProperties record)
        : record_(std::make_unique<ElementaryProperties>(std::move(record))) {}
    FunctionProperties(SpecialProperties record) : record_(std::make_unique<SpecialProperties>(std::move(record))) {}
    FunctionProperties(PolynomialProperties record)
        : record_(std::make_unique<PolynomialProperties>(std::move(record))) {}

    Kind kind() const { return static_cast<Kind>(record_.index()); }
    // The record of that kind, or null for a record of another kind.
    const ElementaryProperties* elementary() const { return held<ElementaryProperties>(); }
    const SpecialProperties* special() const { return held<SpecialProperties>(); }
    const PolynomialProperties* polynomial() const { return held<PolynomialProperties>(); }

private:
    using Record = std::variant<std::unique_ptr<ElementaryProperties>, std::unique_ptr<SpecialProperties>,
                                std::unique_ptr<PolynomialProperties>>;

    template <typename T>
    const T* held() const {
        const auto* pointer = std::get_if<std::unique_ptr<T>>(&record_);
        return pointer ? pointer->get() : nullptr;
    }

    Record record_;
};

// Name → record: what the registry is built from (it is read by function id).
using PropertiesTable = std::unordered_map<std::string, FunctionProperties>;

}  // namespace zentrope
