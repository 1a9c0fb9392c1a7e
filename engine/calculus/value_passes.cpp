#include "calculus/value_passes.hpp"

#include <algorithm>
#include <variant>

#include "core/expression/point_evaluation.hpp"
#include "core/expression/eval_numeric.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/evaluate_function.hpp"

namespace zentrope::numeric_program {
namespace {

using Kind = Shape::Kind;

bool all_known(const std::vector<ShapeRef>& list) {
    return std::none_of(list.begin(), list.end(), [](const ShapeRef& s) { return is_dynamic(*s); });
}

bool all_numbers(const std::vector<ShapeRef>& list) {
    return std::all_of(list.begin(), list.end(), [](const ShapeRef& s) { return is_number(*s); });
}

ExprList expressions(const std::vector<ShapeRef>& list) {
    ExprList out;
    for (const ShapeRef& s : list) out.push_back(s->known);
    return out;
}

// The node of kind `kind` built as it is from known parts.
Expression rebuilt(const Shape& s, const std::vector<ShapeRef>& parts) {
    ExprList e = expressions(parts);
    switch (s.kind) {
        case Kind::Add: return Expression::make_add(std::move(e));
        case Kind::Mul: return Expression::make_mul(std::move(e));
        case Kind::Pow: return Expression::make_pow(e[0], e[1]);
        default: return Expression::function(s.name, std::move(e));
    }
}

// The operands of a sum or product whose order depends on the values fold
// to the same number in any order: numbers, at most two of them floats
// (a + b and a·b commute; a third float would make the order count).
bool folds_in_any_order(const std::vector<ShapeRef>& parts) {
    if (!all_numbers(parts)) return false;
    return std::count_if(parts.begin(), parts.end(), [](const ShapeRef& s) { return is_float_number(*s); }) <= 2;
}

// A number as power_in_doubles reads it: the double nearest to its value.
Operand double_operand(const Shape& s) {
    if (s.kind == Kind::Runtime) return Operand::of_slot(s.slot);
    const Number& n = s.known.as_number();
    return Operand::of_constant(n.is_rational() ? rational_to_f64(n.as_rational()) : *to_f64(s.known));
}

std::vector<CallArgument> call_arguments(const std::vector<ShapeRef>& args) {
    std::vector<CallArgument> out;
    for (const ShapeRef& a : args)
        out.push_back(a->kind == Kind::Runtime ? CallArgument{Operand::of_slot(a->slot)}
                                               : CallArgument{std::nullopt, a->known});
    return out;
}

// The name of the unevaluated call the function library answers name(a)
// with for an argument that is not a number (asin answers arcsin(a)).
std::optional<std::string> symbolic_value_name(const std::string& name) {
    std::optional<Expression> value = evaluate_function(name, {Expression::symbol("\x01a")});
    if (!value || !value->is_function()) return std::nullopt;
    return value->function_name();
}

}  // namespace

ValuePasses::ValuePasses(std::span<const std::string> names, ProgramBuilder& program)
    : names_(names), program_(program), simplifier_(program) {
    for (const std::string& name : names) free_values_.insert_or_assign(name, Expression::float_value(0.0));
}

// ---- Substitution (substitute) ----

ShapeRef ValuePasses::substituted(const Expression& e) {
    Piece p = piece(e);
    switch (p.outcome) {
        case Outcome::Shape: return p.shape;
        case Outcome::Free: return known_shape(substitute(e, free_values_));
        case Outcome::Failed: return nullptr;
    }
    return nullptr;
}

ValuePasses::Piece ValuePasses::piece(const Expression& e) {
    check_stack_depth();
    const Piece failed{Outcome::Failed, nullptr};
    switch (e.kind()) {
        case ExprKind::Number:
        case ExprKind::Constant:
        case ExprKind::Matrix:
            return {Outcome::Free, nullptr};
        case ExprKind::Symbol: return variable(e);
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Function: {
            const ExprList& list = e.is_function() ? e.function_args() : e.operands();
            std::vector<Piece> parts;
            bool any_shape = false;
            if (!pieces(list, parts, any_shape)) return failed;
            if (!any_shape) return {Outcome::Free, nullptr};
            std::vector<ShapeRef> shapes = shapes_of(list, parts);
            ShapeRef s = e.is_add()   ? simplifier_.sum(shapes)
                         : e.is_mul() ? simplifier_.product(shapes)
                                      : call_shape(e.function_name(), std::move(shapes), false);
            return s ? Piece{Outcome::Shape, s} : failed;
        }
        case ExprKind::Pow: {
            const ExprList list = {e.base(), e.exponent()};
            std::vector<Piece> parts;
            bool any_shape = false;
            if (!pieces(list, parts, any_shape)) return failed;
            if (!any_shape) return {Outcome::Free, nullptr};
            std::vector<ShapeRef> shapes = shapes_of(list, parts);
            ShapeRef s = simplifier_.power(shapes[0], shapes[1]);
            return s ? Piece{Outcome::Shape, s} : failed;
        }
        default:
            // Sets, relations, piecewise and the rest are not replayed.
            if (mentions_any(e, names_)) return failed;
            return {Outcome::Free, nullptr};
    }
}

// A variable becomes the Float of its value; another symbol stays.
ValuePasses::Piece ValuePasses::variable(const Expression& symbol) {
    const std::string name(symbol.as_symbol().text());
    auto loaded = loaded_.find(name);
    if (loaded != loaded_.end()) return {Outcome::Shape, loaded->second};
    for (std::size_t i = names_.size(); i-- > 0;) {
        if (names_[i] != name) continue;
        if (!symbol.as_symbol().is_scalar()) return {Outcome::Failed, nullptr};
        Instruction load{Instruction::Op::Load};
        load.variable = i;
        ShapeRef value = program_.emit(std::move(load));
        loaded_.emplace(name, value);
        return {Outcome::Shape, value};
    }
    return {Outcome::Free, nullptr};
}

bool ValuePasses::pieces(const ExprList& list, std::vector<Piece>& out, bool& any_shape) {
    for (const Expression& item : list) {
        Piece p = piece(item);
        if (p.outcome == Outcome::Failed) return false;
        any_shape = any_shape || p.outcome == Outcome::Shape;
        out.push_back(std::move(p));
    }
    return true;
}

std::vector<ShapeRef> ValuePasses::shapes_of(const ExprList& list, const std::vector<Piece>& pieces) {
    std::vector<ShapeRef> shapes;
    for (std::size_t i = 0; i < list.size(); ++i)
        shapes.push_back(pieces[i].outcome == Outcome::Shape ? pieces[i].shape
                                                             : known_shape(substitute(list[i], free_values_)));
    return shapes;
}

// ---- Evaluation (evaluate) and numeric evaluation (eval_numeric) ----

ShapeRef ValuePasses::evaluated(const ShapeRef& s) { return pass(Pass::Real, s); }

ShapeRef ValuePasses::numeric(const ShapeRef& s) { return pass(Pass::Numeric, s); }

ShapeRef ValuePasses::pass(Pass which, const ShapeRef& s) {
    check_stack_depth();
    if (!is_dynamic(*s)) {
        EvalResult value = which == Pass::Real ? evaluate(s->known) : eval_numeric(s->known);
        if (std::holds_alternative<MathError>(value)) return nullptr;
        return known_shape(std::get<Expression>(std::move(value)));
    }
    if (s->kind == Kind::Runtime) return s;
    // A value that does not exist has no value in the real domain.
    if (which == Pass::Real && s->kind == Kind::Call && s->name == "undefined") return nullptr;
    std::vector<ShapeRef> parts = passed_parts(which, s);
    if (parts.size() != s->parts.size()) return nullptr;
    // Evaluating what the pass gave once more changes nothing.
    if (all_known(parts)) return pass(which, known_shape(rebuilt(*s, parts)));
    switch (s->kind) {
        case Kind::Add:
        case Kind::Mul: {
            if (!s->order_known && !folds_in_any_order(parts)) return nullptr;
            ShapeRef value = s->kind == Kind::Add ? simplifier_.sum(parts) : simplifier_.product(parts);
            return value && which == Pass::Real ? simplifier_.simplify(value) : value;
        }
        case Kind::Pow: return power_after(which, parts);
        default: return call_after(which, s->name, parts);
    }
}

std::vector<ShapeRef> ValuePasses::passed_parts(Pass which, const ShapeRef& s) {
    std::vector<ShapeRef> parts;
    for (const ShapeRef& part : s->parts) {
        ShapeRef value = pass(which, part);
        if (!value) break;
        parts.push_back(std::move(value));
    }
    return parts;
}

// The power of the evaluated base and exponent; in doubles where the pass
// computes it so (a float operand, or in numeric evaluation any two
// numbers).  A zero base under a negative exponent is an error in both
// passes: the Power instruction ends without a value there.
ShapeRef ValuePasses::power_after(Pass which, const std::vector<ShapeRef>& parts) {
    ShapeRef power = simplifier_.power(parts[0], parts[1]);
    if (!power) return nullptr;
    if (!is_dynamic(*power)) return pass(which, power);
    if (power->kind != Kind::Pow) return power;
    const Shape& base = *power->parts[0];
    const Shape& exponent = *power->parts[1];
    if (!is_number(base) || !is_number(exponent)) return power;
    if (which == Pass::Real && !is_float_number(base) && !is_float_number(exponent)) return power;
    Instruction raise{Instruction::Op::Power};
    raise.operands = {double_operand(base), double_operand(exponent)};
    if (!is_dynamic(base)) raise.base_is_zero = base.known.as_number().is_exactly(0);
    return program_.emit(std::move(raise));
}

ShapeRef ValuePasses::call_after(Pass which, const std::string& name, const std::vector<ShapeRef>& args) {
    if (all_numbers(args)) {
        Instruction value{Instruction::Op::Call};
        value.name = name;
        value.door = which == Pass::Real ? CallDoor::Evaluated : CallDoor::Numeric;
        value.arguments = call_arguments(args);
        return program_.emit(std::move(value));
    }
    // In numeric evaluation a call without a number stays a call: no value.
    if (which == Pass::Numeric || is_number(*args.front())) return nullptr;
    // The library answers with the unevaluated call, taken as it is.
    if (!keeps_symbolic_argument(name, args.size())) return nullptr;
    std::optional<std::string> answered = symbolic_value_name(name);
    if (!answered) return nullptr;
    return call_shape(*answered, args, false);
}

}  // namespace zentrope::numeric_program
