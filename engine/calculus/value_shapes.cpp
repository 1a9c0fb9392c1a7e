/*
 * Builds, compares and orders shapes: expression trees whose leaves may be Runtime Floats, known
 * only when the program runs, beside Known subtrees held as ordinary expressions. Accessors such
 * as kind_of, parts_of and function_name_of let callers read a Known expression and a dynamic
 * compound alike. sameness decides equality, answering Conditional with the operand pairs that
 * must hold equal values at run time, or Unknown when operand order is not fixed. sameness_key
 * hashes to a fixed depth, giving every Runtime leaf and every known Float one key so a
 * Conditional pair never splits across keys. order follows canonical_order on shapes and hands
 * number and text comparisons it cannot settle statically to an OrderResolver.
 */
#include "calculus/value_shapes.hpp"

#include <cmath>
#include <compare>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/expression/eval_numeric.hpp"
#include "core/expression/ordering.hpp"
#include "core/expression/structural_text.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope::numeric_program {

// A whole expression as a shape; its parts are not stored but rebuilt from the expression by
// parts_of when asked.
ShapeRef known_shape(Expression e) {
    auto s = std::make_shared<Shape>();
    s->known = std::move(e);
    return s;
}

// A leaf standing for the Float in `slot` at run time; is_number and is_float_number count it as a
// Float.
ShapeRef runtime_shape(std::size_t slot) {
    auto s = std::make_shared<Shape>();
    s->kind = Shape::Kind::Runtime;
    s->slot = slot;
    return s;
}

// With order_known false, sameness answers Unknown, key_to_depth skips the parts and
// placeholder_expression gives no expression.
ShapeRef compound_shape(Shape::Kind kind, std::vector<ShapeRef> parts, bool settled, bool order_known) {
    auto s = std::make_shared<Shape>();
    s->kind = kind;
    s->parts = std::move(parts);
    s->settled = settled;
    s->order_known = order_known;
    return s;
}

ShapeRef call_shape(std::string name, std::vector<ShapeRef> args, bool settled) {
    auto s = std::make_shared<Shape>();
    s->kind = Shape::Kind::Call;
    s->name = std::move(name);
    s->parts = std::move(args);
    s->settled = settled;
    return s;
}

// Runtime reads as Number because it stands for a Float; Known reports its expression's own kind.
ExprKind kind_of(const Shape& s) {
    switch (s.kind) {
        case Shape::Kind::Known: return s.known.kind();
        case Shape::Kind::Runtime: return ExprKind::Number;
        case Shape::Kind::Add: return ExprKind::Add;
        case Shape::Kind::Mul: return ExprKind::Mul;
        case Shape::Kind::Pow: return ExprKind::Pow;
        case Shape::Kind::Call: return ExprKind::Function;
    }
    return ExprKind::Number;
}

bool is_number(const Shape& s) { return s.kind == Shape::Kind::Runtime || (!is_dynamic(s) && s.known.is_number()); }

bool is_float_number(const Shape& s) {
    return s.kind == Shape::Kind::Runtime || (!is_dynamic(s) && s.known.is_number() && s.known.as_number().is_float());
}

// Only a Known shape can be a given integer; a Runtime value is never taken for one.
bool is_integer(const Shape& s, std::int64_t value) { return !is_dynamic(s) && s.known.is_integer(value); }

// For a Known shape each child is wrapped afresh on every call, so these parts never share
// pointers between calls; atoms give an empty list.
std::vector<ShapeRef> parts_of(const ShapeRef& s) {
    if (is_dynamic(*s)) return s->parts;
    const Expression& e = s->known;
    std::vector<ShapeRef> parts;
    auto add_all = [&](const ExprList& list) {
        for (const Expression& child : list) parts.push_back(known_shape(child));
    };
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: add_all(e.operands()); break;
        case ExprKind::Pow:
            parts.push_back(known_shape(e.base()));
            parts.push_back(known_shape(e.exponent()));
            break;
        case ExprKind::Function: add_all(e.function_args()); break;
        default: break;
    }
    return parts;
}

const std::string& function_name_of(const Shape& s) { return is_dynamic(s) ? s.name : s.known.function_name(); }

bool order_known(const Shape& s) { return !is_dynamic(s) || s.order_known; }

// Expects a Runtime shape or a Known Float number.
Operand float_operand(const Shape& s) {
    if (s.kind == Shape::Kind::Runtime) return Operand::of_slot(s.slot);
    return Operand::of_constant(s.known.as_number().as_float());
}

// ---- Sameness ----

namespace {

using Verdict = Sameness::Verdict;

Sameness verdict(Verdict v) { return Sameness{v, {}}; }

bool known_same(const Expression& a, const Expression& b, Equality mode) {
    return mode == Equality::Text ? same_structural_text(a, b) : a == b;
}

// A Runtime Float against a number.  Runtime values are finite (the program
// stops at any other), so only a finite Float can be the same.
Sameness runtime_against(const Shape& runtime, const Shape& other) {
    // Two Runtime leaves of one slot are the same value; different slots are equal only if their
    // run-time values are.
    if (other.kind == Shape::Kind::Runtime) {
        if (other.slot == runtime.slot) return verdict(Verdict::Same);
        return Sameness{Verdict::Conditional, {float_operand(runtime), float_operand(other)}};
    }
    const Number& n = other.known.as_number();
    // A rational, or an infinite or NaN Float, can never equal a finite run-time Float. Example:
    // slot 2 against Float 1.5 gives Conditional with the pair (slot 2, constant 1.5).
    if (!n.is_float() || !std::isfinite(n.as_float())) return verdict(Verdict::Different);
    return Sameness{Verdict::Conditional, {float_operand(runtime), float_operand(other)}};
}

}  // namespace

Sameness sameness(const ShapeRef& a, const ShapeRef& b, Equality mode) {
    check_stack_depth();
    if (!is_dynamic(*a) && !is_dynamic(*b))
        return verdict(known_same(a->known, b->known, mode) ? Verdict::Same : Verdict::Different);
    // Pointer identity is enough only because a Runtime leaf can never be NaN, so x equals x.
    if (a.get() == b.get()) return verdict(Verdict::Same);  // runtime values are never NaN
    if (is_number(*a) && is_number(*b))
        return a->kind == Shape::Kind::Runtime ? runtime_against(*a, *b) : runtime_against(*b, *a);
    ExprKind kind = kind_of(*a);
    if (kind != kind_of(*b)) return verdict(Verdict::Different);
    if (kind == ExprKind::Function && function_name_of(*a) != function_name_of(*b)) return verdict(Verdict::Different);
    std::vector<ShapeRef> x = parts_of(a);
    std::vector<ShapeRef> y = parts_of(b);
    if (x.size() != y.size()) return verdict(Verdict::Different);
    // Without a fixed order the operands cannot be paired position by position.
    if (!order_known(*a) || !order_known(*b)) return verdict(Verdict::Unknown);
    Sameness result;
    bool unknown = false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        Sameness part = sameness(x[i], y[i], mode);
        switch (part.verdict) {
            case Verdict::Different: return part;
            // Unknown is remembered but the scan goes on, so a later Different still decides.
            case Verdict::Unknown: unknown = true; break;
            case Verdict::Conditional:
                result.pairs.insert(result.pairs.end(), part.pairs.begin(), part.pairs.end());
                break;
            case Verdict::Same: break;
        }
    }
    // Unknown outranks Conditional, since the collected pairs would not cover the unsettled part.
    if (unknown) return verdict(Verdict::Unknown);
    result.verdict = result.pairs.empty() ? Verdict::Same : Verdict::Conditional;
    return result;
}

namespace {

// Folds v into h in an order-sensitive way, so the same parts in other positions give another key.
std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

// Looks a few levels deep; below that, shapes of one kind hash alike.
std::size_t key_to_depth(const ShapeRef& s, int depth) {
    constexpr std::size_t kFloat = 0x51ED270B27B6C5A3ull;
    // Runtime leaves and known Floats share kFloat because sameness can find them Conditionally
    // equal.
    if (s->kind == Shape::Kind::Runtime) return kFloat;
    const ExprKind kind = kind_of(*s);
    std::size_t h = static_cast<std::size_t>(kind) * 0x100000001B3ull;
    if (!is_dynamic(*s)) {
        const Expression& e = s->known;
        switch (kind) {
            case ExprKind::Number: {
                // Equal numbers (==) share their kind and their value.
                const Number& n = e.as_number();
                if (n.is_float()) return kFloat;
                // Exact numbers hash by kind and nearest double, so equal numbers of one kind get
                // one key.
                double value = n.is_rational() ? rational_to_f64(n.as_rational()) : *to_f64(e);
                return mix(mix(h, static_cast<std::size_t>(n.kind())), std::hash<double>{}(value));
            }
            case ExprKind::Symbol: return mix(h, std::hash<std::string_view>{}(e.as_symbol().text()));
            case ExprKind::Constant: return mix(h, static_cast<std::size_t>(e.as_constant()));
            case ExprKind::Add:
            case ExprKind::Mul:
            case ExprKind::Pow:
            case ExprKind::Function: break;
            // Kinds not listed hash by kind alone.
            default: return h;
        }
    }
    if (kind == ExprKind::Function) h = mix(h, std::hash<std::string>{}(function_name_of(*s)));
    std::vector<ShapeRef> parts = parts_of(s);
    // The part count is mixed even when the parts themselves are not, matching sameness's size
    // check.
    h = mix(h, parts.size());
    // Operands whose order is not known may pair up otherwise: not looked at.
    if (depth == 0 || !order_known(*s)) return h;
    for (const ShapeRef& part : parts) h = mix(h, key_to_depth(part, depth - 1));
    return h;
}

}  // namespace

// Depth 3 lets the root and the next three levels add their parts; nodes below contribute only
// kind, name and part count.
std::size_t sameness_key(const ShapeRef& s) { return key_to_depth(s, 3); }

// ---- Order ----

namespace {

Order from_ordering(std::weak_ordering o) {
    return o < 0 ? Order::Less : o > 0 ? Order::Greater : Order::Equivalent;
}

// A Float no expression holds in practice; a text that happens to contain it
// is caught by counting the holes.
double placeholder(std::size_t slot) { return std::ldexp(1.0 + static_cast<double>(2 * slot + 1) * 0x1p-44, -1005); }

// slot_of_digits maps a placeholder's rendered digits back to its slot; runtime_leaves counts
// every Runtime leaf met, repeats of a slot included.
struct Placeholders {
    std::unordered_map<std::string, std::size_t> slot_of_digits;
    std::size_t runtime_leaves = 0;
};

std::optional<Expression> placeholder_expression(const ShapeRef& s, Placeholders& p) {
    check_stack_depth();
    switch (s->kind) {
        case Shape::Kind::Known: return s->known;
        case Shape::Kind::Runtime: {
            double value = placeholder(s->slot);
            p.slot_of_digits.emplace(float_digits(value), s->slot);
            ++p.runtime_leaves;
            return Expression::float_value(value);
        }
        default: break;
    }
    // An unordered compound has no single expression form, so no text can be built.
    if (!s->order_known) return std::nullopt;
    ExprList parts;
    for (const ShapeRef& part : s->parts) {
        std::optional<Expression> e = placeholder_expression(part, p);
        if (!e) return std::nullopt;
        parts.push_back(std::move(*e));
    }
    switch (s->kind) {
        case Shape::Kind::Add: return Expression::make_add(std::move(parts));
        case Shape::Kind::Mul: return Expression::make_mul(std::move(parts));
        case Shape::Kind::Pow: return Expression::make_pow(parts[0], parts[1]);
        default: return Expression::function(s->name, std::move(parts));
    }
}

// The structural text of a shape with a hole where each Runtime Float's
// digits stand.  It is rendered from the shape built as an expression with a
// placeholder Float per slot, so the text follows the engine's own format.
std::optional<HoleyText> holey_text(const ShapeRef& s) {
    Placeholders p;
    std::optional<Expression> e = placeholder_expression(s, p);
    if (!e) return std::nullopt;
    const std::string text = structural_text(*e);
    constexpr std::string_view kOpen = "Number(Float(";
    HoleyText pieces;
    std::size_t holes = 0;
    std::size_t start = 0;  // of the static text not yet taken
    for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + 1)) {
        std::size_t digits = at + kOpen.size();
        std::size_t end = text.find(')', digits);
        if (end == std::string::npos) break;
        auto found = p.slot_of_digits.find(text.substr(digits, end - digits));
        // A Float whose digits match no placeholder is static text and stays in place.
        if (found == p.slot_of_digits.end()) continue;
        pieces.push_back({text.substr(start, digits - start)});
        pieces.push_back({{}, true, found->second});
        // Starting at the ')' keeps the closing bracket in the next static piece.
        start = end;
        ++holes;
    }
    pieces.push_back({text.substr(start)});
    // Each Runtime leaf must give exactly one hole; two leaves of one slot need two. Any other
    // count means some text matched a placeholder by chance, or a placeholder never showed.
    if (holes != p.runtime_leaves) return std::nullopt;
    return pieces;
}

// Knows no slot's digits, so compare_texts decides only where static text differs.
DigitsOf no_digits() {
    return [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
}

bool is_compound(ExprKind kind) { return kind == ExprKind::Add || kind == ExprKind::Mul; }

// Parts compare pairwise and the first difference decides; when one list is a prefix of the other,
// the shorter comes first, so f(x) is Less than f(x, y).
Order order_of_arguments(const ShapeRef& a, const ShapeRef& b, OrderResolver& resolver) {
    std::vector<ShapeRef> x = parts_of(a);
    std::vector<ShapeRef> y = parts_of(b);
    auto noncommutative = [](const ShapeRef& s) { return !is_dynamic(*s) && s->known.is_noncommutative(); };
    for (const auto* list : {&x, &y})
        for (const ShapeRef& s : *list)
            if (noncommutative(s)) return Order::Equivalent;
    for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k) {
        Order o = order(x[k], y[k], resolver);
        if (o != Order::Equivalent) return o;
    }
    return from_ordering(x.size() <=> y.size());
}

// The first operand of a sum or product, when it stands first for every value.
ShapeRef first_operand(const ShapeRef& s) {
    std::vector<ShapeRef> parts = parts_of(s);
    if (parts.empty()) return nullptr;
    // When order is not known only a leading number stays first, since numbers lead in any order.
    if (!order_known(*s) && !is_number(*parts.front())) return nullptr;  // numbers always lead
    return parts.front();
}

}  // namespace

// Follows canonical_order step by step.
Order order(const ShapeRef& a, const ShapeRef& b, OrderResolver& resolver) {
    check_stack_depth();
    // Two Known shapes go straight to the engine's canonical_order.
    if (!is_dynamic(*a) && !is_dynamic(*b)) return from_ordering(canonical_order(a->known, b->known));
    if (is_number(*a)) {
        if (!is_number(*b)) return Order::Less;
        bool same_slot = a->kind == Shape::Kind::Runtime && b->kind == Shape::Kind::Runtime && a->slot == b->slot;
        // Distinct number values are ordered by the resolver, which can compare run-time values.
        return same_slot ? Order::Equivalent : resolver.numbers(*a, *b);
    }
    if (is_number(*b)) return Order::Greater;
    const ExprKind ka = kind_of(*a), kb = kind_of(*b);
    // Dynamic shapes are never symbols, so a Known symbol on one side decides.
    if (kb == ExprKind::Symbol) return Order::Greater;
    if (ka == ExprKind::Symbol) return Order::Less;
    // Every other kind comes before Mul and Mul before Add; a Pow against a Mul is Less, a Mul
    // against an Add is Less, and two of one compound kind fall through.
    for (ExprKind compound : {ExprKind::Add, ExprKind::Mul}) {
        if (kb == compound && ka != compound) return Order::Less;
        if (ka == compound && kb != compound) return Order::Greater;
        if (ka == compound) break;
    }
    // Two sums or two products compare by first operands; Unknown if either first operand may
    // change with the values.
    if (is_compound(ka)) {
        ShapeRef x = first_operand(a);
        ShapeRef y = first_operand(b);
        if (!x || !y) return Order::Unknown;
        return order(x, y, resolver);
    }
    if (ka == ExprKind::Function && kb == ExprKind::Function) {
        int by_name = function_name_of(*a).compare(function_name_of(*b));
        if (by_name != 0) return by_name < 0 ? Order::Less : Order::Greater;
        return order_of_arguments(a, b, resolver);
    }
    // A call comes after every remaining non-compound kind.
    if (ka == ExprKind::Function) return Order::Greater;
    if (kb == ExprKind::Function) return Order::Less;
    // Other kinds compare by structural text with holes; where the holes leave it open, the
    // resolver decides from the run-time digits.
    std::optional<HoleyText> x = holey_text(a);
    std::optional<HoleyText> y = holey_text(b);
    if (!x || !y) return Order::Unknown;
    Order by_text = compare_texts(*x, *y, no_digits());
    return by_text == Order::Unknown ? resolver.texts(*x, *y) : by_text;
}

}  // namespace zentrope::numeric_program
