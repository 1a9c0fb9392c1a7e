/*
 * Replays the arithmetic simplifiers on shapes: expressions some of whose parts are Runtime slots
 * of a numeric program, known only when it runs. ProgramBuilder appends instructions. When given a
 * sample point, it also runs each instruction there and records a value per slot, so questions of
 * order can be answered at the point and guarded. ShapeSimplifier mirrors simplify_addition,
 * simplify_multiplication, simplify_power and simplify_function. Fully known parts go straight to
 * those simplifiers. Folds over runtime numbers become Sum, Product, Times or Call instructions.
 * Value-dependent decisions become Guard, NumberOrder or TextOrder instructions carrying the
 * outcome seen at the point. A nullptr shape means the simplification is not replayed.
 */
#include "calculus/shape_simplifier.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/expression/ordering.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/evaluate_function.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/numeric_fold.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"
#include "simplify/function_simplification.hpp"

namespace zentrope::numeric_program {

// An empty span means no point: instructions are recorded but never run, and at_point answers
// nothing.
ProgramBuilder::ProgramBuilder(std::span<const double> point)
    : has_point_(!point.empty()), point_(point.begin(), point.end()) {}

ShapeRef ProgramBuilder::emit(Instruction instruction) {
    // Every emitted instruction pushes one entry onto slots_at_point_ and one onto
    // reached_at_point_, so a slot index always equals its instruction index.
    if (has_point_) {
        // Run at the point where everything it reads was reached there.
        bool reached = true;
        // A constant operand counts as reached. A slot operand counts only if its own instruction
        // gave a finite value at the point.
        auto check = [&](const Operand& o) { reached = reached && (!o.is_slot || reached_at_point_[o.slot]); };
        for (const Operand& o : instruction.operands) check(o);
        for (const CallArgument& a : instruction.arguments)
            if (a.value) check(*a.value);
        for (const HoleyText& text : instruction.texts)
            for (const TextPiece& piece : text)
                if (piece.is_hole) check(Operand::of_slot(piece.slot));
        std::optional<double> value;
        if (reached) {
            Step step = execute(instruction, slots_at_point_.data(), point_);
            if (step.kind == Step::Kind::Value && std::isfinite(step.value)) value = step.value;
        }
        // An unreached slot, or one whose step gave no finite Value, stores 0.0 but is marked
        // unreached. at_point then answers nothing for it rather than that 0.0.
        slots_at_point_.push_back(value.value_or(0.0));
        reached_at_point_.push_back(value.has_value());
    }
    instructions_.push_back(std::move(instruction));
    // The new instruction's index becomes the slot of the returned Runtime shape.
    return runtime_shape(instructions_.size() - 1);
}

void ProgramBuilder::guard(std::vector<Operand> pairs) {
    Instruction guard{Instruction::Op::Guard};
    guard.operands = std::move(pairs);
    // A guard is emitted like any other instruction, so it also takes a slot.
    emit(std::move(guard));
}

// Constants answer with their own value. Slots answer with the value recorded when they were
// emitted at the point.
std::optional<double> ProgramBuilder::at_point(const Operand& o) const {
    if (!has_point_) return std::nullopt;
    if (!o.is_slot) return o.constant;
    if (!reached_at_point_[o.slot]) return std::nullopt;
    return slots_at_point_[o.slot];
}

namespace {

using Kind = Shape::Kind;

// This is also true for an empty list, which sends the public entry points straight to the
// expression simplifiers.
bool all_known(const std::vector<ShapeRef>& list) {
    return std::none_of(list.begin(), list.end(), [](const ShapeRef& s) { return is_dynamic(*s); });
}

ExprList expressions(const std::vector<ShapeRef>& list) {
    ExprList out;
    out.reserve(list.size());
    for (const ShapeRef& s : list) out.push_back(s->known);
    return out;
}

bool is_foldable(const Shape& s) {
    // A Runtime slot holds a number known only when the program runs, so it folds along with the
    // known foldable numbers.
    return s.kind == Kind::Runtime || (!is_dynamic(s) && is_foldable_number(s.known));
}

bool is_undefined(const Shape& s) { return !is_dynamic(s) && is_undefined_value(s.known); }

bool any_undefined(const std::vector<ShapeRef>& list) {
    return std::any_of(list.begin(), list.end(), [](const ShapeRef& s) { return is_undefined(*s); });
}

ShapeRef one() { return known_shape(Expression::integer(1)); }

// The number and the sum of a two-factor product number·sum (either order).
std::optional<std::pair<ShapeRef, ShapeRef>> number_times_sum(const ShapeRef& s) {
    // Only a two-factor Mul qualifies. Either factor may be the number; the pair comes back as
    // (number, sum).
    if (kind_of(*s) != ExprKind::Mul) return std::nullopt;
    std::vector<ShapeRef> parts = parts_of(s);
    if (parts.size() != 2) return std::nullopt;
    if (is_number(*parts[0]) && kind_of(*parts[1]) == ExprKind::Add) return std::pair{parts[0], parts[1]};
    if (is_number(*parts[1]) && kind_of(*parts[0]) == ExprKind::Add) return std::pair{parts[1], parts[0]};
    return std::nullopt;
}

// Calls on operands of `kind` spliced in, depth first and left to right;
// false when a spliced operand's order depends on the values.
template <typename Leaf>
bool for_each_spliced(const std::vector<ShapeRef>& operands, ExprKind kind, Leaf&& leaf) {
    // The list is pushed reversed, and so are nested parts, so popping visits operands depth
    // first, left to right. Splicing Add over [a, b + c, d] calls leaf on a, b, c, d.
    std::vector<ShapeRef> pending(operands.rbegin(), operands.rend());
    while (!pending.empty()) {
        ShapeRef operand = std::move(pending.back());
        pending.pop_back();
        if (kind_of(*operand) != kind) {
            if (!leaf(operand)) return false;
            continue;
        }
        // An operand whose order is fixed only at run time cannot be spliced in a fixed position.
        if (!order_known(*operand)) return false;
        std::vector<ShapeRef> inner = parts_of(operand);
        pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
    return true;
}

// (coefficient, base) as split_term_coefficient splits a term.
std::pair<ShapeRef, ShapeRef> split_term_coefficient(const ShapeRef& term) {
    // Only a leading number counts as the coefficient. 2·x·y gives (2, x·y), with the rest rebuilt
    // unsorted and keeping the term's order_known. Any other term gives (1, term).
    if (kind_of(*term) == ExprKind::Mul) {
        std::vector<ShapeRef> factors = parts_of(term);
        if (factors.size() >= 2 && is_number(*factors.front())) {
            if (factors.size() == 2) return {factors[0], factors[1]};
            std::vector<ShapeRef> rest(factors.begin() + 1, factors.end());
            return {factors[0], compound_shape(Kind::Mul, std::move(rest), false, order_known(*term))};
        }
    }
    return {one(), term};
}

// The double of the exact numbers among `numbers`, as NumericSum adds it to
// its float total (0.0 when they add up to nothing).
double exact_sum(const std::vector<ShapeRef>& numbers) {
    NumericSum exact;
    // The float 0.0 is absorbed first so that the total read back is a float. Float numbers are
    // left out here and go to the instruction as operands instead.
    exact.absorb(Expression::float_value(0.0));
    for (const ShapeRef& n : numbers)
        if (!is_float_number(*n)) exact.absorb(n->known);
    std::optional<Expression> total = exact.result();
    return total ? total->as_number().as_float() : 0.0;
}

// The double the float product of NumericProduct is multiplied by; nothing
// when the exact numbers make the product zero.
std::optional<double> exact_product(const std::vector<ShapeRef>& numbers) {
    NumericProduct exact;
    // Seeded with the float 1.0 for the same reason. An exact zero among the numbers makes the
    // product zero and gives nothing.
    exact.absorb(Expression::float_value(1.0));
    for (const ShapeRef& n : numbers)
        if (!is_float_number(*n)) exact.absorb(n->known);
    if (exact.is_zero()) return std::nullopt;
    std::optional<Expression> coefficient = exact.coefficient();
    return coefficient ? coefficient->as_number().as_float() : 1.0;
}

// The float constants and Runtime slots, which are the operands the emitted Sum or Product
// instruction adds or multiplies at run time.
std::vector<Operand> float_operands(const std::vector<ShapeRef>& numbers) {
    std::vector<Operand> floats;
    for (const ShapeRef& n : numbers)
        if (is_float_number(*n)) floats.push_back(float_operand(*n));
    return floats;
}

bool any_runtime(const std::vector<ShapeRef>& list) {
    return std::any_of(list.begin(), list.end(), [](const ShapeRef& s) { return s->kind == Kind::Runtime; });
}

// sin(a)^2 or cos(a)^2: the argument and whether it is the sine.
std::optional<std::pair<ShapeRef, bool>> squared_sine_or_cosine(const ShapeRef& term) {
    if (kind_of(*term) != ExprKind::Pow) return std::nullopt;
    std::vector<ShapeRef> parts = parts_of(term);
    // Only the Integer exponent 2 on a one-argument sin or cos call qualifies.
    if (!is_integer(*parts[1], 2) || kind_of(*parts[0]) != ExprKind::Function) return std::nullopt;
    const std::string& name = function_name_of(*parts[0]);
    std::vector<ShapeRef> args = parts_of(parts[0]);
    if ((name != "sin" && name != "cos") || args.size() != 1) return std::nullopt;
    return std::pair{args[0], name == "sin"};
}

bool is_exponent_one(const Shape& e) {
    if (is_dynamic(e) || !e.known.is_number()) return false;
    const Number& n = e.known.as_number();
    // The Integer 1 or a Rational exactly 1; any other exponent goes on to the other power rules.
    return (n.is_integer() && n.as_integer() == 1) || (n.is_rational() && n.is_exactly(1));
}

// Whether (t^inner)^outer multiplies out, asked of the power rule itself on
// a fresh symbol t.
bool powers_multiply(const Expression& inner, const Expression& outer) {
    // A fresh symbol lets the rule answer without any property of the real base.
    Expression t = Expression::symbol("\x01t");
    Expression power = simplify_power(Expression::make_pow(t, inner), outer);
    // The pair multiplied out if the result is no longer a power whose base is a power.
    return !(power.is_pow() && power.base().is_pow());
}

}  // namespace

bool keeps_symbolic_argument(const std::string& name, std::size_t arity) {
    static constexpr std::array<std::string_view, 24> kNames = {
        "sin",  "cos",    "tan",  "exp",    "sinh", "cosh",   "tanh", "ln",   "log",   "log10", "asin", "arcsin",
        "acos", "arccos", "atan", "arctan", "abs",  "sign",   "sqrt", "erf",  "erfc",  "gamma", "digamma", "zeta"};
    // Only one-argument calls with these names keep a non-numeric argument as a call shape. For
    // others, call gives up with nullptr.
    return arity == 1 && std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// ---- Shared steps ----

std::optional<bool> ShapeSimplifier::same(const ShapeRef& a, const ShapeRef& b, Equality mode) {
    // Sameness can be decided, conditional on runtime values, or undecidable.
    Sameness s = sameness(a, b, mode);
    switch (s.verdict) {
        case Sameness::Verdict::Same: return true;
        case Sameness::Verdict::Different: return false;
        // For a conditional verdict, the pairs go into a Guard and the bases are treated as
        // different. The guard records the values this answer relies on.
        case Sameness::Verdict::Conditional: program_.guard(std::move(s.pairs)); return false;
        case Sameness::Verdict::Unknown: return std::nullopt;
    }
    return std::nullopt;
}

void ShapeSimplifier::guard_not(const ShapeRef& s, double value) {
    program_.guard({float_operand(*s), Operand::of_constant(value)});
}

std::optional<std::size_t> ShapeSimplifier::group_index(Grouping& grouping, const ShapeRef& base, Equality mode) {
    // Candidates come from a bucket keyed by sameness_key; only bases in the same bucket are
    // compared.
    std::vector<std::size_t>& candidates = grouping.by_key[sameness_key(base)];
    for (std::size_t g : candidates) {
        std::optional<bool> is_same = same(grouping.bases[g], base, mode);
        // An undecidable comparison stops the whole grouping; the caller then returns failure.
        if (!is_same) return std::nullopt;
        if (*is_same) return g;
    }
    // The index of a new group is the previous count of bases. Callers compare it with their own
    // group count, so their groups must grow in step with grouping.bases.
    candidates.push_back(grouping.bases.size());
    grouping.bases.push_back(base);
    return grouping.bases.size() - 1;
}

ShapeRef ShapeSimplifier::sorted(Kind kind, std::vector<ShapeRef> operands) {
    bool unknown = false;
    // The sort is stable on order(), which may emit order guards as it compares.
    stable_sort_by(operands, [&](const ShapeRef& a, const ShapeRef& b) {
        Order o = order(a, b, *this);
        if (o == Order::Unknown) unknown = true;
        return o == Order::Less;
    });
    // If any comparison was Unknown, the shape records that its operand order is not known.
    return compound_shape(kind, std::move(operands), true, !unknown);
}

Order ShapeSimplifier::numbers(const Shape& a, const Shape& b) {
    // Without a point, numbers cannot be ordered; the builder is told one is needed.
    if (!program_.has_point()) {
        program_.note_needs_point();
        return Order::Unknown;
    }
    auto sort_operand = [](const Shape& s) {
        // Runtime numbers compare by their slot value, and known ones by their sort value as a
        // constant.
        return s.kind == Kind::Runtime ? Operand::of_slot(s.slot) : Operand::of_constant(sort_value(s.known.as_number()));
    };
    Operand x = sort_operand(a), y = sort_operand(b);
    auto key = [](const Operand& o) { return std::tuple{o.is_slot, o.slot, o.constant}; };
    // The cache is keyed on the ordered pair of operands, so each (x, y) comparison is guarded
    // only once.
    auto cached = guarded_orders_.find({key(x), key(y)});
    if (cached != guarded_orders_.end()) return cached->second;
    std::optional<double> u = program_.at_point(x), v = program_.at_point(y);
    // Either value unreached at this point: the order stays Unknown, and another point may decide
    // it.
    if (!u || !v) {
        program_.note_needs_point();  // another point may reach them
        return Order::Unknown;
    }
    Instruction guard{Instruction::Op::NumberOrder};
    guard.operands = {x, y};
    // For example, u = 0.3 and v = 1.2 give Less. The emitted NumberOrder checks that the same
    // order holds at run time.
    guard.expected = *u < *v ? Order::Less : *u > *v ? Order::Greater : Order::Equivalent;
    Order o = guard.expected;
    program_.emit(std::move(guard));
    guarded_orders_.emplace(std::pair{key(x), key(y)}, o);
    return o;
}

Order ShapeSimplifier::texts(const HoleyText& a, const HoleyText& b) {
    if (!program_.has_point()) {
        program_.note_needs_point();
        return Order::Unknown;
    }
    // The holes in the texts are filled with the digits of their slots' values at the point, or
    // nothing when a slot is unreached.
    DigitsOf digits = [&](std::size_t slot) -> std::optional<std::string> {
        std::optional<double> v = program_.at_point(Operand::of_slot(slot));
        return v ? std::optional<std::string>(float_digits(*v)) : std::nullopt;
    };
    Instruction guard{Instruction::Op::TextOrder};
    guard.expected = compare_texts(a, b, digits);
    if (guard.expected == Order::Unknown) {
        program_.note_needs_point();  // another point may reach the holes
        return Order::Unknown;
    }
    Order o = guard.expected;
    // The texts are attached only once an order is known, and only then is the TextOrder guard
    // emitted. Unlike numbers, text orders are not cached.
    guard.texts = {a, b};
    program_.emit(std::move(guard));
    return o;
}

ShapeRef ShapeSimplifier::simplify(const ShapeRef& s) {
    check_stack_depth();
    // A fully known shape is simplified as an expression.
    if (!is_dynamic(*s)) return known_shape(s->known.simplify());
    // A Runtime slot, or a shape already produced by a simplifier, is returned as it is.
    if (s->kind == Kind::Runtime || s->settled) return s;
    switch (s->kind) {
        case Kind::Add: return sum(s->parts);
        case Kind::Mul: return product(s->parts);
        case Kind::Pow: return power(s->parts[0], s->parts[1]);
        // Every other dynamic kind is a call, keyed by its name.
        default: return call(s->name, s->parts);
    }
}

// ---- Sums (simplify_addition) ----

ShapeRef ShapeSimplifier::sum(const std::vector<ShapeRef>& input) {
    // Recursion here follows the depth of the shape, so the stack depth is checked on every entry.
    check_stack_depth();
    if (all_known(input)) return known_shape(simplify_addition(expressions(input)));
    std::vector<ShapeRef> terms;
    // Splicing fails when a nested sum's operand order is not known.
    if (!flatten_terms(input, terms)) return nullptr;
    if (terms.empty()) return known_shape(Expression::integer(0));
    std::vector<SumTerm> values;
    for (const ShapeRef& term : terms) {
        ShapeRef value = simplify(term);
        // Each term is simplified. Values that turn out to be sums, or number·sum products, are
        // spread into single terms.
        if (!value || !append_term_value(values, term, value)) return nullptr;
    }
    std::vector<ShapeRef> numbers;
    std::vector<SumTerm> others;
    for (SumTerm& t : values) {
        // A known undefined term anywhere stops the replay.
        if (is_undefined(*t.value)) return nullptr;
        if (is_foldable(*t.value))
            numbers.push_back(t.value);
        else
            others.push_back(std::move(t));
    }
    std::optional<ShapeRef> numeric = fold_sum(numbers);
    // fold_sum gives nothing for numbers that cancel exactly, and nullptr for a fold that is not
    // replayed.
    if (numeric && (!*numeric || is_undefined(**numeric))) return nullptr;
    // With only numbers, their total is the answer. For example, 2 + (−2) gives 0.
    if (others.empty()) return numeric ? *numeric : known_shape(Expression::integer(0));
    if (others.size() == 1) {
        if (!numeric) return others.front().value;
        // The number leads, and the pair is flagged settled without sorting.
        return compound_shape(Kind::Add, {*numeric, others.front().value}, true);
    }
    std::vector<ShapeRef> result;
    if (numeric) result.push_back(*numeric);
    // Like terms are combined, and the numeric total, if any, stays first.
    if (!append_grouped_terms(result, others) || any_undefined(result)) return nullptr;
    // A lone term left after cancelling takes its own flat form.
    if (result.size() == (numeric ? 2u : 1u)) {
        result.back() = simplify(result.back());
        if (!result.back()) return nullptr;
    }
    // A sin(a)^2 and a cos(a)^2 whose arguments are the same, or cannot be told apart, stop the
    // replay.
    if (!no_pythagorean_pair(result)) return nullptr;
    return final_sum(std::move(result));
}

bool ShapeSimplifier::flatten_terms(const std::vector<ShapeRef>& input, std::vector<ShapeRef>& flat) {
    // Nested sums are spliced in place. A two-factor number·sum is distributed through product, so
    // 2·(x + y) contributes 2·x and 2·y.
    return for_each_spliced(input, ExprKind::Add, [&](const ShapeRef& term) {
        auto parts = number_times_sum(term);
        if (!parts) {
            flat.push_back(term);
            return true;
        }
        // The parts of a sum with unknown operand order cannot be distributed in a fixed order.
        if (!order_known(*parts->second)) return false;
        for (const ShapeRef& t : parts_of(parts->second)) {
            ShapeRef product_term = product({parts->first, t});
            if (!product_term) return false;
            flat.push_back(std::move(product_term));
        }
        return true;
    });
}

bool ShapeSimplifier::append_term_value(std::vector<SumTerm>& out, const ShapeRef& original, const ShapeRef& value) {
    check_stack_depth();
    // A term whose value is itself a sum is spread into its parts; each part serves as both the
    // original and the value.
    if (kind_of(*value) == ExprKind::Add) {
        if (!order_known(*value)) return false;
        for (const ShapeRef& t : parts_of(value))
            if (!append_term_value(out, t, t)) return false;
        return true;
    }
    // A value of the form number·sum is distributed as in flatten_terms, and each product is
    // spread again.
    if (auto parts = number_times_sum(value)) {
        if (!order_known(*parts->second)) return false;
        for (const ShapeRef& t : parts_of(parts->second)) {
            ShapeRef product_term = product({parts->first, t});
            if (!product_term || !append_term_value(out, product_term, product_term)) return false;
        }
        return true;
    }
    out.push_back({original, value});
    return true;
}

// The numbers of a sum folded as NumericSum folds them: nothing when they
// add up to exactly zero, nullptr when that cannot be replayed.
std::optional<ShapeRef> ShapeSimplifier::fold_sum(const std::vector<ShapeRef>& numbers) {
    if (!any_runtime(numbers)) {
        // With no Runtime numbers, NumericSum folds the known ones outright.
        NumericSum known;
        for (const ShapeRef& n : numbers) known.absorb(n->known);
        std::optional<Expression> total = known.result();
        if (!total) return std::nullopt;
        return known_shape(std::move(*total));
    }
    // With any Runtime number, a Sum instruction adds the float operands at run time to the
    // precomputed exact part. Its slot is the folded shape.
    Instruction sum{Instruction::Op::Sum};
    sum.operands = float_operands(numbers);
    sum.exact = exact_sum(numbers);
    return program_.emit(std::move(sum));
}

// Like terms share the structural text of their non-numeric part; groups
// keep the order in which their key first occurred.
bool ShapeSimplifier::append_grouped_terms(std::vector<ShapeRef>& out, const std::vector<SumTerm>& others) {
    std::vector<TermGroup> groups;
    Grouping grouping;
    // Terms group by their base, compared as text. The coefficients stay in the order the terms
    // came. For example, 2x + y + 3x gives x with [2, 3] and y with [1].
    for (const SumTerm& term : others) {
        auto [coefficient, base] = split_term_coefficient(term.value);
        std::optional<std::size_t> index = group_index(grouping, base, Equality::Text);
        if (!index) return false;
        if (*index == groups.size())
            groups.push_back({std::move(base), {std::move(coefficient)}, term.value});
        else
            groups[*index].coefficients.push_back(std::move(coefficient));
    }
    for (const TermGroup& group : groups) {
        std::optional<ShapeRef> term = group_term(group);
        if (term && !*term) return false;
        if (term) out.push_back(std::move(*term));
    }
    return true;
}

// The group's term; nothing when its coefficients cancel; nullptr when that
// cannot be replayed.
std::optional<ShapeRef> ShapeSimplifier::group_term(const TermGroup& group) {
    if (group.coefficients.size() == 1) {
        const ShapeRef& c = group.coefficients.front();
        // A lone coefficient of 1 leaves the base itself.
        if (is_integer(*c, 1)) return group.base;
        // A two-factor product is rebuilt as itself.
        const ShapeRef& term = group.first_term;
        if (kind_of(*term) == ExprKind::Mul && parts_of(term).size() == 2) return term;
        // A longer one is rebuilt nested, [c, [the other factors]].
        return compound_shape(Kind::Mul, {c, group.base}, false);
    }
    // Several coefficients are summed as a sum of their own.
    ShapeRef total = sum(group.coefficients);
    // A total that is not a number, or that is undefined, stops the replay.
    if (!total || !is_number(*total) || is_undefined(*total)) return ShapeRef{};
    if (!is_dynamic(*total)) {
        const Number& n = total->known.as_number();
        // Cancelling terms without bound would have no value: not replayed.
        if (n.is_exactly(0)) {
            // For example, 2x − 2x drops from the sum. A base without bound, or with runtime
            // parts, makes the cancellation unsafe to assume, so the replay stops.
            if (is_dynamic(*group.base) || is_unbounded(group.base->known)) return ShapeRef{};
            return std::nullopt;
        }
        // A total of exactly 1 leaves the base alone.
        if (n.is_exactly(1)) return group.base;
    } else {
        // A runtime total is guarded to differ from 1.0 at run time, so the product form chosen
        // here holds.
        guard_not(total, 1.0);  // a float total of exactly 1 leaves the base alone
    }
    return compound_shape(Kind::Mul, {total, group.base}, false);
}

// No sin(a)^2 and cos(a)^2 that could share their argument.
bool ShapeSimplifier::no_pythagorean_pair(const std::vector<ShapeRef>& terms) {
    std::vector<std::pair<ShapeRef, bool>> squares;
    // Only exact squares of sin or cos are collected; sin(a)^3 or 2·sin(a)^2 are not.
    for (const ShapeRef& t : terms)
        if (auto square = squared_sine_or_cosine(t)) squares.push_back(*square);
    for (std::size_t i = 0; i < squares.size(); ++i)
        for (std::size_t j = i + 1; j < squares.size(); ++j) {
            // Two sines, or two cosines, do not form a pair.
            if (squares[i].second == squares[j].second) continue;
            std::optional<bool> is_same = same(squares[i].first, squares[j].first, Equality::Structural);
            // An undecidable comparison, or a matching argument, both give false.
            if (!is_same || *is_same) return false;
        }
    return true;
}

ShapeRef ShapeSimplifier::final_sum(std::vector<ShapeRef> terms) {
    if (terms.empty()) return known_shape(Expression::integer(0));
    if (terms.size() == 1) return terms.front();
    // Two or more terms are sorted; fewer need no order.
    return sorted(Kind::Add, std::move(terms));
}

// ---- Products (simplify_multiplication) ----

ShapeRef ShapeSimplifier::product(const std::vector<ShapeRef>& input) {
    check_stack_depth();
    // An empty product is 1. A single factor is returned as given, without simplifying.
    if (input.empty()) return one();
    if (input.size() == 1) return input.front();
    // All known: delegated to simplify_multiplication.
    if (all_known(input)) return known_shape(simplify_multiplication(expressions(input)));
    std::vector<ShapeRef> factors;
    // Flattening simplifies every factor and splices nested products whose operand order is known.
    if (!flatten_factors(input, factors) || any_undefined(factors)) return nullptr;
    // Only a product of exactly two factors gets the pair rules.
    if (factors.size() == 2)
        if (std::optional<ShapeRef> settled = two_factor_rules(factors[0], factors[1])) return *settled;
    return fold_product(factors);
}

bool ShapeSimplifier::flatten_factors(const std::vector<ShapeRef>& input, std::vector<ShapeRef>& flat) {
    return for_each_spliced(input, ExprKind::Mul, [&](const ShapeRef& factor) {
        // Each factor is simplified before it is tested for being a product itself.
        ShapeRef value = simplify(factor);
        if (!value) return false;
        if (kind_of(*value) != ExprKind::Mul) {
            flat.push_back(std::move(value));
            return true;
        }
        // A product with unknown operand order cannot be spliced.
        if (!order_known(*value)) return false;
        for (ShapeRef& f : parts_of(value)) flat.push_back(std::move(f));
        return true;
    });
}

// A pair rule, or a sum factor that stops being a sum once simplified;
// nothing when none applies (nullptr: cannot be replayed).
std::optional<ShapeRef> ShapeSimplifier::two_factor_rules(const ShapeRef& f, const ShapeRef& g) {
    // A combined pair wins, even when it is nullptr.
    if (std::optional<ShapeRef> combined = combine_factor_pair(f, g)) return combined;
    // The second factor is tried as the sum first. The first sum factor found decides the outcome.
    for (const auto& [sum_factor, other, sum_first] : {std::tuple{g, f, false}, std::tuple{f, g, true}}) {
        if (kind_of(*sum_factor) != ExprKind::Add) continue;
        ShapeRef value = simplify(sum_factor);
        if (!value) return ShapeRef{};
        // A sum that stays a sum leaves the product to fold_product.
        if (kind_of(*value) == ExprKind::Add) return std::nullopt;
        // The simplified factor goes back into its original position, and the product is rebuilt.
        return product(sum_first ? std::vector{value, other} : std::vector{other, value});
    }
    return std::nullopt;
}

std::optional<ShapeRef> ShapeSimplifier::combine_factor_pair(const ShapeRef& f, const ShapeRef& g) {
    if (!is_dynamic(*f) && !is_dynamic(*g)) {
        // Both known: the expression rule decides; its nothing means no combination.
        if (auto combined = zentrope::combine_factor_pair(f->known, g->known)) return known_shape(std::move(*combined));
        return std::nullopt;
    }
    // Two floats multiply outright; a float never pairs with an exact number
    // or a reciprocal.
    if (is_number(*f) && is_number(*g)) {
        // An exact number and a float are not combined here; they fold later with the other
        // numbers.
        if (!is_float_number(*f) || !is_float_number(*g)) return std::nullopt;
        Instruction times{Instruction::Op::Times};
        times.operands = {float_operand(*f), float_operand(*g)};
        // The Times slot stands for the product of the two floats.
        return program_.emit(std::move(times));
    }
    // Only two powers can merge: x^a·x^b.
    if (kind_of(*f) != ExprKind::Pow || kind_of(*g) != ExprKind::Pow) return std::nullopt;
    std::vector<ShapeRef> x = parts_of(f), y = parts_of(g);
    std::optional<bool> same_base = same(x[0], y[0], Equality::Structural);
    // A base comparison that cannot be decided stops the replay.
    if (!same_base) return ShapeRef{};
    if (!*same_base) return std::nullopt;
    // The exponents are added as a sum, so a·b-style shapes simplify on their own.
    ShapeRef exponent = sum({x[1], y[1]});
    if (!exponent) return ShapeRef{};
    return merged_power(x[0], exponent);
}

ShapeSimplifier::FoldedProduct ShapeSimplifier::fold_numbers(const std::vector<ShapeRef>& factors) {
    FoldedProduct folded;
    std::vector<ShapeRef> numbers;
    // Foldable numbers are split from the other factors, and the factors keep their order.
    for (const ShapeRef& f : factors) (is_foldable(*f) ? numbers : folded.others).push_back(f);
    if (!any_runtime(numbers)) {
        NumericProduct known;
        for (const ShapeRef& n : numbers) known.absorb(n->known);
        // A zero product (or undefined one) is not replayed.
        folded.failed = known.is_zero();
        // No coefficient means the numbers multiplied to 1, or there were none.
        if (std::optional<Expression> c = known.coefficient()) {
            folded.failed = folded.failed || is_undefined_value(*c);
            folded.coefficient = known_shape(std::move(*c));
        }
        return folded;
    }
    std::optional<double> exact = exact_product(numbers);
    // An exact zero among numbers that include Runtime ones is also not replayed.
    if (!exact) {
        folded.failed = true;
        return folded;
    }
    Instruction product{Instruction::Op::Product};
    product.operands = float_operands(numbers);
    // The Product instruction multiplies the float operands by this exact part at run time.
    product.exact = *exact;
    folded.coefficient = program_.emit(std::move(product));
    return folded;
}

ShapeRef ShapeSimplifier::fold_product(const std::vector<ShapeRef>& factors) {
    FoldedProduct folded = fold_numbers(factors);
    if (folded.failed) return nullptr;
    std::vector<ShapeRef>& others = folded.others;
    // With only numbers, their coefficient is the answer; with none, the answer is 1.
    if (others.empty()) return folded.coefficient ? *folded.coefficient : one();
    if (others.size() == 1) {
        if (!folded.coefficient) return others.front();
        // One other factor: the coefficient leads, and the pair is settled without sorting.
        return compound_shape(Kind::Mul, {*folded.coefficient, others.front()}, true);
    }
    if (folded.coefficient) others.insert(others.begin(), *folded.coefficient);
    return final_product(others);
}

ShapeRef ShapeSimplifier::final_product(const std::vector<ShapeRef>& factors) {
    std::vector<ShapeRef> merged;
    // Powers of the same base are merged before the final fold.
    if (!combine_powers(factors, merged) || any_undefined(merged)) return nullptr;
    // Folded again because merging can create numbers. For example, x·x^-1 gives exponents 1 and
    // −1, the sum 0 and the power 1, which then folds here.
    FoldedProduct folded = fold_numbers(merged);
    if (folded.failed) return nullptr;
    std::vector<ShapeRef>& result = folded.others;
    if (folded.coefficient) result.insert(result.begin(), *folded.coefficient);
    if (result.empty()) return one();
    if (result.size() == 1) return result.front();
    // Two or more factors are sorted into their canonical order.
    return sorted(Kind::Mul, std::move(result));
}

// Factors with the same base merge into one power each; numbers lead.
bool ShapeSimplifier::combine_powers(const std::vector<ShapeRef>& factors, std::vector<ShapeRef>& merged) {
    std::vector<BaseGroup> groups;
    Grouping grouping;
    for (const ShapeRef& factor : factors) {
        // Numbers pass through ungrouped, in front of every merged power.
        if (is_number(*factor)) {
            merged.push_back(factor);
            continue;
        }
        bool is_power = kind_of(*factor) == ExprKind::Pow;
        std::vector<ShapeRef> parts = is_power ? parts_of(factor) : std::vector<ShapeRef>{};
        ShapeRef base = is_power ? parts[0] : factor;
        // A factor that is not a power counts as its own base with exponent 1.
        ShapeRef exponent = is_power ? parts[1] : one();
        // Bases are grouped by structural sameness, not by text as terms are.
        std::optional<std::size_t> index = group_index(grouping, base, Equality::Structural);
        if (!index) return false;
        if (*index == groups.size())
            groups.push_back({std::move(base), {std::move(exponent)}, factor});
        else
            groups[*index].exponents.push_back(std::move(exponent));
    }
    for (const BaseGroup& group : groups) {
        ShapeRef factor = merged_factor(group);
        if (!factor) return false;
        merged.push_back(std::move(factor));
    }
    return true;
}

ShapeRef ShapeSimplifier::merged_factor(const BaseGroup& group) {
    if (group.exponents.size() == 1) {
        // A single exponent of 1 leaves the base. Any other exponent is simplified as the original
        // factor.
        if (is_integer(*group.exponents.front(), 1)) return group.base;
        return simplify(group.first_factor);
    }
    // Several exponents are added. An exact total of 1 gives the base back.
    ShapeRef exponent = sum(group.exponents);
    if (!exponent) return nullptr;
    if (is_integer(*exponent, 1)) return group.base;
    return merged_power(group.base, exponent);
}

ShapeRef ShapeSimplifier::merged_power(const ShapeRef& base, const ShapeRef& exponent) {
    if (exponent->kind == Kind::Runtime) {
        // A Runtime exponent is guarded to differ from 0 at run time, so no zero power of an
        // unbounded base arises there.
        guard_not(exponent, 0.0);  // a zero exponent on a base without bound has no value
    } else if (exponent->known.is_number() && exponent->known.as_number().is_exactly(0)) {
        // An exact zero exponent on a base with runtime parts cannot be decided, so the replay
        // stops. On an unbounded known base it is undefined.
        if (is_dynamic(*base)) return nullptr;
        if (is_unbounded(base->known)) return known_shape(Expression::undefined());
    }
    return power(base, exponent);
}

// ---- Powers (simplify_power) ----

ShapeRef ShapeSimplifier::power(const ShapeRef& base, const ShapeRef& exponent) {
    check_stack_depth();
    // Base and exponent are simplified first, each failure ending the replay.
    ShapeRef b = simplify(base);
    if (!b) return nullptr;
    ShapeRef e = simplify(exponent);
    if (!e) return nullptr;
    // Both known: delegated to simplify_power.
    if (!is_dynamic(*b) && !is_dynamic(*e)) return known_shape(simplify_power(b->known, e->known));
    // An undefined base or exponent stops the replay.
    if (is_undefined(*b) || is_undefined(*e)) return nullptr;
    if (is_exponent_one(*e)) return b;
    // The exponent 0 gives 1 here; exact zero on unbounded bases was handled by merged_power.
    if (is_integer(*e, 0)) return one();
    switch (kind_of(*b)) {
        case ExprKind::Number:
            // The exponent is not a known number here: only 1 as a base
            // gives a value.  A Float base is never raised.
            if (is_integer(*b, 1)) return one();
            break;
        case ExprKind::Mul: return power_of_product(b, e);
        case ExprKind::Pow: return power_of_power(b, e);
        case ExprKind::Function: {
            std::vector<ShapeRef> args = parts_of(b);
            // sqrt(y)^2 gives y back.
            if (function_name_of(*b) == "sqrt" && args.size() == 1 && is_integer(*e, 2)) return args.front();
            break;
        }
        default: break;
    }
    // No rule applied: the power is kept and marked settled.
    return compound_shape(Kind::Pow, {b, e}, true);
}

// (f1·f2·…)^k = f1^k·f2^k·… for a positive Integer k.
ShapeRef ShapeSimplifier::power_of_product(const ShapeRef& b, const ShapeRef& e) {
    // Distributing needs a known Integer exponent of at least 1; (x·y)^2 becomes x^2·y^2.
    bool distributes = !is_dynamic(*e) && e->known.is_number() && e->known.as_number().is_integer() &&
                       e->known.as_number().as_integer() >= 1;
    if (!distributes) return compound_shape(Kind::Pow, {b, e}, true);
    // The factors must come in a known order to be raised in turn.
    if (!order_known(*b)) return nullptr;
    std::vector<ShapeRef> powers;
    for (const ShapeRef& factor : parts_of(b)) {
        ShapeRef p = power(factor, e);
        if (!p) return nullptr;
        powers.push_back(std::move(p));
    }
    // The powers are multiplied again so numbers fold and like bases merge.
    return product(powers);
}

// (x^a)^e = x^(a·e) where the power rule allows it for every x.  What is
// not known when compiling is stood in for when asking the rule: an outer
// exponent that is no known number by a symbol, an inner one by a number
// above 1 in magnitude (then only an integer outer exponent multiplies).
ShapeRef ShapeSimplifier::power_of_power(const ShapeRef& b, const ShapeRef& e) {
    std::vector<ShapeRef> parts = parts_of(b);
    const ShapeRef& inner = parts[1];
    // An exponent with runtime parts is asked about as a symbol.
    Expression outer = is_dynamic(*e) ? Expression::symbol("\x01e") : e->known;
    // An inner exponent with runtime parts is asked about as 2, so only an outer Integer exponent
    // passes.
    bool multiplies = powers_multiply(is_dynamic(*inner) ? Expression::integer(2) : inner->known, outer);
    // A Runtime inner exponent multiplies when it lies within (-1, 1).
    if (!multiplies && inner->kind == Kind::Runtime) return nullptr;
    if (!multiplies) return compound_shape(Kind::Pow, {b, e}, true);
    // The new exponent is inner·outer, built as a product so it folds.
    ShapeRef exponent = product({inner, e});
    if (!exponent) return nullptr;
    return power(parts[0], exponent);
}

// ---- Calls (simplify_function) ----

ShapeRef ShapeSimplifier::call(const std::string& name, const std::vector<ShapeRef>& args_in) {
    check_stack_depth();
    // All known: delegated to simplify_function.
    if (all_known(args_in)) return known_shape(simplify_function(name, expressions(args_in)));
    std::vector<ShapeRef> args;
    for (const ShapeRef& a : args_in) {
        ShapeRef value = simplify(a);
        if (!value) return nullptr;
        args.push_back(std::move(value));
    }
    // The arguments may become fully known once simplified.
    if (all_known(args)) return known_shape(simplify_function(name, expressions(args)));
    if (args.size() == 1 && kind_of(*args[0]) == ExprKind::Function) {
        // exp(ln(y)), exp(log(y)), ln(exp(y)) and log(exp(y)) give y.
        std::vector<ShapeRef> inner_args = parts_of(args[0]);
        const std::string& inner = function_name_of(*args[0]);
        bool undoes = (name == "exp" && (inner == "ln" || inner == "log")) ||
                      ((name == "ln" || name == "log") && inner == "exp");
        // These pairs undo each other on a single argument; for example, exp(ln(y)) gives y.
        if (undoes && inner_args.size() == 1) return inner_args.front();
    }
    // All numeric arguments: the call is evaluated at run time by a Call instruction. Runtime
    // arguments are passed as slots and known ones as values.
    if (std::all_of(args.begin(), args.end(), [](const ShapeRef& a) { return is_number(*a); })) {
        Instruction value{Instruction::Op::Call};
        value.name = name;
        value.door = CallDoor::Plain;
        for (const ShapeRef& a : args)
            value.arguments.push_back(a->kind == Kind::Runtime ? CallArgument{Operand::of_slot(a->slot)}
                                                              : CallArgument{std::nullopt, a->known});
        return program_.emit(std::move(value));
    }
    // A non-numeric argument survives only for the names keeps_symbolic_argument lists.
    if (!keeps_symbolic_argument(name, args.size())) return nullptr;
    return call_shape(name, std::move(args), true);
}

}  // namespace zentrope::numeric_program
