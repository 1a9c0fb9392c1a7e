#pragma once
// Symbolic differentiation with respect to one variable.
//
// The variable is a Symbol; a node is the variable when name and symbol type
// both match, anything else counts as constant.  Sums, products (any number
// of factors, their order kept), powers and calls of one argument follow
// their rules, the outer derivative of a call coming from the function
// registry.  What no rule covers comes back as the unevaluated Derivative
// node of order 1, so differentiation never fails.  Results are built
// through the simplifiers and come back in canonical form.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// d e / d variable.
Expression derivative(const Expression& e, const Symbol& variable);

// d/dx x^n: 0 for n = 0, 1 for n = 1, else n·x^(n-1).
Expression power_rule_derivative(std::int64_t n, const Symbol& variable);

// The order-th derivative: the input itself for order 0, otherwise each
// derivative simplified and taken from the one before.
Expression nth_derivative(const Expression& e, const Symbol& variable, std::uint32_t order);

// False when floor, ceil, sign or abs is called anywhere in the sums,
// products, powers and call arguments of `e`, whatever their argument (the
// variable takes no part); true otherwise.
bool is_differentiable(const Expression& e, const Symbol& variable);

// The unevaluated derivative of `e` of the given order.
Expression unevaluated_derivative(const Expression& e, const Symbol& variable, std::uint32_t order = 1);

// f, f', f'', …: each derivative simplified and taken from the one before.
// Once a derivative is 0 every later one is 0 and no more work is done.
class DerivativeSequence {
public:
    DerivativeSequence(Expression f, Symbol variable);

    const Expression& current() const { return current_; }
    std::uint64_t order() const { return order_; }
    bool reached_zero() const { return reached_zero_; }
    void advance();

private:
    Expression current_;
    Symbol variable_;
    std::uint64_t order_ = 0;
    bool reached_zero_ = false;
};

}  // namespace zentrope
