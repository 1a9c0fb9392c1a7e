#include "simplify/function_simplification.hpp"

#include <vector>

#include "functions/evaluate_function.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/canonical.hpp"
#include "simplify/matrix_method_call.hpp"

namespace zentrope {
namespace {

// An exact integer other than 0 (machine-sized or big).
bool is_nonzero_exact_integer(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    return (n.is_integer() && n.as_integer() != 0) || (n.is_big_integer() && sgn(n.as_big_integer()) != 0);
}

// y for exp(ln(y)), exp(log(y)), ln(exp(y)) and log(exp(y)).
const Expression* inverse_pair_argument(FunctionId outer, const Expression& arg) {
    const bool outer_is_exp = outer == FunctionId::Exp;
    if (!outer_is_exp && !has(outer, FunctionProperty::InverseOfExp)) return nullptr;
    if (!arg.is_function() || arg.function_args().size() != 1) return nullptr;
    const bool undoes = outer_is_exp ? has(arg.function_id(), FunctionProperty::InverseOfExp)
                                     : is_call(arg, FunctionId::Exp);
    return undoes ? &arg.function_args().front() : nullptr;
}

// Whether `value` is the call name(args) with the very argument nodes.
bool is_same_call(const Expression& value, const std::string& name, const ExprList& args) {
    if (!value.is_function(name) || value.function_args().size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (value.function_args()[i].identity() != args[i].identity()) return false;
    return true;
}

}  // namespace

Expression simplify_function(FunctionId id, const std::string& name, const ExprList& args) {
    if (args.empty()) return Expression::function(name, {});
    ExprList simplified;
    simplified.reserve(args.size());
    for (const Expression& arg : args) simplified.push_back(arg.simplify());

    if (simplified.size() == 1)
        if (const Expression* y = inverse_pair_argument(id, simplified.front())) return *y;

    std::optional<Expression> value = evaluate_function(id, simplified);
    // A call the library hands back is never taken: the call keeps its own
    // (simplified) form.  sin(1) and its kin stay exact rather than become
    // floats.
    bool keeps_call = !value || value->is_function() ||
                      (value->is_number() && simplified.size() == 1 && has(id, FunctionProperty::TrigonometricFamily) &&
                       is_nonzero_exact_integer(simplified.front()));
    if (keeps_call) {
        // The library's unevaluated call is usually this very call: keep it.
        if (value && is_same_call(*value, name, simplified)) return detail::kept_node(std::move(*value));
        return detail::kept_node(Expression::function(name, std::move(simplified)));
    }
    return std::move(*value);
}

Expression simplify_complex(const Expression& complex) {
    if (!complex.is(ExprKind::Complex)) return complex;
    Expression real = complex.as_complex().real.simplify();
    Expression imag = complex.as_complex().imag.simplify();
    if (imag.is_exact_zero()) return real;
    if (real.is_exact_zero()) return simplify_multiplication({imag, Expression::constant(MathConstant::I)}).simplify();
    return Expression::complex(std::move(real), std::move(imag));
}

Expression simplify_method_call(const Expression& call) {
    if (!call.is(ExprKind::MethodCall)) return call;
    // A chain a.f().g().h() is resolved from the inside: each call acts on
    // what the call below it gave, when that is a matrix; a call that cannot
    // act stays as written, and so does every call above it.
    std::vector<const Expression*> chain;
    const Expression* object = &call;
    while (object->is(ExprKind::MethodCall)) {
        chain.push_back(object);
        object = &object->as_method_call().object;
    }
    Expression value = *object;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const Expression& this_call = **link;
        std::optional<Expression> result;
        if (value.is(ExprKind::Matrix))
            result = apply_matrix_method(value.as_matrix(), this_call.as_method_call().method_name);
        value = result ? std::move(*result) : this_call;
    }
    return value;
}

}  // namespace zentrope
