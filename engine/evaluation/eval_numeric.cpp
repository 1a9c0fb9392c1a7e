#include "evaluation/eval_numeric.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/wide_forms.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/calls_at_exact_numbers.hpp"
#include "evaluation/double_range_edges.hpp"
#include "evaluation/exact_logarithms.hpp"
#include "evaluation/power_values.hpp"
#include "evaluation/rounded_sums.hpp"
#include "functions/elementary/periodic_reduction.hpp"
#include "functions/evaluate_function.hpp"
#include "functions/real_kernels.hpp"
#include "functions/registry/function_id.hpp"
#include "matrices/unified/matrix.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/quotient_rule.hpp"

namespace zentrope {
namespace {

// Evaluates `items` in order; the first error ends it, otherwise `build`
// makes the result from the evaluated items.
template <typename Evaluate, typename Build>
EvalResult with_evaluated(Evaluate& evaluate_item, const ExprList& items, Build&& build) {
    ExprList out;
    out.reserve(items.size());
    for (const Expression& item : items) {
        EvalResult r = evaluate_item(item);
        if (failed(r)) return r;
        out.push_back(take_value(r));
    }
    return build(out);
}

bool is_leaf(const Expression& e) {
    return e.kind() == ExprKind::Number || e.kind() == ExprKind::Symbol || e.kind() == ExprKind::Constant;
}

// The value of each shared node, evaluated once and reused where the node
// comes again, so that evaluating a graph of shared subtrees costs time
// linear in the graph.  Only values are kept: the first error ends the
// evaluation, and a node that came before it had a value.
template <typename Memo, typename Evaluate>
EvalResult evaluated_once(Memo& values, const Expression& e, Evaluate&& evaluate) {
    if (is_leaf(e)) return evaluate(e);
    if (const Expression* known = values.find(e)) return *known;
    EvalResult r = evaluate(e);
    if (const Expression* value = std::get_if<Expression>(&r)) values.remember(e, *value);
    return r;
}

// Zero with no tolerance: a tiny float such as 6.626e-34 is a value, and
// 1/6.626e-34 and ln(1e-11) have values.  A non-number counts when it
// simplifies to such a zero.
bool simplifies_to_exact_zero(const Expression& e) {
    return e.is_number() ? e.is_exact_zero() : e.simplify().is_exact_zero();
}

// to_f64 of a number: each exact part rounded on its own.
double rounded_parts(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return nearest_double(n.as_big_integer());
        case Number::Kind::Rational:
            return nearest_double(n.as_rational().numer) / nearest_double(n.as_rational().denom);
    }
    return 0.0;
}

// ---- Numeric evaluation ----

std::optional<double> constant_value(MathConstant c) {
    switch (c) {
        case MathConstant::Pi: return 3.141592653589793;
        case MathConstant::E: return 2.718281828459045;
        case MathConstant::GoldenRatio: return 1.618033988749895;
        case MathConstant::EulerGamma: return 0.5772156649015329;
        case MathConstant::TribonacciConstant: return 1.839286755214161;
        default: return std::nullopt;  // I, the infinities and Undefined stay as they are
    }
}

// How deep numeric evaluation may go into the values of calls (a closed
// form evaluated again, a call retried at float arguments): each turn is a
// new evaluation, so the bound keeps a value that names itself from looping.
constexpr unsigned kMaxValueNesting = 8;

Expression numeric_call_value(const Expression& call, const ExprList& args, unsigned nesting);

// `Memo` keeps the value of each node: a SharedNodeMemo for one evaluation,
// or a table of every node for many (F64Evaluation).
template <typename Memo = SharedNodeMemo<Expression>>
class NumericEvaluation {
public:
    explicit NumericEvaluation(unsigned nesting = 0) : nesting_(nesting) {}

    EvalResult operator()(const Expression& e) {
        return evaluated_once(values_, e, [this](const Expression& node) { return evaluate_node(node); });
    }

private:
    EvalResult evaluate_node(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Symbol:
            case ExprKind::Calculus:
            case ExprKind::MethodCall:
                return e;
            case ExprKind::Constant: {
                auto value = constant_value(e.as_constant());
                return value ? Expression::float_value(*value) : e;
            }
            case ExprKind::Add:
                return then(e.operands(), [this](ExprList& t) {
                    if (std::optional<Expression> value = rounded_once(t)) return std::move(*value);
                    return through_the_range(simplify_addition(t), forms_);
                });
            case ExprKind::Mul:
                return with_factors_evaluated(
                    *this, [this](ExprList& p) { return power(p); }, e.operands(),
                    [this](ExprList& f) -> EvalResult { return through_the_range(simplify_multiplication(f), forms_); });
            case ExprKind::Pow: return then({e.base(), e.exponent()}, [this](ExprList& p) { return power(p); });
            case ExprKind::Function: return function(e);
            case ExprKind::Set: return then(e.operands(), Expression::make_set);
            case ExprKind::Complex:
                return then({e.as_complex().real, e.as_complex().imag},
                            [](ExprList& p) { return Expression::complex(p[0], p[1]); });
            case ExprKind::Matrix: return matrix(e.as_matrix());
            case ExprKind::Relation: {
                const RelationData& r = e.as_relation();
                return then({r.left, r.right},
                            [&](ExprList& s) { return Expression::relation(s[0], s[1], r.relation_type); });
            }
            case ExprKind::Piecewise: return piecewise(e.as_piecewise());
            case ExprKind::Interval: {
                const IntervalData& i = e.as_interval();
                return then({i.start, i.end}, [&](ExprList& x) {
                    return Expression::interval(x[0], x[1], i.start_inclusive, i.end_inclusive);
                });
            }
        }
        return e;
    }

    template <typename Build>
    EvalResult then(const ExprList& items, Build&& build) {
        return with_evaluated(*this, items, [&](ExprList& evaluated) -> EvalResult { return build(evaluated); });
    }

    // [base, exponent], evaluated.
    EvalResult power(ExprList& operands) {
        const Expression& base = operands[0];
        const Expression& exponent = operands[1];
        if (exponent.is_number() && exponent.as_number().is_negative() && simplifies_to_exact_zero(base))
            return MathError::DivisionByZero{};
        Expression power = Expression::pow(base, exponent);
        if (auto value = power_in_doubles(power)) return std::move(*value);
        return through_the_range(std::move(power), forms_);
    }

    EvalResult function(const Expression& e) {
        return then(e.function_args(), [&](ExprList& args) -> EvalResult {
            std::optional<ArgumentsAtDoubles> at_doubles = sums_at_their_doubles(args, forms_);
            Expression value = through_the_range(numeric_call_value(e, args, nesting_), forms_);
            // A sum that no double holds stays in the call, as it stays alone.
            if (!at_doubles || at_doubles->unheld || value.is_number()) return value;
            return through_the_range(numeric_call_value(e, at_doubles->args, nesting_), forms_);
        });
    }

    EvalResult piecewise(const PiecewiseData& data) {
        PiecewiseData out;
        out.pieces.reserve(data.pieces.size());
        for (const auto& [condition, value] : data.pieces) {
            EvalResult v = (*this)(value);
            if (failed(v)) return v;
            out.pieces.emplace_back(condition, take_value(v));
        }
        if (data.default_value) {
            EvalResult v = (*this)(*data.default_value);
            if (failed(v)) return v;
            out.default_value = take_value(v);
        }
        return Expression::piecewise(std::move(out));
    }

    // The matrix of the evaluated entries, in its most special form: what
    // evaluating every position (i, j) into a dense matrix would give.  The
    // kinds that store fewer entries than positions evaluate each stored
    // entry once, so a huge identity or scalar matrix costs nothing.
    EvalResult matrix(const Matrix& m) {
        auto [rows, cols] = m.dimensions();
        switch (m.kind()) {
            case Matrix::Kind::Identity:
            case Matrix::Kind::Zero:
                if (rows == 0) break;
                return Expression::matrix(m);
            case Matrix::Kind::Diagonal:
                if (rows == 0) break;
                return then(m.get<DiagonalMatrixData>().diagonal_elements, [](ExprList& diagonal) {
                    return Expression::matrix(Matrix::detect_special_form(DiagonalMatrixData{std::move(diagonal)}));
                });
            case Matrix::Kind::Scalar: {
                if (rows == 0) break;
                EvalResult value = (*this)(m.get<ScalarMatrixData>().scalar_value);
                if (failed(value)) return value;
                const Expression& v = std::get<Expression>(value);
                if (is_numeric_zero_entry(v)) return Expression::matrix(ZeroMatrixData{rows, rows});
                if (is_unit_entry(v)) return Expression::matrix(IdentityMatrixData{rows});
                return Expression::matrix(ScalarMatrixData{rows, v});
            }
            default: break;
        }
        MatrixData dense;
        dense.rows.reserve(rows);
        for (std::uint64_t i = 0; i < rows; ++i) {
            ExprList row;
            row.reserve(cols);
            for (std::uint64_t j = 0; j < cols; ++j) {
                EvalResult entry = (*this)(m.get_element(i, j));
                if (failed(entry)) return entry;
                row.push_back(take_value(entry));
            }
            dense.rows.push_back(std::move(row));
        }
        return Expression::matrix(Matrix::detect_special_form(std::move(dense)));
    }

    unsigned nesting_;
    Memo values_;
    WideFormMemo forms_;
};

// The library's unevaluated answer: the very call it was asked about.
bool is_same_call(const Expression& value, const std::string& name, const ExprList& args) {
    return value.is_function(name) && same_nodes(value.function_args(), args);
}

// Whether the library's float for the call was read at the double of an
// exact number that no double holds (an Integer beyond 2^53): the periodic
// functions work from the number itself, every other function from its
// double, which may be no stand-in for it.
bool read_at_doubles_of_exact_numbers(const Expression& call, const Expression& value, const ExprList& args) {
    return value.is_number() && value.as_number().is_float() && !functions::is_periodic(call.function_id()) &&
           holds_exact_number_without_double(args);
}

// What numeric evaluation makes of the call with its arguments evaluated: the
// function's value; a value that is a closed form (sqrt(pi) for gamma(0.5),
// -EulerGamma for digamma(1)) evaluated in turn; and where no number comes
// of it, or the library's float was read at the double of an exact number
// that no double holds, the value at exact numbers (calls_at_exact_numbers.hpp).
// Otherwise the value (or the call) as it is.
Expression numeric_call_value(const Expression& call, const ExprList& args, unsigned nesting) {
    const std::string& name = call.function_name();
    std::optional<Expression> value = evaluate_function(call.function_id(), args);
    Expression result = value ? *value : Expression::function(name, args);
    if (nesting >= kMaxValueNesting) return result;
    const ValueAt value_at = [&](const ExprList& at) { return numeric_call_value(call, at, nesting + 1); };
    if (read_at_doubles_of_exact_numbers(call, result, args))
        return value_at_exact_numbers(call, args, value_at).value_or(Expression::function(name, args));
    if (result.is_number()) return result;
    if (value && !is_same_call(result, name, args)) {
        // A closed form at exact numbers that no double holds (beta(100/3,
        // 0.5) as gammas of 100/3 and of the float 100/3 + 0.5) yields to the
        // function's value at the numbers.
        if (holds_exact_number_without_double(args))
            if (std::optional<Expression> at_numbers = value_at_exact_numbers(call, args, value_at);
                at_numbers && at_numbers->is_number())
                return std::move(*at_numbers);
        EvalResult again = NumericEvaluation<>(nesting + 1)(result);
        // A closed form that fails to evaluate stays as the library gave it.
        if (Expression* evaluated = std::get_if<Expression>(&again)) result = std::move(*evaluated);
        if (result.is_number()) return result;
    }
    if (std::optional<Expression> at_numbers = value_at_exact_numbers(call, args, value_at)) return std::move(*at_numbers);
    return result;
}

// ---- Evaluation in the real domain ----

// `Memo` as for NumericEvaluation.
template <typename Memo = SharedNodeMemo<Expression>>
class RealEvaluation {
public:
    EvalResult operator()(const Expression& e) {
        return evaluated_once(values_, e, [this](const Expression& node) { return evaluate_node(node); });
    }

private:
    EvalResult evaluate_node(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Add: return then(e.operands(), [this](ExprList& t) { return simplified_sum(t); });
            case ExprKind::Mul:
                return with_factors_evaluated(*this, [this](ExprList& p) { return power(p); }, e.operands(),
                                              [this](ExprList& f) -> EvalResult { return simplified_product(f); });
            case ExprKind::Pow: return then({e.base(), e.exponent()}, [this](ExprList& p) { return power(p); });
            case ExprKind::Function: return function(e);
            default: return e.simplify();  // children are not evaluated, constants stay
        }
    }

    template <typename Build>
    EvalResult then(const ExprList& items, Build&& build) {
        return with_evaluated(*this, items, [&](ExprList& evaluated) -> EvalResult { return build(evaluated); });
    }

    Expression simplified_sum(const ExprList& terms) {
        if (std::optional<Expression> value = rounded_once(terms)) return std::move(*value);
        return through_the_range(simplify_addition(terms).simplify(), forms_);
    }
    Expression simplified_product(const ExprList& factors) {
        return through_the_range(simplify_multiplication(factors).simplify(), forms_);
    }

    // [base, exponent], evaluated.
    EvalResult power(ExprList& operands) {
        const Expression& base = operands[0];
        const Expression& exponent = operands[1];
        if (base.is_number() && base.as_number().is_exactly(0)) {
            std::optional<double> k = to_f64(exponent);
            if (k && *k < 0.0) return MathError::DivisionByZero{};
        }
        Expression power = Expression::pow(base, exponent).simplify();
        // A float operand makes the power inexact anyway; an exact one such
        // as 2^(1/2) stays exact, as constants do.
        if (involves_float(power))
            if (auto value = power_in_doubles(power)) return std::move(*value);
        return through_the_range(std::move(power), forms_);
    }

    EvalResult function(const Expression& e) {
        // A value that does not exist has no value in any domain.
        if (is_call(e, FunctionId::Undefined)) return MathError::DivisionByZero{};
        return then(e.function_args(), [&](ExprList& args) -> EvalResult {
            std::optional<ArgumentsAtDoubles> at_doubles = sums_at_their_doubles(args, forms_);
            EvalResult value = evaluate_call(e, args);
            // A float read at the double of an exact number that no double
            // holds (bessel_j(0, 2^53 + 1)) is the value at the number, as
            // under a context; where the number settles none, the call stays.
            if (!failed(value) && read_at_doubles_of_exact_numbers(e, std::get<Expression>(value), args)) {
                const ValueAt value_at = [&](const ExprList& at) { return numeric_call_value(e, at, 1); };
                std::optional<Expression> at_numbers = value_at_exact_numbers(e, args, value_at);
                if (!at_numbers) return Expression::function(e.function_name(), args).simplify();
                return at_numbers->is_number() ? std::move(*at_numbers) : at_numbers->simplify();
            }
            if (Expression* v = std::get_if<Expression>(&value)) {
                const bool was_number = v->is_number();
                *v = through_the_range(std::move(*v), forms_);
                // ln and log10 of an exact number that have a value here (the
                // number lies beyond the doubles, read through the range) are
                // rounded once from its exact value, as under a context.
                if (!was_number && v->is_number())
                    if (std::optional<Expression> log = logarithm_of_exact_number(e, args); log && log->is_number())
                        return std::move(*log);
                if (v->is_number()) return value;
            }
            if (!at_doubles || failed(value)) return value;
            if (at_doubles->unheld) return at_an_unheld_sum(e, std::get<Expression>(value), *at_doubles, forms_);
            return call_value(e, std::move(at_doubles->args));
        });
    }

    EvalResult call_value(const Expression& e, ExprList args) {
        EvalResult value = evaluate_call(e, std::move(args));
        if (Expression* v = std::get_if<Expression>(&value)) *v = through_the_range(std::move(*v), forms_);
        return value;
    }

    Memo values_;
    WideFormMemo forms_;
};

// What numeric evaluation made of an expression, as eval_numeric gives it.
EvalResult at_the_root(EvalResult result) {
    if (const Expression* value = std::get_if<Expression>(&result))
        if (std::optional<WideReal> wide = value_through_the_range(*value))
            if (std::optional<double> v = double_at_the_root(nearest_double_of(*value, *wide)))
                return Expression::float_value(*v);
    return result;
}

// The double of what evaluation in the real domain made of an expression,
// `numeric` evaluating what it kept.
template <typename Numeric>
std::variant<double, MathError> double_of(EvalResult evaluated, Numeric& numeric) {
    if (failed(evaluated)) return take_error(evaluated);
    // Constants and exact roots that evaluation keeps take their double values.
    if (!std::get<Expression>(evaluated).is_number())
        evaluated = at_the_root(numeric(std::get<Expression>(evaluated)));
    if (failed(evaluated)) return take_error(evaluated);
    Expression value = take_value(evaluated);
    // A numeric form beyond the double range reads as its nearest double, as
    // an exact number does: ±inf beyond it, 0 below it.
    if (!value.is_number()) {
        if (std::optional<WideForm> form = wide_form(value)) return nearest_double_of(value, form->value).value;
        if (std::optional<double> ieee = ieee_value(value)) return *ieee;
        return MathError::NonNumericalResult{std::move(value)};
    }
    double result = nearest_double(value.as_number());
    if (std::isnan(result) && value.as_number().is_rational())
        return MathError::NumericOverflow{"rational to f64 conversion"};
    return result;
}

}  // namespace

EvalResult evaluate_call(const Expression& call, ExprList evaluated_args) {
    const FunctionId id = call.function_id();
    if (id == FunctionId::Undefined) return MathError::DivisionByZero{};
    if (!evaluated_args.empty())
        if (std::optional<double> v = to_f64(evaluated_args.front()))
            if (auto error = real_domain_error(id, *v, evaluated_args.front())) return std::move(*error);
    if (auto value = evaluate_function(id, evaluated_args)) return std::move(*value);
    return Expression::function(call.function_name(), std::move(evaluated_args)).simplify();
}

// Inside an evaluation a numeric form below the normal doubles stays a form,
// so that what it is multiplied by later reads its full value; at the root
// it is the double nearest to that value, a subnormal one too.  Numeric
// evaluation keeps a form that no double holds.
EvalResult eval_numeric(const Expression& e) { return at_the_root(NumericEvaluation<>()(e)); }

// Evaluation in the real domain keeps a numeric form whose value lies
// beyond the double range as it is (evaluate_to_f64 reads its nearest
// double); evaluate reports it, as an overflow or an underflow.
EvalResult evaluate(const Expression& e) {
    EvalResult result = RealEvaluation<>()(e);
    if (const Expression* value = std::get_if<Expression>(&result)) {
        if (std::optional<WideReal> wide = value_through_the_range(*value)) {
            const NearestDouble nearest = nearest_double_of(*value, *wide);
            if (std::optional<double> v = double_at_the_root(nearest)) return Expression::float_value(*v);
            return outside_the_double_range(nearest);
        }
    }
    return result;
}

std::optional<double> to_f64(const Expression& e) {
    if (!e.is_number()) return std::nullopt;
    return rounded_parts(e.as_number());
}

// The quotient of the parts as they are: rounding needs no lowest terms, and
// reducing parts of millions of bits would cost a gcd at every sample.
double rational_to_f64(const BigRational& value) {
    if (sgn(value.denom) == 0) return std::numeric_limits<double>::quiet_NaN();  // not a number at all
    return nearest_double_of_quotient(value.numer, value.denom);
}

std::variant<double, MathError> evaluate_to_f64(const Expression& e) {
    NumericEvaluation<> numeric;
    return double_of(RealEvaluation<>()(e), numeric);
}

struct F64Evaluation::Walk {
    RealEvaluation<NodeTable<Expression>> real;
    NumericEvaluation<NodeTable<Expression>> numeric;
};

F64Evaluation::F64Evaluation() : walk_(std::make_unique<Walk>()) {}

F64Evaluation::~F64Evaluation() = default;

std::variant<double, MathError> F64Evaluation::operator()(const Expression& e) {
    return double_of(walk_->real(e), walk_->numeric);
}

}  // namespace zentrope
