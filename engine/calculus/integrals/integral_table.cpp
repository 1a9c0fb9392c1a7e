/*
 * Integrates a fixed table of standard forms exactly. table_integral splits off the constant
 * factors of a product, recognise_table_pattern maps the one remaining factor in the variable to a
 * TablePattern with an integer parameter, and table_antiderivative builds that pattern's closed
 * form. The closed form is then multiplied by the constants. Recognition checks exact tree shapes,
 * operand order included, so an equal expression arranged otherwise gives nullopt. Integer
 * arithmetic on the parameters runs on mpz_class.
 */
#include "calculus/integrals/integral_table.hpp"

#include <utility>

#include "calculus/integrals/integrand_queries.hpp"
#include "core/expression/notation.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

using namespace notation;

bool is_integer_number(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

// The Integer value of e, if e is an Integer number.
std::optional<std::int64_t> integer_value(const Expression& e) {
    if (!is_integer_number(e)) return std::nullopt;
    return e.as_number().as_integer();
}

bool is_square_of_variable(const Expression& e, const Symbol& x) {
    return e.is_pow() && is_symbol(e.base(), x) && e.exponent().is_integer(2);
}

// 1·2^-1, the unsimplified one half.
bool is_unsimplified_half(const Expression& e) {
    // Only this two-operand product, 1 before 2^-1, matches. x raised to a single Number 1/2 is
    // therefore no SquareRoot match in recognise_power.
    if (!e.is_mul() || e.operands().size() != 2) return false;
    const Expression& inverse = e.operands()[1];
    return e.operands()[0].is_integer(1) && inverse.is_pow() && inverse.base().is_integer(2) &&
           inverse.exponent().is_integer(-1);
}

// a for an argument x (1) or a two-factor product of an Integer a and x in
// either order.
std::optional<std::int64_t> multiplier_of(const Expression& argument, const Symbol& x) {
    // 3·x or x·3 give 3; 2.5·x, y·x and products of three factors give nothing.
    if (is_symbol(argument, x)) return 1;
    if (!argument.is_mul() || argument.operands().size() != 2) return std::nullopt;
    const Expression& first = argument.operands()[0];
    const Expression& second = argument.operands()[1];
    if (is_symbol(second, x)) return integer_value(first);
    if (is_symbol(first, x)) return integer_value(second);
    return std::nullopt;
}

// x^-1 is Reciprocal and any other integer n, 0 and negatives included, is Power n. All other
// exponents are outside the table.
std::optional<TableMatch> recognise_power(const Expression& exponent) {
    if (auto n = integer_value(exponent)) {
        if (*n == -1) return TableMatch{TablePattern::Reciprocal};
        return TableMatch{TablePattern::Power, *n};
    }
    if (is_unsimplified_half(exponent)) return TableMatch{TablePattern::SquareRoot};
    return std::nullopt;
}

// The pattern of f(a·x) for any integer a ≠ 0.
std::optional<TablePattern> pattern_of_any_multiple(FunctionId f) {
    switch (f) {
        case FunctionId::Exp: return TablePattern::Exp;
        case FunctionId::Sin: return TablePattern::Sin;
        case FunctionId::Cos: return TablePattern::Cos;
        default: return std::nullopt;
    }
}

// The pattern of f(x) alone.
std::optional<TablePattern> pattern_of_variable(FunctionId f) {
    switch (f) {
        case FunctionId::Ln: return TablePattern::Log;
        case FunctionId::Tan: return TablePattern::Tan;
        case FunctionId::Cot: return TablePattern::Cot;
        case FunctionId::Sec: return TablePattern::Sec;
        case FunctionId::Csc: return TablePattern::Csc;
        case FunctionId::Sinh: return TablePattern::Sinh;
        case FunctionId::Cosh: return TablePattern::Cosh;
        case FunctionId::Tanh: return TablePattern::Tanh;
        default: return std::nullopt;
    }
}

std::optional<TableMatch> recognise_call(const Expression& call, const Symbol& x) {
    if (call.function_args().size() != 1) return std::nullopt;
    const Expression& argument = call.function_args()[0];
    const FunctionId f = call.function_id();
    if (f == FunctionId::Sqrt) {
        if (!is_symbol(argument, x)) return std::nullopt;
        return TableMatch{TablePattern::SquareRoot};
    }
    std::optional<std::int64_t> a = multiplier_of(argument, x);
    // Zero is rejected because the Exp, Sin and Cos forms divide by a.
    if (!a || *a == 0) return std::nullopt;
    if (std::optional<TablePattern> pattern = pattern_of_any_multiple(f)) return TableMatch{*pattern, *a};
    // The other functions accept x alone, so ln(2·x) is not matched.
    if (*a != 1) return std::nullopt;
    if (std::optional<TablePattern> pattern = pattern_of_variable(f)) return TableMatch{*pattern};
    return std::nullopt;
}

// c of a positive Integer c that is a perfect square.
std::optional<std::int64_t> perfect_square(const Expression& e) {
    std::optional<std::int64_t> c = integer_value(e);
    // Returns c itself, not its root: 9 gives 9. Requiring c >= 1 keeps the later root, a
    // denominator, nonzero.
    if (!c || *c < 1 || !mpz_perfect_square_p(big(*c).get_mpz_t())) return std::nullopt;
    return c;
}

// (x^2 + c)^-1 and sqrt(c + -1·x^2)^-1, written as a product of that one
// factor, with the sum's terms in exactly this order.
std::optional<TableMatch> recognise_algebraic_form(const Expression& product, const Symbol& x) {
    if (product.operands().size() != 1) return std::nullopt;
    const Expression& factor = product.operands()[0];
    if (!factor.is_pow() || !factor.exponent().is_integer(-1)) return std::nullopt;
    const Expression& base = factor.base();
    // (x^2 + 4)^-1 gives ArctanForm 4. A non-square c such as 2 ends the search here.
    if (base.is_add() && base.operands().size() == 2 && is_square_of_variable(base.operands()[0], x)) {
        if (auto c = perfect_square(base.operands()[1])) return TableMatch{TablePattern::ArctanForm, *c};
        return std::nullopt;
    }
    // Needs c first and -1·x^2 second: sqrt(9 + -1·x^2)^-1 gives ArcsinForm 9.
    if (!is_call(base, FunctionId::Sqrt) || base.function_args().size() != 1) return std::nullopt;
    const Expression& radicand = base.function_args()[0];
    if (!radicand.is_add() || radicand.operands().size() != 2) return std::nullopt;
    const Expression& negated = radicand.operands()[1];
    if (!negated.is_mul() || negated.operands().size() != 2 || !negated.operands()[0].is_integer(-1) ||
        !is_square_of_variable(negated.operands()[1], x))
        return std::nullopt;
    if (auto c = perfect_square(radicand.operands()[0])) return TableMatch{TablePattern::ArcsinForm, *c};
    return std::nullopt;
}

// A = x for a = 1, else a·x.
Expression multiple_argument(std::int64_t a, const Symbol& x) {
    return a == 1 ? Expression::symbol(x) : multiple(big(a), x);
}

Expression inverse_square_root_scale(std::int64_t c) {
    mpz_class s;
    // mpz_sqrt floors the root, which is exact for the perfect squares given by perfect_square: 4
    // gives 1/2.
    mpz_sqrt(s.get_mpz_t(), big(c).get_mpz_t());
    return fraction(1, s);
}

struct Split {
    Expression coefficient;
    Expression variable_part;
};

// Constant factors off a product with exactly one factor in the variable.
Split split_constant_factors(const Expression& f, const Symbol& x) {
    if (f.is_mul()) {
        ExprList constants;
        const Expression* dependent = nullptr;
        std::size_t dependent_count = 0;
        for (const Expression& factor : f.operands()) {
            if (is_free_of_variable(factor, x)) {
                constants.push_back(factor);
            } else {
                dependent = &factor;
                ++dependent_count;
            }
        }
        // Splits only with exactly one dependent factor and at least one constant: 3·x^2 gives {3,
        // x^2}. With x·sin(x), the whole product stays as the variable part with coefficient 1.
        if (dependent_count == 1 && !constants.empty()) {
            Expression coefficient = constants.size() == 1 ? constants[0] : Expression::mul(std::move(constants));
            return {std::move(coefficient), *dependent};
        }
    }
    return {integer(1), f};
}

}  // namespace

std::optional<TableMatch> recognise_table_pattern(const Expression& v, const Symbol& x) {
    if (is_symbol(v, x)) return TableMatch{TablePattern::Power, 1};
    if (v.is_pow() && is_symbol(v.base(), x)) return recognise_power(v.exponent());
    if (v.is_function()) return recognise_call(v, x);
    if (v.is_mul()) return recognise_algebraic_form(v, x);
    return std::nullopt;
}

Expression table_antiderivative(TablePattern pattern, std::int64_t parameter, const Symbol& x) {
    const Expression v = Expression::symbol(x);
    switch (pattern) {
        case TablePattern::Power: {
            // n + 1 = 0 would be a zero denominator, so Power -1 goes to Reciprocal.
            if (parameter == -1) return table_antiderivative(TablePattern::Reciprocal, 0, x);
            // Big integers keep n + 1 from overflowing: n = 2 gives (1/3)·x^3.
            const mpz_class raised = big(parameter) + 1;
            return times(fraction(1, raised), power(v, integer(raised)));
        }
        case TablePattern::Reciprocal: return call("ln", call("abs", v));
        case TablePattern::SquareRoot: return times(fraction(2, 3), power(v, fraction(3, 2)));
        case TablePattern::Exp:
            // a = 3 gives (1/3)·exp(3·x). Sin has no a = 1 case and gives (-1/1)·cos(x) there.
            if (parameter == 1) return call("exp", v);
            return times(fraction(1, big(parameter)), call("exp", multiple_argument(parameter, x)));
        case TablePattern::Log: return plus(times(v, call("ln", v)), times(integer(-1), v));
        case TablePattern::Sin: return times(fraction(-1, big(parameter)), call("cos", multiple_argument(parameter, x)));
        case TablePattern::Cos:
            if (parameter == 1) return call("sin", v);
            return times(fraction(1, big(parameter)), call("sin", multiple_argument(parameter, x)));
        case TablePattern::Tan: return times(integer(-1), call("ln", call("abs", call("cos", v))));
        case TablePattern::Cot: return call("ln", call("abs", call("sin", v)));
        case TablePattern::Sec: return call("ln", call("abs", plus(call("sec", v), call("tan", v))));
        case TablePattern::Csc:
            return times(integer(-1), call("ln", call("abs", plus(call("csc", v), call("cot", v)))));
        case TablePattern::Sinh: return call("cosh", v);
        case TablePattern::Cosh: return call("sinh", v);
        case TablePattern::Tanh: return call("ln", call("cosh", v));
        case TablePattern::ArctanForm: {
            // c = 4 gives (1/2)·atan(x·(1/2)).
            const Expression scale = inverse_square_root_scale(parameter);
            return times(scale, call("atan", times(v, scale)));
        }
        // ArcsinForm falls to the return below, as would any value the switch does not list: c = 9
        // gives asin(x·(1/3)).
        case TablePattern::ArcsinForm: break;
    }
    return call("asin", times(v, inverse_square_root_scale(parameter)));
}

std::optional<Expression> table_integral(const Expression& f, const Symbol& x) {
    Split split = split_constant_factors(f, x);
    std::optional<TableMatch> match = recognise_table_pattern(split.variable_part, x);
    if (!match) return std::nullopt;
    Expression antiderivative = table_antiderivative(match->pattern, match->parameter, x);
    // Only an exact 1 is left out: 1.00000000005 is a coefficient.
    if (split.coefficient.is_number() && split.coefficient.as_number().is_exactly(1)) return antiderivative;
    return times(std::move(split.coefficient), std::move(antiderivative));
}

}  // namespace zentrope
