#pragma once
// The value records that hang from the record-like expression variants.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/expression_fwd.hpp"

namespace zentrope {

struct ComplexData {
    Expression real;
    Expression imag;
};

struct RelationData {
    Expression left;
    Expression right;
    RelationType relation_type;
};

struct PiecewiseData {
    // (condition, value) pairs, condition first.
    std::vector<std::pair<Expression, Expression>> pieces;
    // The value where no condition holds (`default` is a C++ keyword).
    std::optional<Expression> default_value;
};

struct IntervalData {
    Expression start;
    Expression end;
    bool start_inclusive;
    bool end_inclusive;
};

struct MethodCallData {
    Expression object;
    std::string method_name;
    ExprList args;
};

struct CalculusData {
    struct Derivative {
        Expression expression;
        Symbol variable;
        std::uint32_t order;
    };
    struct Integral {
        Expression integrand;
        Symbol variable;
        std::optional<std::pair<Expression, Expression>> bounds;
    };
    struct Limit {
        Expression expression;
        Symbol variable;
        Expression point;
        LimitDirection direction;
    };
    struct Sum {
        Expression expression;
        Symbol variable;
        Expression start;
        Expression end;
    };
    struct Product {
        Expression expression;
        Symbol variable;
        Expression start;
        Expression end;
    };
    enum class Kind : std::uint8_t { Derivative, Integral, Limit, Sum, Product };

    std::variant<Derivative, Integral, Limit, Sum, Product> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
};

// ∫ integrand dv, left unevaluated: the Integral node without bounds, the
// one form in which integration gives up (the integrand is not simplified).
inline Expression unevaluated_integral(Expression integrand, const Symbol& v) {
    return Expression::calculus({CalculusData::Integral{std::move(integrand), v, std::nullopt}});
}
// ∫ name(v) dv, left unevaluated.
inline Expression unevaluated_integral(std::string_view name, const Symbol& v) {
    return unevaluated_integral(Expression::function(std::string(name), {Expression::symbol(v)}), v);
}

}  // namespace zentrope
