#include "calculus/limits/limit_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "algebra/expand.hpp"
#include "calculus/limits/limit.hpp"
#include "calculus/singular_values.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/parts_mapped.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/eval_numeric.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

constexpr std::string_view kLimitName = "limit";

}  // namespace

Expression unevaluated_limit(const Expression& e, const Symbol& v, const Expression& point) {
    return Expression::function(std::string(kLimitName), {e, Expression::symbol(v), point});
}

bool is_unevaluated_limit(const Expression& e) { return e.is_function(kLimitName); }

namespace limits {
namespace {

// How many roundings of the size of the terms a value may be off by and
// still count as zero at an inexact point: the point itself is off by an ulp
// or a few (sqrt(3) rounded, then maybe scaled), every operation adds half
// an ulp, and a term of degree d turns a relative error of the point into d
// times as much.
constexpr double kRoundingSlack = 256 * std::numeric_limits<double>::epsilon();

// What a reading holds where it has no double.
constexpr double kNotRead = std::numeric_limits<double>::quiet_NaN();

std::optional<double> number_in(const std::variant<double, MathError>& value) {
    const double* number = std::get_if<double>(&value);
    if (!number) return std::nullopt;
    return *number;
}

std::optional<double> number_at(const Expression& e) { return number_in(evaluate_to_f64(e)); }

// e with the point put in for v, as a double.
std::optional<double> value_at(const Expression& e, const Symbol& v, const Expression& point) {
    return number_at(substitute(e, SubstitutionMap{{std::string(v.text()), point}}));
}

bool is_float_node(const Expression& e) { return e.is_number() && e.as_number().is_float(); }

bool is_exact_number(const Expression& e) { return e.is_number() && !e.as_number().is_float(); }

// The size of e at the point as its terms have it before they cancel: the
// sum of the magnitudes of the terms of a sum, the product of those of the
// factors of a product; a call counts as large as its value or its
// arguments, whichever is larger (sin(x) at pi is off as much as x is).
// Nothing where a part cannot be read as a number.  Each part is measured
// once for the life of the object, and the point is put into each part
// once: a limit asks for the size of every level of a nested expression,
// and measured afresh each level would cost the square of the levels below
// it.
class TermMagnitude {
public:
    // Of a constant.
    TermMagnitude() = default;
    // Of an expression whose symbols take the given values (parameters at
    // sample values).
    explicit TermMagnitude(SubstitutionMap values) : values_(std::move(values)) {}
    // Of an expression with v at the point a.
    TermMagnitude(const Symbol& v, const Expression& a) { at_point_.emplace(v, a, SubstitutionOptions{}); }

    std::optional<double> of(const Expression& e) {
        if (is_leaf(e)) return measured(e);
        if (const std::optional<double>* known = sizes_.find(e)) return *known;
        return sizes_.remember(e, measured(e));
    }

private:
    static bool is_leaf(const Expression& e) {
        return e.kind() == ExprKind::Number || e.kind() == ExprKind::Symbol || e.kind() == ExprKind::Constant;
    }

    std::optional<double> measured(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant: return magnitude(number(e));
            case ExprKind::Symbol: return magnitude(symbol_value(e));
            case ExprKind::Add: return combined(e.operands(), 0.0, [](double a, double b) { return a + b; });
            case ExprKind::Mul: return combined(e.operands(), 1.0, [](double a, double b) { return a * b; });
            case ExprKind::Pow: {
                const Expression& k = e.exponent();
                if (k.is_number() && !k.as_number().is_negative()) {
                    std::optional<double> base = of(e.base());
                    std::optional<double> exponent = to_f64(k);
                    if (!base || !exponent) return std::nullopt;
                    return std::pow(*base, *exponent);
                }
                return magnitude(at_point(e));
            }
            case ExprKind::Function: {
                std::optional<double> size = magnitude(at_point(e));
                if (!size) return std::nullopt;
                for (const Expression& arg : e.function_args()) {
                    std::optional<double> a = of(arg);
                    if (!a) return std::nullopt;
                    size = std::max(*size, *a);
                }
                return size;
            }
            default: return std::nullopt;
        }
    }

    std::optional<double> symbol_value(const Expression& symbol) {
        if (at_point_) return number((*at_point_)(symbol));
        auto value = values_.find(symbol.as_symbol().text());
        if (value == values_.end()) return std::nullopt;
        return number(value->second);
    }

    std::optional<double> at_point(const Expression& e) {
        if (at_point_) return number((*at_point_)(e));
        return number(values_.empty() ? e : substitute(e, values_));
    }

    std::optional<double> number(const Expression& e) { return number_in(numbers_(e)); }

    static std::optional<double> magnitude(std::optional<double> value) {
        if (!value || std::isnan(*value)) return std::nullopt;
        return std::fabs(*value);
    }

    template <typename Combine>
    std::optional<double> combined(const ExprList& parts, double start, Combine combine) {
        double total = start;
        for (const Expression& part : parts) {
            std::optional<double> size = of(part);
            if (!size) return std::nullopt;
            total = combine(total, *size);
        }
        return total;
    }

    SubstitutionMap values_;
    std::optional<SymbolSubstitution> at_point_;
    F64Evaluation numbers_;
    NodeMemo<std::optional<double>> sizes_;
};

std::optional<Expression> value_or_nothing(Expression e, ValueTest& values) {
    if (!values.is_value(e)) return std::nullopt;
    return e;
}

Expression half_pi(int sign) {
    return simplify_multiplication({*Expression::rational(sign, 2), Expression::constant(MathConstant::Pi)});
}

// lim f(u) when u tends to ∞ (sign +1) or −∞ (sign −1).
std::optional<Expression> call_limit_at_infinity(FunctionId f, int sign) {
    switch (f) {
        case FunctionId::Exp: return sign > 0 ? signed_infinity(1) : Expression::integer(0);
        case FunctionId::Ln:
        case FunctionId::Log:
        case FunctionId::Log10:
        case FunctionId::Sqrt:
        case FunctionId::Acosh:
        case FunctionId::Gamma:
            if (sign > 0) return signed_infinity(1);
            return std::nullopt;
        case FunctionId::Abs:
        case FunctionId::Cosh: return signed_infinity(1);
        case FunctionId::Sinh:
        case FunctionId::Asinh: return signed_infinity(sign);
        case FunctionId::Atan:
        case FunctionId::Arctan: return half_pi(sign);
        case FunctionId::Arcsec: return half_pi(1);
        case FunctionId::Arccot:
        case FunctionId::Arccsc:
        case FunctionId::Sech:
        case FunctionId::Csch: return Expression::integer(0);
        case FunctionId::Tanh:
        case FunctionId::Coth:
        case FunctionId::Erf: return Expression::integer(sign);
        case FunctionId::Erfc: return Expression::integer(sign > 0 ? 0 : 2);
        default: return std::nullopt;
    }
}

// How far from 0 a value at sample values of its parameters may be and
// still count as 0: the rounding of its terms, with room to spare, since a
// value that is not 0 at generic sample values is rarely this close.
constexpr double kSampleSlack = 1e-9;

// Sample values of the parameters, of both signs and of no special
// relation to each other or to π.
constexpr std::array<double, 5> kSampleValues = {0.6180339887498949, -1.3247179572447460, 2.5029078750958928,
                                                 -0.5671432904097838, 1.7320508075688772};

// e with every cos(u)^k, k ≥ 2 an integer, written with (1 − sin(u)^2)
// for each cos(u)^2, through sums, products and powers.
Expression with_cosine_squares_as_sines(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: return with_parts_mapped(e, with_cosine_squares_as_sines);
        case ExprKind::Pow: {
            const Expression& k = e.exponent();
            const Expression& b = e.base();
            if (is_call(b, FunctionId::Cos) && b.function_args().size() == 1 && k.is_number() &&
                k.as_number().is_integer() && k.as_number().as_integer() >= 2) {
                const std::int64_t n = k.as_number().as_integer();
                Expression sine = Expression::function("sin", {b.function_args().front()});
                Expression one_minus_sine_squared = Expression::add(
                    {Expression::integer(1),
                     Expression::mul({Expression::integer(-1), Expression::pow(sine, Expression::integer(2))})});
                Expression even = Expression::pow(one_minus_sine_squared, Expression::integer(n / 2));
                return n % 2 == 0 ? even : Expression::mul({even, b});
            }
            return Expression::pow(with_cosine_squares_as_sines(b), with_cosine_squares_as_sines(k));
        }
        default: return e;
    }
}

bool is_cosine_power(const Expression& e) { return e.is_pow() && is_call(e.base(), FunctionId::Cos); }

// e multiplied out and simplified, cos(u)^2 read as 1 − sin(u)^2.
Expression expanded_by_identities(const Expression& e) {
    Expression rewritten = any_reachable_node(e, is_cosine_power, CallArguments::Skipped)
                               ? with_cosine_squares_as_sines(e)
                               : e;
    return expand(rewritten).simplify();
}

// Whether e, its symbols at the given values, is 0 by its value, measured
// against the size of its terms there; nothing where it cannot be
// evaluated in the real domain.
std::optional<bool> numerically_zero(const Expression& e, const SubstitutionMap& values) {
    std::optional<double> r = number_at(substitute(e, values));
    if (!r || !std::isfinite(*r)) return std::nullopt;
    if (*r == 0.0) return true;
    std::optional<double> size = TermMagnitude(values).of(e);
    if (!size) return std::nullopt;
    return std::fabs(*r) <= kSampleSlack * *size;
}

// A complex constant (2·i, 1 + i·π) vanishes where both its parts do.
Vanishing vanishing_of_parts(const Expression& constant) {
    std::optional<ComplexParts> parts = complex_parts_of_value(constant);
    if (!parts || (parts->imaginary.is_number() && parts->imaginary.as_number().is_exactly(0))) return Vanishing::No;
    Vanishing re = vanishing_value(parts->real);
    Vanishing im = vanishing_value(parts->imaginary);
    if (re == Vanishing::No || im == Vanishing::No) return Vanishing::No;
    if (re == Vanishing::Yes && im == Vanishing::Yes) return Vanishing::Yes;
    return Vanishing::Maybe;
}

// Whether the constant, at the k-th choice of sample values, is 0: both
// its parts where it is complex.
std::optional<bool> zero_at_sample(const Expression& value, const std::vector<std::string>& names, std::size_t k) {
    SubstitutionMap sample;
    for (std::size_t i = 0; i < names.size(); ++i)
        sample.emplace(names[i], Expression::float_value(kSampleValues[(i + k) % kSampleValues.size()]));
    if (std::optional<bool> zero = numerically_zero(value, sample)) return zero;
    std::optional<ComplexParts> parts = complex_parts_of_value(value);
    if (!parts) return std::nullopt;
    std::optional<bool> re = numerically_zero(parts->real, sample);
    std::optional<bool> im = numerically_zero(parts->imaginary, sample);
    if ((re && !*re) || (im && !*im)) return false;
    if (re && im) return true;
    return std::nullopt;
}

Vanishing vanishing_with_parameters(const Expression& value, const SymbolSet& symbols) {
    Expression expanded = expanded_by_identities(value);
    if (expanded.is_number()) return expanded.as_number().is_exactly(0) ? Vanishing::Yes : Vanishing::No;
    std::vector<std::string> names;
    for (const Symbol& s : symbols) names.emplace_back(s.text());
    std::sort(names.begin(), names.end());
    unsigned zeros = 0;
    for (std::size_t k = 0; k < kSampleValues.size(); ++k) {
        std::optional<bool> zero = zero_at_sample(expanded, names, k);
        if (!zero) continue;
        if (!*zero) return Vanishing::No;
        ++zeros;
    }
    if (zeros >= 2) return Vanishing::Yes;
    return zeros == 1 ? Vanishing::Maybe : Vanishing::No;
}

// Whether a value vanishes, `term_size` giving the size of the terms it
// was computed from (as a function of the simplified value).
template <typename TermSize>
Vanishing vanishing(const Expression& value, TermSize term_size) {
    Expression simplified = value.simplify();
    if (is_exact_number(simplified)) return simplified.as_number().is_exactly(0) ? Vanishing::Yes : Vanishing::No;
    SymbolSet symbols;
    collect_symbols(simplified, symbols);
    if (!symbols.empty()) return vanishing_with_parameters(simplified, symbols);
    if (!any_reachable_node(simplified, is_float_node)) {
        // An exact constant: 0 when it is, once multiplied out.
        Expression expanded = expanded_by_identities(simplified);
        if (expanded.is_number()) return expanded.as_number().is_exactly(0) ? Vanishing::Yes : Vanishing::No;
    }
    std::optional<double> r = number_at(simplified);
    if (!r) return vanishing_of_parts(simplified);
    if (!std::isfinite(*r)) return Vanishing::No;
    if (*r == 0.0) return Vanishing::Yes;
    std::optional<double> size = term_size(simplified);
    return size && std::fabs(*r) <= kRoundingSlack * *size ? Vanishing::Yes : Vanishing::No;
}

// Singular parts the simplifier does not show: 0 (also hidden, as in
// 1 − sin(a)^2 − cos(a)^2) to a power not known to be positive, and the
// logarithm of such a 0.
bool is_hidden_singular_node(const Expression& e) {
    if (e.is_pow()) {
        std::optional<int> s = sign_of(e.exponent());
        if (s && *s > 0) return false;
        return vanishing_value(e.base()) != Vanishing::No;
    }
    if (e.is_function() && !e.function_args().empty() &&
        has(e.function_id(), FunctionProperty::Logarithm))
        return vanishing_value(e.function_args().front()) != Vanishing::No;
    return false;
}

bool is_zero_to_positive_power(const Expression& e) {
    if (!e.is_pow() || !e.base().is_number() || !e.base().as_number().is_exactly(0)) return false;
    std::optional<int> s = sign_of(e.exponent());
    return s && *s > 0;
}

// e with 0^p, p > 0, as 0.
Expression without_zero_powers(const Expression& e) {
    check_stack_depth();
    if (!any_reachable_node(e, is_zero_to_positive_power)) return e;
    if (is_zero_to_positive_power(e)) return Expression::integer(0);
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Pow:
        case ExprKind::Function: return with_parts_mapped(e, without_zero_powers).simplify();
        default: return e;
    }
}

}  // namespace

Expression signed_infinity(int sign) {
    return Expression::constant(sign > 0 ? MathConstant::Infinity : MathConstant::NegativeInfinity);
}

bool is_infinite(const Expression& e) { return is_signed_infinity(e); }

int sign_of_infinity(const Expression& e) { return e.is_constant(MathConstant::Infinity) ? 1 : -1; }

namespace {

// sign_reading, the double of a number read only where `read_numbers` asks
// (sign_of, asked of many numbers, needs none).
SignReading read_sign(const Expression& value, bool read_numbers) {
    if (is_infinite(value)) return {sign_of_infinity(value)};
    Expression simplified = value.simplify();
    if (simplified.is_number()) {
        // A number's sign is its own, however small: 1e-12 is positive.
        const Number& n = simplified.as_number();
        if (n.is_float() && std::isnan(n.as_float())) return {};
        const double number = read_numbers ? to_f64(simplified).value_or(kNotRead) : kNotRead;
        const int sign = n.is_exactly(0) ? 0 : n.is_negative() ? -1 : 1;
        return {sign, number, std::fabs(number)};
    }
    std::optional<double> number = number_at(simplified);
    if (!number || std::isnan(*number)) return {};
    // Rounding could hide the sign of a value no larger than the rounding of
    // its terms (π − 3.141592653589793).
    std::optional<double> size = TermMagnitude().of(simplified);
    if (!size) return {std::nullopt, *number};
    if (std::fabs(*number) <= kRoundingSlack * *size) return {std::nullopt, *number, *size};
    return {*number > 0 ? 1 : -1, *number, *size};
}

}  // namespace

SignReading sign_reading(const Expression& value) { return read_sign(value, true); }

std::optional<int> sign_of(const Expression& value) { return read_sign(value, false).sign; }

namespace {

bool is_finite_real_number(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    return !n.is_float() || std::isfinite(n.as_float());
}

// How far inside the doubles, and how far above the rounding of its terms, a
// value read off its parts' doubles must lie for its sign to be one that
// sign_of, evaluating it whole, is sure of too: the evaluator's doubles
// differ from these in the last bits, never by these margins, and nothing
// of it comes near the ends of the range.
constexpr double kLargestSure = 1e300;
constexpr double kSmallestSure = 1e-300;
constexpr double kSureMargin = 16;

bool sure_from_parts(double number, double size) {
    const double magnitude = std::fabs(number);
    return magnitude >= kSmallestSure && size <= kLargestSure && magnitude > kSureMargin * kRoundingSlack * size;
}

// The reading of a sum, product or power from the readings `part_of` gives
// of its parts, as sign_of and TermMagnitude would read it whole (the value
// and the size of its terms in doubles): its sign where the parts' signs
// decide it (terms of one sign or 0, factors none of which is 0, a positive
// base to a finite real power, a negative one to an integer power) and it
// is sure there (sure_from_parts).  No sign for anything else.
template <typename PartOf>
SignReading reading_from_parts(const Expression& value, PartOf&& part_of) {
    switch (value.kind()) {
        case ExprKind::Add: {
            SignReading sum{0, 0.0, 0.0};
            for (const Expression& term : value.operands()) {
                SignReading t = part_of(term);
                if (!t.sign || (*t.sign != 0 && *sum.sign != 0 && *t.sign != *sum.sign)) return {};
                if (*t.sign != 0) sum.sign = t.sign;
                sum.number += t.number;
                sum.size += t.size;
            }
            if (!sure_from_parts(sum.number, sum.size)) return {};
            return sum;
        }
        case ExprKind::Mul: {
            SignReading product{1, 1.0, 1.0};
            for (const Expression& factor : value.operands()) {
                SignReading f = part_of(factor);
                if (!f.sign || *f.sign == 0) return {};
                product.sign = *product.sign * *f.sign;
                product.number *= f.number;
                product.size *= f.size;
            }
            if (!sure_from_parts(product.number, product.size)) return {};
            return product;
        }
        case ExprKind::Pow: {
            const Expression& k = value.exponent();
            if (!is_finite_real_number(k)) return {};
            SignReading base = part_of(value.base());
            if (!base.sign || *base.sign == 0) return {};
            const bool integer = k.as_number().is_integer();
            if (*base.sign < 0 && !integer) return {};
            const double exponent = to_f64(k).value_or(kNotRead);
            const double number = std::pow(base.number, exponent);
            const double size = exponent >= 0 ? std::pow(base.size, exponent) : std::fabs(number);
            if (!sure_from_parts(number, size)) return {};
            const bool odd_power_of_negative = *base.sign < 0 && k.as_number().as_integer() % 2 != 0;
            return {odd_power_of_negative ? -1 : 1, number, size};
        }
        default: return {};
    }
}

bool has_parts(const Expression& e) { return e.is_add() || e.is_mul() || e.is_pow() || e.is_function(); }

}  // namespace

std::optional<int> ValueSigns::of(const Expression& value) { return reading(value).sign; }

SignReading ValueSigns::reading(const Expression& value) {
    if (const SignReading* known = readings_.find(value)) return *known;
    SignReading r = by_parts(value);
    if (!r.sign) r = sign_reading(value);
    return readings_.remember(value, r);
}

SignReading ValueSigns::by_parts(const Expression& value) {
    check_stack_depth();
    if (const SignReading* known = by_parts_.find(value)) return *known;
    SignReading r = reading_from_parts(value, [this](const Expression& part) { return of_part(part); });
    return by_parts_.remember(value, r);
}

// A part's reading as far as it is known without evaluating the part: a
// leaf (a number, a constant) costs nothing to evaluate, a part asked about
// before has its answer, and any other part has what its own parts tell.
// Infinities are left to sign_of, which reads ∞ arithmetic as a whole.
SignReading ValueSigns::of_part(const Expression& part) {
    if (is_infinite(part)) return {};
    if (!has_parts(part)) return sign_reading(part);
    if (const SignReading* known = readings_.find(part)) return *known;
    return by_parts(part);
}

PositiveTest positive_by_sign() {
    return [](const Expression& value) {
        std::optional<int> s = sign_of(value);
        return s && *s > 0;
    };
}

std::optional<ComplexParts> complex_parts_of_value(const Expression& e) { return complex_parts(e, positive_by_sign()); }

bool zero_meets_singular_value(const ExprList& factors) {
    return std::any_of(factors.begin(), factors.end(), [](const Expression& f) { return f.is_exact_zero(); }) &&
           std::any_of(factors.begin(), factors.end(), [](const Expression& f) { return holds_no_value(f); });
}

bool is_decided(const Expression& answer, const Symbol& v) { return !contains_symbol(answer, v); }

Expression distribute_integer_powers(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: return with_parts_mapped(e, distribute_integer_powers);
        case ExprKind::Pow: {
            Expression base = distribute_integer_powers(e.base());
            const Expression& k = e.exponent();
            if (!base.is_mul() || !k.is_number() || !k.as_number().is_integer()) return Expression::pow(base, k);
            ExprList factors;
            for (const Expression& factor : base.operands()) factors.push_back(Expression::pow(factor, k));
            return Expression::mul(std::move(factors));
        }
        default: return e;
    }
}

Expression settled_value(const Expression& answer) {
    Expression settled = without_zero_powers(answer);
    if (!any_reachable_node(settled, is_float_node)) return settled;
    EvalResult value = evaluate(settled);
    const Expression* evaluated = std::get_if<Expression>(&value);
    return evaluated ? *evaluated : settled;
}

int infinity_point_sign(const Expression& a) {
    if (a.is_constant(MathConstant::Infinity)) return 1;
    if (a.is_constant(MathConstant::NegativeInfinity)) return -1;
    if (a.is_number() && a.as_number().is_float() && std::isinf(a.as_number().as_float()))
        return a.as_number().as_float() > 0 ? 1 : -1;
    if (!a.is_mul() || a.operands().size() != 2) return 0;
    const Expression& c = a.operands()[0];
    if (!c.is_number() || !is_infinite(a.operands()[1]) || c.as_number().is_exactly(0)) return 0;
    if (c.as_number().is_float() && std::isnan(c.as_number().as_float())) return 0;
    return (c.as_number().is_negative() ? -1 : 1) * sign_of_infinity(a.operands()[1]);
}

class PointVanishing::Sizes : public TermMagnitude {
public:
    using TermMagnitude::TermMagnitude;
};

PointVanishing::PointVanishing(const Symbol& v, const Expression& a) : v_(v), a_(a) {}

PointVanishing::~PointVanishing() = default;

Vanishing PointVanishing::operator()(const Expression& e, const Expression& value) {
    return vanishing(value, [&](const Expression& simplified) {
        if (!sizes_) sizes_ = std::make_unique<Sizes>(v_, a_);
        std::optional<double> size = sizes_->of(e);
        return size ? size : TermMagnitude().of(simplified);
    });
}

Vanishing vanishing_value(const Expression& value) {
    return vanishing(value, [](const Expression& simplified) { return TermMagnitude().of(simplified); });
}

bool holds_no_value(const Expression& e) {
    return holds_singular_value(e) || any_reachable_node(e, is_hidden_singular_node);
}

bool is_value(const Expression& e) { return is_signed_infinity(e) || (!holds_infinity(e) && !holds_no_value(e)); }

bool ValueTest::is_value(const Expression& e) {
    return is_signed_infinity(e) || (!infinity_.any(e) && !no_value_.any(e));
}

bool ValueTest::InfiniteNode::operator()(const Expression& e) const { return is_infinite_node(e); }

bool ValueTest::NoValueNode::operator()(const Expression& e) const {
    return is_singular_node(e) || is_hidden_singular_node(e);
}

std::optional<Expression> zero_to_negative_power(SideSign base, const Expression& lp) {
    const bool integer = lp.is_number() && lp.as_number().is_integer();
    const bool even = integer && lp.as_number().as_integer() % 2 == 0;
    switch (base) {
        case SideSign::Positive: return signed_infinity(1);
        case SideSign::Negative:
            if (!integer) return std::nullopt;
            return signed_infinity(even ? 1 : -1);
        case SideSign::Changes:
            if (!even) return std::nullopt;
            return signed_infinity(1);
        case SideSign::Unknown: return std::nullopt;
    }
    return std::nullopt;
}

bool is_bounded(const Expression& e, const BoundedParts& parts) {
    check_stack_depth();
    if (!parts.depends(e)) return !is_infinite(e) && parts.is_value(e);
    auto bounded = [&](const Expression& part) { return is_bounded(part, parts); };
    switch (e.kind()) {
        case ExprKind::Function:
            if (e.function_args().size() != 1) break;
            if (is_call(e, FunctionId::Sign)) return true;
            if ((is_call(e, FunctionId::Sin) || is_call(e, FunctionId::Cos)) &&
                parts.is_real(e.function_args().front()))
                return true;
            break;
        case ExprKind::Add:
        case ExprKind::Mul: return std::all_of(e.operands().begin(), e.operands().end(), bounded);
        case ExprKind::Pow: {
            const Expression& k = e.exponent();
            if (k.is_number() && k.as_number().is_integer() && k.as_number().as_integer() > 0 && bounded(e.base()))
                return true;
            break;
        }
        default: break;
    }
    return parts.has_finite_limit(e);
}

std::optional<Expression> bounded_times_vanishing(
    const Expression& product, const std::function<bool(const Expression&)>& depends,
    const std::function<bool(const Expression&)>& is_value, const std::function<bool(const Expression&)>& is_real,
    const std::function<std::optional<Expression>(const Expression&)>& limit_of,
    const std::function<bool(const Expression&)>& vanishes) {
    const BoundedParts parts{depends, is_value, is_real, [&](const Expression& part) {
                                 std::optional<Expression> l = limit_of(part);
                                 return l && !is_infinite(*l);
                             }};
    ExprList bounded;
    ExprList rest;
    for (const Expression& factor : product.operands()) {
        const bool without_limit = !limit_of(factor);
        (without_limit && is_bounded(factor, parts) ? bounded : rest).push_back(factor);
    }
    if (bounded.empty() || rest.empty()) return std::nullopt;
    std::optional<Expression> l = limit_of(notation::product_of(std::move(rest)));
    if (!l || is_infinite(*l) || !vanishes(*l)) return std::nullopt;
    return Expression::integer(0);
}

bool positive_next_to_point(const Expression& u, const Symbol& v, const Expression& a) {
    std::optional<double> at = number_at(a);
    if (!at || !std::isfinite(*at)) return false;
    const double scale = std::max(1.0, std::fabs(*at));
    for (double h : {1e-4, 1e-7})
        for (double side : {h, -h}) {
            std::optional<double> value = value_at(u, v, Expression::float_value(*at + side * scale));
            if (value && *value > 0.0) return true;
        }
    return false;
}

std::array<ProductQuotient, 2> zero_times_infinity(const ExprList& factors, std::size_t zero, std::size_t infinite) {
    auto inverting = [&](std::size_t inverted) {
        ExprList rest;
        for (std::size_t i = 0; i < factors.size(); ++i)
            if (i != inverted) rest.push_back(factors[i]);
        Expression numerator = rest.size() == 1 ? rest.front() : Expression::mul(std::move(rest));
        return ProductQuotient{numerator, Expression::pow(factors[inverted], Expression::integer(-1))};
    };
    return {inverting(zero), inverting(infinite)};
}

std::optional<Expression> limit_of_product(const ExprList& factors, const ExprList& limits,
                                           const ZeroTimesInfinity& core_limit) {
    ExprList core;
    std::optional<std::size_t> zero;
    std::optional<std::size_t> infinite;
    ExprList finite;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const Expression& l = limits[i];
        if (is_infinite(l)) {
            if (!infinite) infinite = core.size();
            core.push_back(factors[i]);
            continue;
        }
        switch (vanishing_value(l)) {
            case Vanishing::Yes:
                if (!zero) zero = core.size();
                core.push_back(factors[i]);
                break;
            case Vanishing::No: finite.push_back(l); break;
            case Vanishing::Maybe: return std::nullopt;
        }
    }
    std::optional<Expression> core_value;
    if (zero && infinite) {
        core_value = core_limit(core, *zero, *infinite);
        if (!core_value) return std::nullopt;
    } else if (zero) {
        core_value = Expression::integer(0);
    } else if (infinite) {
        int sign = 1;
        for (const Expression& l : limits)
            if (is_infinite(l)) sign *= sign_of_infinity(l);
        core_value = signed_infinity(sign);
    }
    if (!core_value) return simplify_multiplication(finite).simplify();
    if (!is_infinite(*core_value)) {
        finite.push_back(*core_value);
        return simplify_multiplication(finite).simplify();
    }
    int sign = sign_of_infinity(*core_value);
    for (const Expression& l : finite) {
        std::optional<int> s = sign_of(l);
        if (!s || *s == 0) return std::nullopt;
        sign *= *s;
    }
    return signed_infinity(sign);
}

std::optional<Expression> limit_of_sum(const ExprList& limits, ValueTest& values) {
    ExprList finite;
    int infinite_sign = 0;
    for (const Expression& l : limits) {
        if (!is_infinite(l)) {
            finite.push_back(l);
            continue;
        }
        if (infinite_sign != 0 && infinite_sign != sign_of_infinity(l)) return std::nullopt;  // ∞ − ∞
        infinite_sign = sign_of_infinity(l);
    }
    if (infinite_sign != 0) return signed_infinity(infinite_sign);
    return value_or_nothing(simplify_addition(finite).simplify(), values);
}

std::optional<Expression> limit_of_power(const Expression& lb, const Expression& lp, ValueTest& values) {
    if (is_infinite(lp)) {
        if (is_infinite(lb)) {
            if (sign_of_infinity(lb) < 0) return std::nullopt;
            return sign_of_infinity(lp) > 0 ? signed_infinity(1) : Expression::integer(0);
        }
        std::optional<int> above_one = sign_of(simplify_addition({lb, Expression::integer(-1)}));
        std::optional<int> positive = sign_of(lb);
        // 1^∞ needs more than the limits; a base at most 0 has no real powers.
        if (!above_one || *above_one == 0 || !positive || *positive <= 0) return std::nullopt;
        // c^∞ is ∞ for c > 1 and 0 for 0 < c < 1; c^-∞ the other way round.
        return *above_one * sign_of_infinity(lp) > 0 ? signed_infinity(1) : Expression::integer(0);
    }
    if (is_infinite(lb)) {
        std::optional<int> s = sign_of(lp);
        if (!s || *s == 0) return std::nullopt;
        if (*s < 0) return Expression::integer(0);
        if (sign_of_infinity(lb) > 0) return signed_infinity(1);
        // (−∞)^k: a sign only for an integer k.
        if (!lp.is_number() || !lp.as_number().is_integer()) return std::nullopt;
        return signed_infinity(lp.as_number().as_integer() % 2 == 0 ? 1 : -1);
    }
    switch (vanishing_value(lb)) {
        case Vanishing::Yes: {
            // 0^p is 0 for p > 0; a negative p needs the side the base comes from.
            std::optional<int> s = sign_of(lp);
            if (s && *s > 0) return Expression::integer(0);
            return std::nullopt;
        }
        case Vanishing::Maybe: return std::nullopt;
        case Vanishing::No: break;
    }
    return value_or_nothing(Expression::pow(lb, lp).simplify(), values);
}

std::optional<Expression> limit_of_call(const Expression& call, const Expression& l, ValueTest& values) {
    const FunctionId f = call.function_id();
    if (is_infinite(l)) return call_limit_at_infinity(f, sign_of_infinity(l));
    if (may_be_jump_point(f, l)) return std::nullopt;
    return value_or_nothing(Expression::function(call.function_name(), {l}).simplify(), values);
}

bool may_be_jump_point(FunctionId f, const Expression& l) {
    if (f == FunctionId::Sign) return vanishing_value(l) != Vanishing::No;
    if (f != FunctionId::Floor && f != FunctionId::Ceil && f != FunctionId::Round) return false;
    // floor and ceil jump at the integers, round halfway between them.
    std::optional<double> r = number_at(l);
    if (!r || !std::isfinite(*r)) return true;
    const double shifted = f == FunctionId::Round ? *r - 0.5 : *r;
    return std::fabs(shifted - std::nearbyint(shifted)) <= 1e-9 * std::max(1.0, std::fabs(*r));
}

}  // namespace limits
}  // namespace zentrope
