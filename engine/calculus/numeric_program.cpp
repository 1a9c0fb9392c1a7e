// How the two passes of evaluate_at_values treat the class of expressions
// the program replays, and so what the program records.
//
// Substitution turns every variable into a Float and rebuilds sums,
// products and powers through the simplifier, which folds the numbers among
// their operands and simplifies each operand once more; that second look
// evaluates a call whose argument became a number (sin(x) inside a sum or a
// product), without any domain check.  A node that is a number after this
// pass is "settled"; the others stay "pending": powers (a Float base is never
// raised), calls at the top or inside another call, and sums and products
// holding a pending operand, which become [folded numbers, pending operand].
// Evaluation then settles the pending nodes bottom-up: calls with the real
// domain checks, powers in doubles, sums and products folded again.
//
// Folding follows NumericSum and NumericProduct: floats are added (or
// multiplied) in operand order starting from 0.0 (1.0), and the exact
// numbers are added (multiplied) exactly and meet the float total only at
// the end; a product of exactly two floats is multiplied outright.  A total
// within the tolerance of 0, a coefficient within the tolerance of 1, a
// running product within the tolerance of 0, a zero base under a negative
// exponent, a call without a plain Float value, and any NaN or infinity
// change the shape of what the simplifier builds; the program stops there
// and the point takes the long way.
//
// Outside the class (more than one pending operand in a sum or product,
// whose order and like terms depend on the values; constants other than
// numbers; calls of several arguments; shapes the simplifier would rewrite)
// nothing is compiled.  After compiling, the program is checked against the
// long way at a few points and dropped on any difference.

#include "calculus/numeric_program.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <string_view>
#include <variant>
#include <vector>

#include "calculus/point_evaluation.hpp"
#include "core/expression/eval_numeric.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"
#include "simplify/arithmetic/helpers/numeric_fold.hpp"

namespace zentrope {
namespace {

// A float operand of a fold: a slot computed at run time or a constant.
struct FloatTerm {
    bool runtime;
    std::size_t slot;
    double constant;
};

struct Instruction {
    enum class Op {
        Variable,       // values[variable]
        Sum,            // ((0.0 + t1) + t2 ...) + exact
        Product,        // ((1.0 * t1) * t2 ...) * exact, or t1 * t2 outright
        Power,          // pow(base, exponent)
        SettledCall,    // the call simplified at a Float argument
        EvaluatedCall,  // the call evaluated in the real domain at a Float argument
    };
    Op op;
    std::size_t variable = 0;
    std::vector<FloatTerm> terms;  // Sum, Product; Power: [base, exponent]; calls: [argument]
    double exact = 0.0;
    bool outright = false;  // Product of exactly two floats
    std::string name;       // calls
};

constexpr double kTolerance = 1e-10;

// An operand as the parent sees it after substitution.
struct Operand {
    enum class Kind { Constant, Settled, Pending };
    Kind kind;
    Expression constant;  // Constant: the number (unused otherwise)
    std::size_t slot = 0;  // Settled and Pending: the slot of its (final) value
    ExprKind pending_shape = ExprKind::Number;  // Pending: the node substitution leaves
    bool number_times_sum = false;              // Pending product [number, sum]
};

class Compiler {
public:
    explicit Compiler(std::span<const std::string> names) : names_(names) {}

    // `simplified_position`: the parent simplifies this node once more
    // after substitution (an operand of a sum, product or power, and
    // everything below it); calls there are evaluated by the simplifier.
    std::optional<Operand> node(const Expression& e, bool simplified_position) {
        check_stack_depth();
        if (failed_) return std::nullopt;
        switch (e.kind()) {
            case ExprKind::Number: return Operand{Operand::Kind::Constant, e};
            case ExprKind::Symbol: return variable(e);
            case ExprKind::Add: return sum(e);
            case ExprKind::Mul: return product(e);
            case ExprKind::Pow: return power(e);
            case ExprKind::Function: return call(e, simplified_position);
            default: return fail();
        }
    }

    std::vector<Instruction> take() { return std::move(program_); }

private:
    std::optional<Operand> fail() {
        failed_ = true;
        return std::nullopt;
    }


    // The variable a name stands for: the last one of that name.
    std::optional<std::size_t> variable_index(std::string_view name) const {
        for (std::size_t i = names_.size(); i-- > 0;)
            if (names_[i] == name) return i;
        return std::nullopt;
    }

    std::size_t emit(Instruction instruction) {
        program_.push_back(std::move(instruction));
        return program_.size() - 1;
    }

    static FloatTerm term_of(const Operand& operand) {
        if (operand.kind == Operand::Kind::Constant)
            return {false, 0, constant_double(operand.constant.as_number())};
        return {true, operand.slot, 0.0};
    }

    static double constant_double(const Number& n) {
        return n.is_rational() ? rational_to_f64(n.as_rational()) : *to_f64(Expression::number(n));
    }

    static bool is_constant(const Operand& operand) { return operand.kind == Operand::Kind::Constant; }

    static bool is_float_kind(const Operand& operand) {
        return operand.kind != Operand::Kind::Constant || operand.constant.as_number().is_float();
    }

    std::optional<Operand> variable(const Expression& e) {
        std::optional<std::size_t> index = variable_index(e.as_symbol().text());
        if (!index || !e.as_symbol().is_scalar()) return fail();
        Instruction load{Instruction::Op::Variable};
        load.variable = *index;
        return Operand{Operand::Kind::Settled, Expression::integer(0), emit(std::move(load))};
    }

    // The float operands in order and the exact ones folded as NumericSum
    // (NumericProduct) turns them into a double at the end.
    struct Fold {
        std::vector<FloatTerm> floats;
        double exact = 0.0;
        bool exact_only = true;
    };

    enum class FoldOf { Sum, Product };

    static Fold fold_numbers(const std::vector<Operand>& numbers, FoldOf of) {
        const bool sum = of == FoldOf::Sum;
        Fold fold;
        ExactInteger integers(sum ? 0 : 1);
        std::optional<mpq_class> rationals;
        for (const Operand& n : numbers) {
            if (is_float_kind(n)) {
                fold.floats.push_back(term_of(n));
                fold.exact_only = false;
                continue;
            }
            const Number& v = n.constant.as_number();
            if (v.is_rational()) {
                mpq_class q = *rational_value(v);
                rationals = !rationals ? q : sum ? mpq_class(*rationals + q) : mpq_class(*rationals * q);
            } else if (sum) {
                integers.add(integer_value(v));
            } else {
                integers.multiply(integer_value(v));
            }
        }
        if (!rationals) {
            fold.exact = integers.to_double();
        } else {
            mpq_class whole(integers.value());
            fold.exact = nearest_double(sum ? mpq_class(*rationals + whole) : mpq_class(*rationals * whole));
        }
        return fold;
    }

    static Fold sum_fold(const std::vector<Operand>& numbers) { return fold_numbers(numbers, FoldOf::Sum); }
    static Fold product_fold(const std::vector<Operand>& numbers) { return fold_numbers(numbers, FoldOf::Product); }

    Operand settled(Instruction instruction) {
        return Operand{Operand::Kind::Settled, Expression::integer(0), emit(std::move(instruction))};
    }

    Operand pending(Instruction instruction, ExprKind shape) {
        return Operand{Operand::Kind::Pending, Expression::integer(0), emit(std::move(instruction)), shape};
    }

    // The operands of a sum or product split into numbers and at most one
    // pending operand.
    std::optional<std::pair<std::vector<Operand>, std::optional<Operand>>> split(const ExprList& operands) {
        std::vector<Operand> numbers;
        std::optional<Operand> other;
        for (const Expression& op : operands) {
            std::optional<Operand> o = node(op, true);
            if (!o) return std::nullopt;
            if (o->kind != Operand::Kind::Pending) {
                numbers.push_back(std::move(*o));
            } else if (other) {
                fail();  // two pending operands: order and like terms depend on the values
                return std::nullopt;
            } else {
                other = std::move(*o);
            }
        }
        if (std::all_of(numbers.begin(), numbers.end(), is_constant) && !other) {
            fail();  // a constant that is not a number
            return std::nullopt;
        }
        return std::pair{std::move(numbers), std::move(other)};
    }

    std::optional<Operand> sum(const Expression& e) {
        auto parts = split(e.operands());
        if (!parts) return fail();
        auto& [numbers, other] = *parts;
        Fold fold = sum_fold(numbers);
        Instruction folded{Instruction::Op::Sum};
        folded.terms = fold.floats;
        folded.exact = fold.exact;
        if (!other) return settled(std::move(folded));
        // A nested sum is spliced in and a number times a sum distributed.
        if (other->pending_shape == ExprKind::Add || other->number_times_sum) return fail();
        if (numbers.empty()) return fail();
        // Substitution leaves [numbers folded, other]; evaluation folds again.
        Instruction settle{Instruction::Op::Sum};
        if (fold.exact_only) {
            NumericSum exact;
            for (const Operand& n : numbers) exact.absorb(n.constant);
            std::optional<Expression> total = exact.result();
            if (!total) return fail();
            Fold again = sum_fold({Operand{Operand::Kind::Constant, *total}});
            settle.exact = again.exact;
            settle.terms = again.floats;
        } else {
            settle.terms.push_back({true, emit(std::move(folded)), 0.0});
        }
        settle.terms.push_back(term_of(*other));
        return pending(std::move(settle), ExprKind::Add);
    }

    std::optional<Operand> product(const Expression& e) {
        auto parts = split(e.operands());
        if (!parts) return fail();
        auto& [numbers, other] = *parts;
        Fold fold = product_fold(numbers);
        Instruction folded{Instruction::Op::Product};
        folded.terms = fold.floats;
        folded.exact = fold.exact;
        if (!other) {
            folded.outright = numbers.size() == 2 && fold.floats.size() == 2;
            return settled(std::move(folded));
        }
        if (other->pending_shape == ExprKind::Mul || numbers.empty()) return fail();
        // Substitution leaves [coefficient, other]; evaluation multiplies
        // the two outright when both are floats, else folds.
        Instruction settle{Instruction::Op::Product};
        bool coefficient_is_float;
        if (fold.exact_only) {
            NumericProduct exact;
            for (const Operand& n : numbers) exact.absorb(n.constant);
            std::optional<Expression> coefficient = exact.coefficient();
            if (exact.is_zero() || !coefficient) return fail();
            Fold again = product_fold({Operand{Operand::Kind::Constant, *coefficient}});
            settle.terms = again.floats;
            settle.exact = again.exact;
            coefficient_is_float = !again.floats.empty();
        } else {
            settle.terms.push_back({true, emit(std::move(folded)), 0.0});
            coefficient_is_float = true;
        }
        settle.terms.push_back(term_of(*other));
        settle.outright = coefficient_is_float;
        Operand result = pending(std::move(settle), ExprKind::Mul);
        result.number_times_sum = other->pending_shape == ExprKind::Add;
        return result;
    }

    std::optional<Operand> power(const Expression& e) {
        std::optional<Operand> base = node(e.base(), true);
        if (!base) return std::nullopt;
        std::optional<Operand> exponent = node(e.exponent(), true);
        if (!exponent) return std::nullopt;
        if (is_constant(*base) && is_constant(*exponent)) return fail();  // a constant that is not a number
        if (base->kind == Operand::Kind::Constant) {
            const Number& b = base->constant.as_number();
            if (b.is_zero() || b.is_one() || b.is_float()) return fail();
        }
        if (exponent->kind == Operand::Kind::Constant) {
            const Number& k = exponent->constant.as_number();
            if (k.is_zero() || k.is_one()) return fail();
        }
        if (base->kind == Operand::Kind::Pending) {
            // Rewritten by the power rules: (x^a)^b, (f·g)^n, sqrt(u)^2.
            if (base->pending_shape == ExprKind::Pow || base->pending_shape == ExprKind::Function) return fail();
            if (base->pending_shape == ExprKind::Mul && exponent->kind == Operand::Kind::Constant) {
                const Number& k = exponent->constant.as_number();
                if (k.is_integer() && k.as_integer() >= 1) return fail();
            }
        }
        Instruction raise{Instruction::Op::Power};
        raise.terms = {term_of(*base), term_of(*exponent)};
        return pending(std::move(raise), ExprKind::Pow);
    }

    std::optional<Operand> call(const Expression& e, bool simplified_position) {
        const std::string& name = e.function_name();
        if (e.function_args().size() != 1) return fail();
        // Calls the library answers with something other than a value of
        // the call itself, and the inverse pairs the simplifier cancels.
        constexpr std::array<std::string_view, 4> kRefused = {"undefined", "expand", "factor", "degree"};
        for (std::string_view refused : kRefused)
            if (name == refused) return fail();
        const Expression& arg = e.function_args().front();
        if (arg.is_function()) {
            std::string_view inner = arg.function_name();
            bool inverse = (name == "exp" && (inner == "ln" || inner == "log")) ||
                           ((name == "ln" || name == "log") && inner == "exp");
            if (inverse) return fail();
        }
        // The simplifier simplifies arguments too; substitution alone does not.
        std::optional<Operand> argument = node(arg, simplified_position);
        if (!argument) return std::nullopt;
        if (is_constant(*argument)) return fail();  // a constant that is not a number
        Instruction apply{simplified_position && argument->kind == Operand::Kind::Settled
                              ? Instruction::Op::SettledCall
                              : Instruction::Op::EvaluatedCall};
        apply.name = name;
        apply.terms = {term_of(*argument)};
        if (apply.op == Instruction::Op::SettledCall) return settled(std::move(apply));
        return pending(std::move(apply), ExprKind::Function);
    }

    std::span<const std::string> names_;
    std::vector<Instruction> program_;
    bool failed_ = false;
};

}  // namespace

struct NumericProgram::Impl {
    std::vector<Instruction> program;
};

namespace {

double value_of(const FloatTerm& t, const double* slots) { return t.runtime ? slots[t.slot] : t.constant; }

// The Float value of a call, or nothing when the library answers otherwise.
std::optional<double> float_value(const Expression& e) {
    if (e.is_number() && e.as_number().is_float()) return e.as_number().as_float();
    return std::nullopt;
}

std::optional<double> execute(const Instruction& in, const double* slots, std::span<const double> values) {
    switch (in.op) {
        case Instruction::Op::Variable: return values[in.variable];
        case Instruction::Op::Sum: {
            double floats = 0.0;
            for (const FloatTerm& t : in.terms) floats += value_of(t, slots);
            double total = floats + in.exact;
            if (!(std::fabs(total) >= kTolerance)) return std::nullopt;  // vanishes, or NaN
            return total;
        }
        case Instruction::Op::Product: {
            if (in.outright) return value_of(in.terms[0], slots) * value_of(in.terms[1], slots);
            double floats = 1.0;
            for (const FloatTerm& t : in.terms) {
                floats *= value_of(t, slots);
                if (!(std::fabs(floats) >= kTolerance)) return std::nullopt;  // the product turns 0
            }
            double coefficient = floats * in.exact;
            if (!(std::fabs(coefficient - 1.0) >= kTolerance)) return std::nullopt;  // dropped as 1
            return coefficient;
        }
        case Instruction::Op::Power: {
            double base = value_of(in.terms[0], slots);
            double exponent = value_of(in.terms[1], slots);
            if (std::fabs(base) < kTolerance && exponent < 0.0) return std::nullopt;  // division by zero
            return std::pow(base, exponent);
        }
        case Instruction::Op::SettledCall: {
            Expression call = Expression::function(in.name, {Expression::float_value(value_of(in.terms[0], slots))});
            return float_value(call.simplify());
        }
        case Instruction::Op::EvaluatedCall: {
            Expression call = Expression::function(in.name, {Expression::float_value(value_of(in.terms[0], slots))});
            EvalResult value = evaluate(call);
            if (const Expression* number = std::get_if<Expression>(&value)) return float_value(*number);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

NumericProgram::NumericProgram(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NumericProgram::~NumericProgram() = default;

std::optional<double> NumericProgram::run(std::span<const double> values) const {
    for (double v : values)
        if (!std::isfinite(v)) return std::nullopt;
    const std::vector<Instruction>& program = impl_->program;
    // Small programs keep their slots on the stack.
    constexpr std::size_t kInline = 32;
    std::array<double, kInline> inline_slots;
    std::vector<double> heap_slots(program.size() > kInline ? program.size() : 0);
    double* slots = program.size() > kInline ? heap_slots.data() : inline_slots.data();
    for (std::size_t i = 0; i < program.size(); ++i) {
        std::optional<double> value = execute(program[i], slots, values);
        if (!value || !std::isfinite(*value)) return std::nullopt;
        slots[i] = *value;
    }
    return slots[program.size() - 1];
}

std::unique_ptr<const NumericProgram> NumericProgram::compile(const Expression& e, std::span<const std::string> names) {
    Compiler compiler(names);
    std::optional<Operand> root = compiler.node(e, false);
    if (!root || root->kind == Operand::Kind::Constant) return nullptr;
    auto program = std::make_unique<NumericProgram>(std::make_unique<Impl>(Impl{compiler.take()}));
    // Checked against the long way at a few points of both signs.
    constexpr std::array<double, 6> kProbes = {0.7390851332151607, 1.3247179572447458, -0.5772156649015329,
                                               2.5029078750958928, 0.1234567890123, -3.359885666243178};
    std::vector<double> point(names.size());
    for (std::size_t p = 0; p < kProbes.size(); ++p) {
        for (std::size_t i = 0; i < point.size(); ++i) point[i] = kProbes[(p + i) % kProbes.size()];
        std::optional<double> fast = program->run(point);
        if (!fast) continue;
        double slow = evaluate_at_values(e, std::vector<std::string>(names.begin(), names.end()), point);
        if (std::memcmp(&*fast, &slow, sizeof(double)) != 0) return nullptr;
    }
    return program;
}

}  // namespace zentrope
