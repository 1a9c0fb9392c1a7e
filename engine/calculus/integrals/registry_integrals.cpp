#include "calculus/integrals/registry_integrals.hpp"

#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/substitution.hpp"
#include "core/expression/notation.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope {
namespace {

using notation::times;

// The number c of an argument c·x written as a product of exactly those two
// factors in that order.  A zero c (only in unsimplified input) is refused:
// f(0·x) is a constant, not a rescaled f.  A tiny Float c is no zero.
const Expression* linear_coefficient(const Expression& argument, const Symbol& x) {
    if (!argument.is_mul() || argument.operands().size() != 2) return nullptr;
    const Expression& c = argument.operands()[0];
    if (!c.is_number() || c.as_number().is_exactly(0) || !is_symbol(argument.operands()[1], x))
        return nullptr;
    return &c;
}

std::optional<Expression> unless_unevaluated(Expression antiderivative) {
    if (is_unevaluated_integral(antiderivative)) return std::nullopt;
    return antiderivative;
}

}  // namespace

std::optional<Expression> registry_integral(const Expression& f, const Symbol& x) {
    if (!f.is_function() || f.function_args().size() != 1) return std::nullopt;
    const Expression& argument = f.function_args()[0];
    if (argument.is_symbol() && !is_symbol(argument, x)) return times(f, Expression::symbol(x));
    const AntiderivativeRule* rule = find_antiderivative_rule(f.function_id());
    if (!rule) return std::nullopt;
    if (argument.is_symbol()) return unless_unevaluated(apply_antiderivative_rule(*rule, x));
    const Expression* c = linear_coefficient(argument, x);
    if (!c) return std::nullopt;
    return unless_unevaluated(registry_antiderivative_linear(f.function_name(), *c, x));
}

Expression registry_antiderivative_linear(std::string_view name, const Expression& c, const Symbol& x) {
    Expression antiderivative = registry_antiderivative(name, x);
    if (is_unevaluated_integral(antiderivative)) return antiderivative;
    return times(notation::reciprocal(c), scale_variable(antiderivative, c, x));
}

Expression scale_variable(const Expression& e, const Expression& c, const Symbol& x) {
    const Expression v = Expression::symbol(x);
    return replace_subterm(e, v, times(c, v));
}

}  // namespace zentrope
