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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// d e / d variable.  A product of more than kMaxProductRuleFactors factors
// stays unevaluated: the product rule writes out n products of n factors.
Expression derivative(const Expression& e, const Symbol& variable);

inline constexpr std::size_t kMaxProductRuleFactors = 1024;

// d/dx x^n: 0 for n = 0, 1 for n = 1, else n·x^(n-1).
Expression power_rule_derivative(std::int64_t n, const Symbol& variable);

// The order-th derivative: the input itself for order 0, otherwise each
// derivative simplified and taken from the one before.  Where a derivative
// grows too large to go on, the rest stays unevaluated: the Derivative node
// of the remaining order around the last one computed.
Expression nth_derivative(const Expression& e, const Symbol& variable, std::uint32_t order);

// The least k <= limit with f^(k) = 0; nothing when no derivative up to
// order `limit` vanishes (found early when the derivatives repeat) or one
// grows too large to go on.
std::optional<std::uint64_t> order_of_vanishing(const Expression& f, const Symbol& variable, std::uint64_t limit);

// False when floor, ceil, sign or abs is called anywhere in the sums,
// products, powers and call arguments of `e`, whatever their argument (the
// variable takes no part); true otherwise.
bool is_differentiable(const Expression& e, const Symbol& variable);

// The unevaluated derivative of `e` of the given order.
Expression unevaluated_derivative(const Expression& e, const Symbol& variable, std::uint32_t order = 1);

// Repeated differentiation can grow an expression exponentially (every
// step of arccsc(x) multiplies its size): a derivative with more nodes than
// this is not differentiated again.
inline constexpr std::size_t kMaxDifferentiatedNodes = 250'000;

// f, f', f'', …: each derivative simplified and taken from the one before.
// Once a derivative is 0 every later one is 0 and no more work is done.
class DerivativeSequence {
public:
    DerivativeSequence(Expression f, Symbol variable);

    const Expression& current() const { return current_; }
    std::uint64_t order() const { return order_; }
    bool reached_zero() const { return reached_zero_; }
    // Moves to the next derivative; false, with nothing changed, when the
    // current one has more than kMaxDifferentiatedNodes nodes.
    bool advance();

private:
    Expression current_;
    Symbol variable_;
    std::uint64_t order_ = 0;
    bool reached_zero_ = false;
};

}  // namespace zentrope
