// Sums: flatten, fold the numbers, merge like terms, apply sin² + cos² = 1,
// and sort.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/operand_log.hpp"
#include "core/expression/ordering.hpp"
#include "core/expression/wide_forms.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_id.hpp"
#include "matrices/unified/matrix.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/arithmetic_steps.hpp"
#include "simplify/arithmetic/helpers/canonical_join.hpp"
#include "simplify/arithmetic/helpers/key_index.hpp"
#include "simplify/arithmetic/helpers/numeric_fold.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"
#include "simplify/canonical.hpp"

namespace zentrope {
namespace {

// The number and the sum of a two-factor product number·sum (either order).
std::optional<std::pair<const Expression*, const Expression*>> number_times_sum(const Expression& e) {
    if (!e.is_mul() || e.operands().size() != 2) return std::nullopt;
    const Expression& a = e.operands()[0];
    const Expression& b = e.operands()[1];
    if (a.is_number() && b.is_add()) return std::pair{&a, &b};
    if (b.is_number() && a.is_add()) return std::pair{&b, &a};
    return std::nullopt;
}

// Nested sums are spliced in; a number times a sum is distributed, its
// products going straight to the term list.
ExprList flatten_terms(const ExprList& terms) {
    ExprList flat;
    flat.reserve(terms.size());
    for_each_spliced_operand(terms, ExprKind::Add, [&](const Expression& term) {
        if (auto parts = number_times_sum(term)) {
            for (const Expression& t : parts->second->operands())
                flat.push_back(simplify_multiplication({*parts->first, t}));
        } else {
            flat.push_back(term);
        }
    });
    return flat;
}

// A term as the sum received it and its simplified value.
struct SumTerm {
    Expression original;
    Expression value;
};

// Adds the value of a term to `out`.  A value that is a sum, or a number
// times a sum, is spliced in term by term (its terms are values already), so
// that the result is as flat as simplifying it again would make it.
void append_term_value(std::vector<SumTerm>& out, const Expression& original, Expression value) {
    check_stack_depth();
    if (value.is_add()) {
        for (const Expression& t : value.operands()) append_term_value(out, t, t);
    } else if (auto parts = number_times_sum(value)) {
        for (const Expression& t : parts->second->operands()) {
            Expression product = simplify_multiplication({*parts->first, t});
            append_term_value(out, product, product);
        }
    } else {
        out.push_back({original, std::move(value)});
    }
}

std::optional<Expression> absorbing_undefined_value(const std::vector<SumTerm>& terms) {
    auto undefined = [](const SumTerm& t) { return is_undefined_value(t.value); };
    if (std::none_of(terms.begin(), terms.end(), undefined)) return std::nullopt;
    ExprList values;
    for (const SumTerm& t : terms) values.push_back(t.value);
    return absorbing_undefined(values);
}

bool is_number_exactly(const Expression& e, std::int64_t value) {
    return e.is_number() && e.as_number().is_exactly(value);
}

// The nested product [c, base] that a sum holds for a term c·base.
Expression nested_term(Expression coefficient, Expression base) {
    ExprList factors;
    factors.reserve(2);
    factors.push_back(std::move(coefficient));
    factors.push_back(std::move(base));
    return Expression::make_mul(std::move(factors));
}

// The coefficient of a simplified term and the part that its like terms
// share (split_term_coefficient), read off the term without building
// anything: a product with a number in front splits into that number and
// the other factors (one factor, or a run of several whose product is the
// base); any other term is 1 times itself.
struct TermParts {
    const Expression* coefficient;
    const Expression* base = nullptr;  // the base, when it is one node
    std::span<const Expression> run;   // else the factors whose product it is
    std::uint64_t key;                 // the structure hash of the base
};

TermParts term_parts(const Expression& term) {
    if (term.is_mul() && term.operands().size() >= 2 && term.operands().front().is_number()) {
        const ExprList& factors = term.operands();
        if (factors.size() == 2) return {&factors[0], &factors[1], {}, factors[1].structure_hash()};
        std::span<const Expression> run(factors.data() + 1, factors.size() - 1);
        return {&factors[0], nullptr, run, Expression::list_structure_hash(ExprKind::Mul, run)};
    }
    return {&shared_one(), &term, {}, term.structure_hash()};
}

// Whether a node has the structural text of the base of `parts`.
bool is_base_of(const Expression& node, const TermParts& parts) {
    if (parts.base) return same_structural_text(node, *parts.base);
    if (node.structure_hash() != parts.key || !node.is_mul() || node.operands().size() != parts.run.size()) return false;
    for (std::size_t i = 0; i < parts.run.size(); ++i)
        if (!same_structural_text(node.operands()[i], parts.run[i])) return false;
    return true;
}

bool same_base(const TermParts& a, const TermParts& b) {
    if (a.key != b.key) return false;
    if (a.base) return is_base_of(*a.base, b);
    if (b.base) return is_base_of(*b.base, a);
    if (a.run.size() != b.run.size()) return false;
    for (std::size_t i = 0; i < a.run.size(); ++i)
        if (!same_structural_text(a.run[i], b.run[i])) return false;
    return true;
}

Expression base_node(const TermParts& parts) {
    if (parts.base) return *parts.base;
    return Expression::make_mul(ExprList(parts.run.begin(), parts.run.end()));
}

// Like terms: the term that opened the group and the coefficients of the
// terms that joined it.
struct TermGroup {
    const SumTerm* opener;
    TermParts parts;
    ExprList later_coefficients;
};

// The term of one coefficient and a base, as a sum holds it: the base alone
// for the coefficient 1, else nested, so that a base that is a product stays
// the second factor.
Expression term_of_coefficient(Expression coefficient, const Expression& base) {
    if (coefficient.is_integer(1)) return base;
    return nested_term(std::move(coefficient), base);
}

// What like terms merge into: one term, nothing when they cancel exactly,
// or, where the sum of their coefficients would leave the double range (the
// coefficients' numbers stay apart), no merging at all.
struct MergedTerms {
    std::optional<Expression> term;
    bool stay_apart = false;
};

// Like terms with these coefficients (two or more) and this base.
MergedTerms term_of_coefficients(const Expression& base, const ExprList& coefficients) {
    Expression sum = simplify_addition(coefficients);
    if (is_undefined_value(sum)) return {sum};  // NaN·base is NaN
    if (sum.is_add()) return {std::nullopt, true};
    if (is_number_exactly(sum, 0)) {
        // Terms without bound do not cancel: ∞ - ∞ has no value.
        if (is_unbounded(base)) return {Expression::undefined()};
        return {};
    }
    if (is_number_exactly(sum, 1)) return {base};
    return {nested_term(std::move(sum), base)};
}

// The nested form [c, [f1, f2, …]] of a term c·f1·f2·… that is canonical:
// simplifying it gives that term, and grouping it again in a sum rebuilds it
// as itself (regroups_to_itself), which is known here without checking.
Expression grouped_as_itself(Expression nested, const Expression& term) {
    if (!detail::canonical_marks_enabled() || !term.has_flag(Expression::Canonical)) return nested;
    nested.remember_simplification(term);
    return std::move(nested).with_flag(Expression::GroupsAsItself);
}

// The term of a group of one term.
Expression single_term(const TermGroup& group) {
    const Expression& c = *group.parts.coefficient;
    if (c.is_integer(1)) return base_node(group.parts);
    // A two-factor product [c, base] is rebuilt as itself: keep its node.
    const Expression& term = group.opener->value;
    if (term.is_mul() && term.operands().size() == 2) return term;
    // A longer product is rebuilt nested, [c, [the other factors]]; when
    // the term came in as exactly that, keep the incoming node, so that
    // its remembered simplification serves the next sum it enters.
    const Expression& original = group.opener->original;
    if (original.is_mul() && original.operands().size() == 2 && detail::identical(original.operands()[0], c) &&
        is_base_of(original.operands()[1], group.parts))
        return grouped_as_itself(original, term);
    return grouped_as_itself(nested_term(c, base_node(group.parts)), term);
}

// Appends the term of a group to `out`: its like terms merged (nothing when
// they cancel), or each of them when their coefficients stay apart.
void append_group_term(ExprList& out, const TermGroup& group) {
    const Expression& c = *group.parts.coefficient;
    if (!group.later_coefficients.empty()) {
        ExprList coefficients{c};
        coefficients.insert(coefficients.end(), group.later_coefficients.begin(), group.later_coefficients.end());
        Expression base = base_node(group.parts);
        MergedTerms merged = term_of_coefficients(base, coefficients);
        if (merged.term) out.push_back(std::move(*merged.term));
        if (merged.stay_apart)
            for (Expression& coefficient : coefficients)
                out.push_back(term_of_coefficient(std::move(coefficient), base));
        return;
    }
    out.push_back(single_term(group));
}

// Like terms share the structural text of their non-numeric part; groups
// keep the order in which their key first occurred.  The texts are compared
// through their hashes and a tree walk, never rendered.  Returns whether no
// two terms were like terms.
bool append_grouped_terms(ExprList& out, const std::vector<SumTerm>& values) {
    std::vector<TermGroup> groups;
    groups.reserve(values.size());
    // A short sum is grouped by a linear scan; a long one through an index.
    constexpr std::size_t kIndexFrom = 16;
    std::optional<KeyIndex> index;
    if (values.size() >= kIndexFrom) index.emplace(values.size());
    auto find_group = [&](const TermParts& parts) -> std::optional<std::size_t> {
        auto same = [&](std::size_t g) { return same_base(groups[g].parts, parts); };
        if (index) return index->find(parts.key, same);
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (same(g)) return g;
        return std::nullopt;
    };
    for (const SumTerm& term : values) {
        poll_stop_request();
        TermParts parts = term_parts(term.value);
        if (auto g = find_group(parts)) {
            groups[*g].later_coefficients.push_back(*parts.coefficient);
        } else {
            if (index) index->insert(parts.key, groups.size());
            groups.push_back({&term, parts, {}});
        }
    }
    bool apart = true;
    for (const TermGroup& group : groups) {
        apart &= group.later_coefficients.empty();
        append_group_term(out, group);
    }
    return apart;
}

// The argument a when `term` is f(a)^2: exactly the Integer 2 as exponent,
// a call of f with one argument as base.
const Expression* squared_argument(const Expression& term, FunctionId f) {
    if (!term.is_pow() || !term.exponent().is_integer(2)) return nullptr;
    const Expression& base = term.base();
    if (!is_call(base, f) || base.function_args().size() != 1) return nullptr;
    return &base.function_args().front();
}

// The first pair of positions i < j holding sin(a)^2 and cos(a)^2, in either
// order, with structurally equal arguments.
std::optional<std::pair<std::size_t, std::size_t>> find_pythagorean_pair(const ExprList& terms) {
    struct Square {
        std::size_t position;
        bool is_sine;
        const Expression* argument;
    };
    std::vector<Square> squares;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (const Expression* a = squared_argument(terms[i], FunctionId::Sin))
            squares.push_back({i, true, a});
        else if (const Expression* b = squared_argument(terms[i], FunctionId::Cos))
            squares.push_back({i, false, b});
    }
    for (std::size_t i = 0; i < squares.size(); ++i)
        for (std::size_t j = i + 1; j < squares.size(); ++j)
            if (squares[i].is_sine != squares[j].is_sine && *squares[i].argument == *squares[j].argument)
                return std::pair{squares[i].position, squares[j].position};
    return std::nullopt;
}

// The binary exponent of half a unit in the last place of the finite
// double `part` (0 has the subnormals' last place), for a change towards
// zero or away from it: towards 0 from a power of two the doubles lie twice
// as close.
std::int64_t half_last_place_exponent(double part, bool towards_zero) {
    const int binade = std::max(std::ilogb(part), -1022);
    std::int64_t last_place = binade - 52;
    if (towards_zero && binade > -1022 && std::fabs(part) == std::ldexp(1.0, binade)) --last_place;
    return last_place - 1;
}

// Bounds on the terms of numbers beside a finite float part, from their
// wide values: the sum of their sizes in units of half a unit in the part's
// last place (each |term| < 2^exponent), and whether one leans towards 0.
struct TermBounds {
    long double size = 0;
    bool towards_zero = false;
};
std::optional<TermBounds> term_bounds(double part, const std::vector<const Expression*>& terms) {
    const std::int64_t away_limit = half_last_place_exponent(part, false);
    TermBounds bounds;
    for (const Expression* term : terms) {
        const std::optional<WideReal> value = float_numbers_value(*term);
        if (!value) return std::nullopt;
        if (value->is_zero()) continue;
        const std::int64_t units = std::clamp<std::int64_t>(value->exponent() - away_limit, -20000, 20000);
        bounds.size += std::ldexp(1.0L, static_cast<int>(units));
        bounds.towards_zero = bounds.towards_zero || value->is_negative() != (part < 0);
    }
    return bounds;
}

// The float the float part of a sum becomes when it absorbs its terms made
// only of numbers with a float among them (a product kept apart, a float
// times a power of numbers), or nothing when they stay.  They go all
// together or all stay, so that no term that goes can decide, with one that
// stays, how the sum rounds (1.16e-69 - 0.5^282 + 1.5·0.5^283), and a term
// that cancels the float part (1.0 - 3.0^2/9 + 1e-310) keeps the tiny ones.
// Terms within a few units of the last place of a normal part are rounded
// into it once, as IEEE addition rounds them: a sum written one term after
// another then rounds each addition in turn.  A subnormal part or a zero
// takes them in only where a double is their exact sum, as a fold of
// numbers keeps its value below the normal doubles: such a sum keeps its
// terms, written flat too, and `evaluate` adds them exactly and rounds once
// (naming the underflow where that gives 0).  So a flat sum rounds each
// addition while its part is normal, and once from where it became
// subnormal.  A sum beyond the largest double keeps its terms too (evaluate
// names the overflow), and an infinite part absorbs every finite term.
std::optional<double> float_part_after_absorbing(const Expression& number,
                                                 const std::vector<const Expression*>& terms) {
    if (terms.empty() || !number.is_number() || !number.as_number().is_float()) return std::nullopt;
    const double part = number.as_number().as_float();
    if (std::isnan(part)) return std::nullopt;
    if (std::isinf(part)) {
        const bool all_finite = std::all_of(terms.begin(), terms.end(),
                                            [](const Expression* t) { return float_numbers_value(*t).has_value(); });
        return all_finite ? std::optional<double>(part) : std::nullopt;
    }
    // Terms far larger together than the part's last place stay without a
    // closer look (cancelling one another, they may stay where they could
    // go); the others are added exactly, or where one is too large to read
    // exactly, bounded.
    const std::optional<TermBounds> bounds = term_bounds(part, terms);
    if (!bounds || bounds->size > 16) return std::nullopt;
    mpq_class total(part);
    for (const Expression* term : terms) {
        std::optional<ExactForm> value = exact_numbers_value(*term);
        if (!value) {
            // Below half a unit in the last place, on the side they lean to
            // (towards 0 from a power of two the doubles lie twice as close).
            const bool halved = bounds->towards_zero && half_last_place_exponent(part, true) <
                                                            half_last_place_exponent(part, false);
            const bool unchanged = bounds->size <= (halved ? 0.5L : 1.0L);
            return unchanged && std::isnormal(part) ? std::optional<double>(part) : std::nullopt;
        }
        ensure_room_for(total, value->value, BigWork::Sum);
        total += value->value;
    }
    const double rounded = nearest_double(total);
    if (!std::isfinite(rounded)) return std::nullopt;
    if (std::isnormal(part) || mpq_class(rounded) == total) return rounded;
    return std::nullopt;
}

bool is_float_zero(const Expression& e) {
    return e.is_number() && e.as_number().is_float() && e.as_number().as_float() == 0.0;
}

// terms[0] is the sum's float part: the terms of numbers with a float among
// them that it absorbs are removed from terms[1, …) and rounded into it; the
// others keep their order.
void absorb_into_the_float_part(ExprList& terms) {
    std::vector<const Expression*> candidates;
    for (std::size_t i = 1; i < terms.size(); ++i)
        if (is_float_numbers_term(terms[i])) candidates.push_back(&terms[i]);
    const std::optional<double> part = float_part_after_absorbing(terms.front(), candidates);
    if (!part) return;
    if (*part != terms.front().as_number().as_float()) terms.front() = Expression::float_value(*part);
    std::size_t kept = 1;
    for (std::size_t i = 1; i < terms.size(); ++i)
        if (!is_float_numbers_term(terms[i])) terms[kept++] = std::move(terms[i]);
    terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(kept), terms.end());
}

Expression final_sum(ExprList terms) {
    if (terms.empty()) return Expression::integer(0);
    if (terms.size() == 1) return std::move(terms.front());
    bool fixed_order = std::any_of(terms.begin(), terms.end(), [](const Expression& t) { return t.is_noncommutative(); });
    if (!fixed_order) canonical_sort(terms);
    return Expression::make_add(std::move(terms));
}

// ---- Joining two canonical operands without the full step ----
//
// Parsing "a + b + c + …" and Python chains of + add one term at a time to a
// sum that is already canonical.  The full step would re-read every term,
// rebuild the like-term index and check the result once more, which makes a
// long chain quadratic with a large constant.  When the new term has no like
// term in the sum, the full step's answer is known: the sum's terms (each of
// which comes through grouping as the same node) with the new term, in the
// form grouping gives it, sorted in; and that result is itself canonical.  A
// new number is folded into the sum's number the same way.  A single term
// counts as a sum of one term.  Anything else takes the full step.
//
// What makes this sound: a sum marked canonical with two or more terms
// besides its number is a fixed point of the full step, so its number folds
// to itself, every term regroups as the same node, no two are like terms, no
// sin² + cos² pair is left and the terms are sorted.  Without NaN and
// noncommutative operands the order is consistent, so the stable sort of the
// full step puts a new term after (or, written first, before) the terms that
// rank equal to it.  A number joining a sum that holds terms of numbers takes
// the full step, which judges again what its float part takes in.

// The non-numeric part that like terms share, without building anything:
// the second factor of a two-factor product with a number in front, else the
// term itself.
const Expression& like_term_base(const Expression& term) {
    if (term.is_mul() && term.operands().size() == 2 && term.operands().front().is_number())
        return term.operands()[1];
    return term;
}

std::uint64_t like_term_key(const Expression& term) { return like_term_base(term).structure_hash(); }

bool are_like_terms(const Expression& a, const Expression& b) {
    const Expression& x = like_term_base(a);
    const Expression& y = like_term_base(b);
    return x.structure_hash() == y.structure_hash() && same_structural_text(x, y);
}

// A product of a number and two or more other factors: grouping rebuilds it
// as the nested product [c, [f1, f2, …]].
bool is_long_product_with_coefficient(const Expression& term) {
    return term.is_mul() && term.operands().size() >= 3 && term.operands().front().is_number();
}

bool is_pythagorean_square(const Expression& term) {
    return squared_argument(term, FunctionId::Sin) || squared_argument(term, FunctionId::Cos);
}

// The node a canonical term takes in a sum of two or more terms when it has
// no like term: the term itself, or for a longer product the nested form
// grouping builds, provided simplifying that form gives the term back (so
// that the sum stays a fixed point).
std::optional<Expression> grouped_form(const Expression& term) {
    if (!is_long_product_with_coefficient(term)) return term;
    const ExprList& factors = term.operands();
    Expression rest = Expression::make_mul(ExprList(factors.begin() + 1, factors.end()));
    Expression nested = nested_term(factors.front(), std::move(rest));
    // Simplifying the nested form splices it back into the term's own
    // factors and takes the very step that gave a canonical term back.
    if (term.has_flag(Expression::Canonical)) return grouped_as_itself(std::move(nested), term);
    // Marked only with a canonical (so remembered) simplification: the mark
    // vouches for the canonical flat product (Expression::simplify).
    const Expression value = nested.simplify();
    if (!value.has_flag(Expression::Canonical) || !detail::identical(value, term)) return std::nullopt;
    return std::move(nested).with_flag(Expression::GroupsAsItself);
}

// Whether a term of a canonical sum comes through the full step's grouping
// as the same node: a canonical term other than a longer product, or the
// nested form [c, [f1, f2, …]] whose simplification is c·f1·f2·… exactly.
bool regroups_to_itself(const Expression& old) {
    if (detail::is_known_canonical(old) && !is_long_product_with_coefficient(old)) return true;
    if (old.has_flag(Expression::GroupsAsItself)) return true;
    if (!old.is_mul() || old.operands().size() != 2 || !old.operands()[0].is_number() || !old.operands()[1].is_mul())
        return false;
    const Expression value = old.simplify();
    const ExprList& inner = old.operands()[1].operands();
    if (!value.has_flag(Expression::Canonical) || !value.is_mul() || value.operands().size() != inner.size() + 1)
        return false;
    const ExprList& flat = value.operands();
    if (!detail::identical(flat[0], old.operands()[0])) return false;
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (!detail::identical(flat[i + 1], inner[i])) return false;
    Expression(old).with_flag(Expression::GroupsAsItself);  // checked once per node
    return true;
}

// A term the shortcut can place: neither a sum, a number times a sum, an
// undefined value, half of a sin² + cos² pair nor a term of numbers that a
// float part may absorb.
bool is_plain_term(const Expression& term) {
    return !(term.is_add() || number_times_sum(term) || is_undefined_value(term) || is_pythagorean_square(term) ||
             is_float_numbers_term(term));
}

// The numbers folded in the order the full step meets them: none when they
// cancel exactly; left to the full step for numbers kept apart, an
// undefined value (which the full step returns on its own) and a folded
// number that would not fold to itself once more.
JoinedNumbers folded_numbers(std::initializer_list<const Expression*> numbers) {
    if (numbers.size() == 1 && is_canonical_number((*numbers.begin())->as_number())) {
        // One number in its one form folds to itself, a zero (-0.0 too) to nothing.
        const Expression& number = **numbers.begin();
        if (number.as_number().is_exactly(0)) return JoinedNumbers::none();
        return JoinedNumbers::one(number);
    }
    NumericSum sum;
    for (const Expression* n : numbers) sum.absorb(*n);
    FoldedNumbers fold = sum.fold();
    if (!fold.folds()) return JoinedNumbers::left_to_the_full_step();
    std::optional<Expression>& folded = fold.value;
    if (!folded) return JoinedNumbers::none();
    if (is_undefined_value(*folded) || !folds_to_itself_in_sum(*folded)) return JoinedNumbers::left_to_the_full_step();
    return JoinedNumbers::one(std::move(*folded));
}

// number + term, or term + number, for a term that is no number: the full
// step keeps the term as it is beside the folded number.
std::optional<Expression> number_beside_term(const Expression& number, const Expression& term) {
    JoinedNumbers folded = folded_numbers({&number});
    if (folded.is_left_to_the_full_step()) return std::nullopt;
    if (folded.is_none()) return term;
    return canonical_list(ExprKind::Add, {std::move(folded.number()), term});
}

// Two single terms, neither a number, in the order written.
std::optional<Expression> two_terms(const Expression& first, const Expression& second) {
    // Like terms are told apart in grouped form: c·x·y shares x·y with d·x·y.
    std::optional<Expression> a = grouped_form(first);
    std::optional<Expression> b = a ? grouped_form(second) : std::nullopt;
    if (!b || are_like_terms(*a, *b)) return std::nullopt;
    if (canonical_order(*b, *a) < 0) std::swap(a, b);
    return canonical_list(ExprKind::Add, {std::move(*a), std::move(*b)});
}

// A term that keeps its node through the full step: free of NaN and
// noncommutative values, no number, and canonical or the nested product
// grouping keeps.
bool keeps_its_node(const Expression& term) {
    poll_stop_request();
    if (term.has_flag(Expression::ContainsNaN) || term.is_noncommutative() || term.is_number()) return false;
    return detail::is_known_canonical(term) || term.has_flag(Expression::GroupsAsItself);
}

// A term of a sum that settles by inspection: one that keeps its node and
// that the shortcut can place.
bool is_settled_term(const Expression& term) { return keeps_its_node(term) && is_plain_term(term); }

// Whether a canonical sum holds a term of numbers with a float among them,
// which a number joining the sum may take into its float part: the full
// step's to judge.  A version grown through a log holds none, as no log
// starts over such a sum (term_into_sum) and no change brings one in.
bool holds_float_numbers_terms(const Expression& sum) {
    if (sum.pending_operands()) return false;
    return std::any_of(sum.operands().begin(), sum.operands().end(), is_float_numbers_term);
}

// ---- Long sums grow through their log ----
//
// A long sum takes each new operand through its log (operand_log.hpp) in
// O(1) besides the work on the operand itself, whether or not a like term is
// there: the full step's answer is the sum with one change.  A new term with
// no like term is filed in; a new term with a like term makes the group the
// full step would make of the two, which replaces the old term, or removes it
// when the coefficients cancel exactly; a new number folds into the sum's
// number.  The log puts the change where the full step's stable sort would.
// Anything the full step would settle otherwise (a merged term that is no
// settled term, an undefined value, a single term left) takes the full step.

// `term` as a term of a canonical sum that is a fixed point: settled, coming
// through grouping as itself.  A two-factor product c·b that grouping built
// is taken as its simplification when that is the same tree.
std::optional<Expression> settled_sum_term(Expression term) {
    const bool nested = term.is_mul() && term.operands().size() == 2 && term.operands()[1].is_mul();
    if (!nested && !detail::is_known_canonical(term)) {
        Expression value = term.simplify();
        if (!detail::identical(value, term)) return std::nullopt;
        term = std::move(value);
    }
    if (!regroups_to_itself(term) || !is_settled_term(term)) return std::nullopt;
    return term;
}

// The long sum with its number folded with `number`, written before or
// after the sum.
std::optional<Expression> number_into_long_sum(const Expression& sum, const Expression& number, bool number_first) {
    LockedLog log = log_to_grow(sum, like_term_key);
    const std::optional<std::size_t> slot = log->number_slot();
    JoinedNumbers folded = !slot          ? folded_numbers({&number})
                           : number_first ? folded_numbers({&number, &log->operand(*slot)})
                                          : folded_numbers({&log->operand(*slot), &number});
    if (folded.is_left_to_the_full_step()) return std::nullopt;
    if (folded.is_none()) {
        if (!slot) return sum;  // a zero joins a sum without a number
        log->remove(*slot);
    } else if (slot) {
        log->replace(*slot, std::move(folded.number()), OperandLog::Place::WhereItWas);
    } else {
        log->insert(std::move(folded.number()), 0, OperandLog::Place::BeforeEquals);
    }
    return log.version(ExprKind::Add, Expression::Canonical);
}

// The long sum with `entry` (a term in grouped form) written before or
// after it.
std::optional<Expression> term_into_long_sum(const Expression& sum, Expression entry, bool entry_first) {
    const std::uint64_t key = like_term_key(entry);
    LockedLog log = log_to_grow(sum, like_term_key);
    auto like = [&](const Expression& old) { return same_structural_text(like_term_base(old), like_term_base(entry)); };
    const std::optional<std::size_t> slot = log->find(key, like);
    if (!slot) {
        const auto place = entry_first ? OperandLog::Place::BeforeEquals : OperandLog::Place::AfterEquals;
        log->insert(std::move(entry), key, place);
        return log.version(ExprKind::Add, Expression::Canonical);
    }
    // The full step's group of the two: its base as the first written term
    // has it, the coefficients in the order written.
    const Expression old = log->operand(*slot);
    auto [old_coefficient, old_base] = split_term_coefficient(old);
    auto [new_coefficient, new_base] = split_term_coefficient(entry);
    MergedTerms merging = entry_first ? term_of_coefficients(new_base, {new_coefficient, old_coefficient})
                                      : term_of_coefficients(old_base, {old_coefficient, new_coefficient});
    if (merging.stay_apart) return std::nullopt;
    std::optional<Expression>& merged = merging.term;
    if (!merged) {
        // A single term left beside the number takes its own flat form.
        const std::size_t terms = log->operand_count() - (log->number_slot() ? 1 : 0);
        if (terms <= 2) return std::nullopt;
        log->remove(*slot);
        return log.version(ExprKind::Add, Expression::Canonical);
    }
    std::optional<Expression> term = settled_sum_term(std::move(*merged));
    if (!term) return std::nullopt;
    const auto place = entry_first ? OperandLog::Place::BeforeEquals : OperandLog::place_of_replacement(old, *term);
    log->replace(*slot, std::move(*term), place);
    return log.version(ExprKind::Add, Expression::Canonical);
}

// A canonical sum with a number joining it, written before or after it.
std::optional<Expression> number_into_sum(const Expression& sum, const Expression& number, bool number_first) {
    if (holds_numbers_apart(sum) || holds_float_numbers_terms(sum)) return std::nullopt;
    if (grows_through_log(sum)) return number_into_long_sum(sum, number, number_first);
    const ExprList& terms = sum.operands();
    const bool has_number = terms.front().is_number();
    JoinedNumbers folded = !has_number    ? folded_numbers({&number})
                           : number_first ? folded_numbers({&number, &terms.front()})
                                          : folded_numbers({&terms.front(), &number});
    if (folded.is_left_to_the_full_step()) return std::nullopt;
    return with_folded_number(ExprKind::Add, terms, std::move(folded).take());
}

// A canonical sum with a new term (no number) joining it.
std::optional<Expression> term_into_sum(const Expression& sum, const Expression& term, bool term_first) {
    if (holds_numbers_apart(sum)) return std::nullopt;
    std::optional<Expression> entry = grouped_form(term);
    if (!entry) return std::nullopt;
    // A sum of terms of numbers grows by copying (a log never holds them).
    if (grows_through_log(sum) && !holds_float_numbers_terms(sum))
        return term_into_long_sum(sum, std::move(*entry), term_first);
    const ExprList& terms = sum.operands();
    const std::size_t numbers = terms.front().is_number() ? 1 : 0;
    // [c, t]: the full step left t as it is, which grouping may not.
    if (terms.size() - numbers == 1 && !regroups_to_itself(terms.back())) return std::nullopt;
    for (const Expression& old : terms)
        if (are_like_terms(old, *entry)) return std::nullopt;
    return canonical_list(ExprKind::Add, inserted_in_order(terms, std::move(*entry), term_first));
}

// simplify_addition({first, second}) for two canonical operands, when the
// answer is known without the full step.
std::optional<Expression> join_canonical_operands(const Expression& first, const Expression& second) {
    if (!detail::canonical_marks_enabled() || !is_settled_operand(first) || !is_settled_operand(second))
        return std::nullopt;
    if (first.is_add() && second.is_add()) return std::nullopt;
    if (first.is_number() && second.is_number()) {
        // Only numbers: their fold, as the full step's numeric part.
        NumericSum numbers;
        numbers.absorb(first);
        numbers.absorb(second);
        FoldedNumbers folded = numbers.fold();
        if (!folded.folds()) return std::nullopt;
        return folded.value ? std::move(*folded.value) : Expression::integer(0);
    }
    const bool sum_first = !second.is_add();
    const Expression& sum = sum_first ? first : second;
    const Expression& term = sum_first ? second : first;
    if (!is_plain_term(term)) return std::nullopt;
    if (!sum.is_add()) {
        if (!is_plain_term(sum)) return std::nullopt;
        if (first.is_number()) return number_beside_term(first, second);
        if (second.is_number()) return number_beside_term(second, first);
        return two_terms(first, second);
    }
    if (term.is_number()) return number_into_sum(sum, term, !sum_first);
    return term_into_sum(sum, term, !sum_first);
}

// Whether no two of `terms` are like terms.
bool no_like_terms(const ExprList& terms, std::size_t first) {
    if (terms.size() - first < kGrowThroughLogFrom) {
        for (std::size_t i = first; i < terms.size(); ++i)
            for (std::size_t j = i + 1; j < terms.size(); ++j)
                if (are_like_terms(terms[i], terms[j])) return false;
        return true;
    }
    KeyIndex seen(terms.size() - first);
    for (std::size_t i = first; i < terms.size(); ++i) {
        const std::uint64_t key = like_term_key(terms[i]);
        if (seen.find(key, [&](std::size_t j) { return are_like_terms(terms[i], terms[j]); })) return false;
        seen.insert(key, i);
    }
    return true;
}

// A sum's number that its fold gives back.
bool folds_to_itself(const Expression& number) {
    if (number.has_flag(Expression::ContainsNaN)) return false;
    JoinedNumbers folded = folded_numbers({&number});
    return !folded.is_left_to_the_full_step() && !folded.is_none() && detail::identical(folded.number(), number);
}

// Whether the terms that the full step just grouped apart (no two were like
// terms) and checked for sin² + cos² pairs make a sum that settles once
// sorted: its number folds to itself, and two or more terms each settle and
// come through grouping as themselves.  Terms of numbers that the float part
// kept were judged with it, and the same number and terms are judged alike
// once more.  Without NaN and noncommutative terms the order is consistent,
// so the sort leaves them sorted.
bool settle_as_grouped(const ExprList& terms) {
    std::size_t first = 0;
    if (terms.front().is_number()) {
        if (!folds_to_itself(terms.front())) return false;
        first = 1;
    }
    if (terms.size() - first < 2) return false;
    for (std::size_t i = first; i < terms.size(); ++i) {
        const Expression& term = terms[i];
        if (!keeps_its_node(term) || !(is_plain_term(term) || is_float_numbers_term(term))) return false;
        if (is_long_product_with_coefficient(term) && !term.has_flag(Expression::GroupsAsItself)) return false;
    }
    return true;
}

// ---- Joining canonical operands, any number of them ----
//
// A derivative adds up the derivatives of the terms of a sum, each of them
// a canonical sum: their terms, in the order written, are what the full
// step's grouping gives back when no two of them are like terms and no
// sin² + cos² pair forms; the step then folds their numbers and stably
// sorts the terms, which makes a settled sum.  A lone term (an operand, or
// the one term of a sum beside its number) takes the form grouping gives
// it.  Anything else takes the full step.

// The settled sum of the values of `operands`, when no rule of the full step
// applies to them beyond folding their numbers and sorting their terms.
std::optional<Expression> join_settled_operands(const ExprList& operands) {
    std::size_t size = 1;  // room for a number in front
    for (const Expression& operand : operands) size += operand.is_add() ? operand.operands().size() : 1;
    ExprList terms;
    terms.reserve(size);
    RunStarts runs;  // where the terms of each operand, in order already, begin
    NumericSum numbers;
    auto add_number = [&](const Expression& number) { return is_foldable_number(number) && numbers.absorb(number); };
    auto add_lone_term = [&](const Expression& term) {
        if (!is_plain_term(term)) return false;
        std::optional<Expression> grouped = grouped_form(term);
        if (!grouped) return false;
        runs.add(terms.size());
        terms.push_back(std::move(*grouped));
        return true;
    };
    for (const Expression& operand : operands) {
        if (number_times_sum(operand)) return std::nullopt;  // distributed as written
        std::optional<Expression> storage;
        const Expression* value = settled_value(operand, ExprKind::Add, storage);
        if (!value || !is_settled_operand(*value)) return std::nullopt;
        if (value->is_number()) {
            if (!add_number(*value)) return std::nullopt;
        } else if (!value->is_add()) {
            if (!add_lone_term(*value)) return std::nullopt;
        } else {
            const ExprList& inner = value->operands();
            if (holds_numbers_apart(inner) || holds_float_numbers_terms(*value)) return std::nullopt;
            const std::size_t first = inner.front().is_number() ? 1 : 0;
            if (first && !add_number(inner.front())) return std::nullopt;
            if (inner.size() - first == 1) {
                if (!add_lone_term(inner.back())) return std::nullopt;
            } else {
                runs.add(terms.size());
                terms.insert(terms.end(), inner.begin() + static_cast<std::ptrdiff_t>(first), inner.end());
            }
        }
    }
    if (terms.size() < 2 || !no_like_terms(terms, 0) || find_pythagorean_pair(terms)) return std::nullopt;
    FoldedNumbers folded = numbers.fold();
    if (!folded.folds()) return std::nullopt;
    if (std::optional<Expression>& number = folded.value) {
        if (!folds_to_itself(*number)) return std::nullopt;
        terms.insert(terms.begin(), std::move(*number));
        runs.shift_by_one();
    }
    canonical_sort_runs(terms, runs.starts());
    return Expression::make_add(std::move(terms)).with_flag(Expression::Canonical);
}

}  // namespace

namespace detail {

// What the full step does to a sum of settled terms, checked without running
// it: the number folds to itself, a lone term beside it is kept as it is, and
// two or more terms each regroup as the same node, are no like terms, hold no
// sin² + cos² pair and are sorted.
bool sum_is_settled(const Expression& sum) {
    const ExprList& terms = sum.operands();
    if (terms.size() < 2) return false;
    std::size_t first = 0;
    if (terms.front().is_number()) {
        if (!folds_to_itself(terms.front())) return false;
        first = 1;
    }
    for (std::size_t i = first; i < terms.size(); ++i)
        if (!is_settled_term(terms[i])) return false;
    if (terms.size() - first == 1) return is_known_canonical(terms.back());
    for (std::size_t i = first; i < terms.size(); ++i)
        if (!regroups_to_itself(terms[i])) return false;
    for (std::size_t i = 1; i < terms.size(); ++i)
        if (canonical_order(terms[i], terms[i - 1]) < 0) return false;
    return no_like_terms(terms, first) && !find_pythagorean_pair(terms);
}

}  // namespace detail

std::pair<Expression, Expression> split_term_coefficient(const Expression& term) {
    if (term.is_mul() && term.operands().size() >= 2 && term.operands().front().is_number()) {
        const ExprList& factors = term.operands();
        if (factors.size() == 2) return {factors[0], factors[1]};
        return {factors[0], Expression::make_mul(ExprList(factors.begin() + 1, factors.end()))};
    }
    return {shared_one(), term};
}

namespace detail {

Expression sum_step(const ExprList& input) {
    check_stack_depth();
    ExprList pending = input;
    // Each found sin² + cos² pair restarts the whole sum with the pair
    // replaced by 1.
    for (;;) {
        ExprList terms = flatten_terms(pending);
        if (terms.empty()) return Expression::integer(0);
        if (terms.size() == 2 && terms[0].is(ExprKind::Matrix) && terms[1].is(ExprKind::Matrix)) {
            // Some sums keep a kind that is not the most special one.
            if (auto sum = Matrix::add(terms[0].as_matrix(), terms[1].as_matrix()))
                return Expression::matrix(Matrix::detect_special_form(*sum));
        }

        std::vector<SumTerm> values;
        for (const Expression& term : terms) append_term_value(values, term, term.simplify());

        NumericSum numbers;
        std::vector<SumTerm> others;
        if (auto undefined = absorbing_undefined_value(values)) return *undefined;
        for (SumTerm& term : values)
            if (!numbers.absorb(term.value)) others.push_back(std::move(term));
        FoldedNumbers folded = numbers.fold();
        if (folded.value && is_undefined_value(*folded.value)) return *folded.value;  // ∞ - ∞ in floats
        // The numeric part: one number, none, or the numbers that stay apart
        // (their sum would leave the double range), in canonical order.
        ExprList numeric_part = std::move(folded.apart);
        if (folded.value) numeric_part.push_back(std::move(*folded.value));
        if (numeric_part.size() > 1) canonical_sort(numeric_part);
        // Floats that fold to zero still take in the terms of numbers whose
        // sum a double holds (a subnormal one too); a float zero left beside
        // other terms then goes.
        const bool zero_float_part = numeric_part.empty() && numbers.float_zero() &&
                                     std::any_of(others.begin(), others.end(), [](const SumTerm& t) {
                                         return is_float_numbers_term(t.value);
                                     });
        if (zero_float_part) numeric_part.push_back(Expression::float_value(*numbers.float_zero()));
        if (others.empty()) {
            if (numeric_part.empty()) return Expression::integer(0);
            if (numeric_part.size() == 1) return std::move(numeric_part.front());
            return Expression::make_add(std::move(numeric_part));
        }
        if (others.size() == 1) {
            if (numeric_part.empty()) return others.front().value;
            numeric_part.push_back(std::move(others.front().value));
            if (numeric_part.size() == 2) absorb_into_the_float_part(numeric_part);
            if (numeric_part.size() == 1) return std::move(numeric_part.front());
            if (is_float_zero(numeric_part.front())) return std::move(numeric_part.back());
            return Expression::make_add(std::move(numeric_part));
        }

        ExprList result_terms = std::move(numeric_part);
        std::size_t numbers_in_front = result_terms.size();
        const bool apart = append_grouped_terms(result_terms, others);
        if (auto undefined = absorbing_undefined(result_terms)) return *undefined;
        // What the float part absorbs is judged on the terms that merging
        // like terms left (1.5·0.5^53 - 1.25·0.5^53 is 0.25·0.5^53), so that
        // the sum is its own simplification.
        if (numbers_in_front == 1) {
            absorb_into_the_float_part(result_terms);
            if (result_terms.size() == 1) return std::move(result_terms.front());
            if (is_float_zero(result_terms.front())) {
                result_terms.erase(result_terms.begin());
                numbers_in_front = 0;
                if (result_terms.size() == 1) return std::move(result_terms.front());
            }
        }
        // A lone term left after cancelling is not grouped with others: it
        // takes its own flat form, c·x·y rather than c·(x·y), as it would
        // in a sum that held only it.
        if (result_terms.size() == numbers_in_front + 1) result_terms.back() = result_terms.back().simplify();

        auto pair = find_pythagorean_pair(result_terms);
        if (!pair) {
            const bool settled = apart && canonical_marks_enabled() && settle_as_grouped(result_terms);
            Expression sum = final_sum(std::move(result_terms));
            return settled ? std::move(sum).with_flag(Expression::Canonical) : sum;
        }
        pending.clear();
        for (std::size_t i = 0; i < result_terms.size(); ++i)
            if (i != pair->first && i != pair->second) pending.push_back(std::move(result_terms[i]));
        pending.push_back(Expression::integer(1));
    }
}

}  // namespace detail

Expression simplify_addition(const ExprList& terms) {
    if (terms.size() == 2 && detail::canonical_marks_enabled()) {
        // The full step reads each term's value, except that it distributes
        // a raw number·sum: the shortcut takes the values of other terms.
        auto value_of = [](const Expression& term, std::optional<Expression>& storage) -> const Expression* {
            if (number_times_sum(term)) return nullptr;
            return settled_value(term, ExprKind::Add, storage);
        };
        std::optional<Expression> first_storage, second_storage;
        if (const Expression* first = value_of(terms[0], first_storage))
            if (const Expression* second = value_of(terms[1], second_storage))
                if (auto joined = join_canonical_operands(*first, *second)) return std::move(*joined);
    }
    if (terms.size() >= 2 && detail::canonical_marks_enabled())
        if (std::optional<Expression> joined = join_settled_operands(terms)) return std::move(*joined);
    return detail::settle(detail::sum_step(terms));
}

}  // namespace zentrope
