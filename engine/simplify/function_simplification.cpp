#include "simplify/function_simplification.hpp"

namespace zentrope {

Expression simplify_function(const std::string& name, const ExprList& args) {
    ExprList simplified;
    simplified.reserve(args.size());
    for (const Expression& arg : args) simplified.push_back(arg.simplify());
    return Expression::function(name, std::move(simplified));
}

Expression simplify_complex(const Expression& complex) {
    if (!complex.is(ExprKind::Complex)) return complex;
    return Expression::complex(complex.as_complex().real.simplify(), complex.as_complex().imag.simplify());
}

Expression simplify_method_call(const Expression& call) { return call; }

}  // namespace zentrope
