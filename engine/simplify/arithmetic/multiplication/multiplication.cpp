// Products: flatten, settle two-factor products outright where a rule
// applies, fold the numbers into one coefficient, merge equal bases, sort.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/math_error.hpp"
#include "core/expression/operand_log.hpp"
#include "core/expression/ordering.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/integer/stoppable_big_integers.hpp"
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

// Nested products are spliced in and every other factor is simplified once;
// a factor whose value is a product is spliced in too (its factors are
// values already), so that the result is as flat as simplifying it again
// would make it.
ExprList flatten_factors(const ExprList& factors) {
    ExprList flat;
    flat.reserve(factors.size());
    for_each_spliced_operand(factors, ExprKind::Mul, [&](const Expression& factor) {
        Expression value = factor.simplify();
        if (value.is_mul())
            flat.insert(flat.end(), value.operands().begin(), value.operands().end());
        else
            flat.push_back(std::move(value));
    });
    return flat;
}

// ---- combine_factor_pair ----

// The value of an Integer, or of a Rational n/1 whose n fits 64 bits: the
// numbers that multiply as integers in a two-factor product.
std::optional<std::int64_t> integral_value(const Number& n) {
    if (n.is_integer()) return n.as_integer();
    if (n.is_rational() && n.as_rational().denom == 1) return as_int64(n.as_rational().numer);
    return std::nullopt;
}

bool is_minus_one(const Expression& exponent) {
    if (!exponent.is_number()) return false;
    const Number& n = exponent.as_number();
    if (n.is_integer()) return n.as_integer() == -1;
    if (!n.is_rational()) return false;
    auto value = rational_value(n);
    return value && *value == -1;
}

// k for a power k^-1 whose base is a number of the given kind.
const Number* reciprocal_base(const Expression& e, Number::Kind kind) {
    if (!e.is_pow() || !is_minus_one(e.exponent()) || !e.base().is_number()) return nullptr;
    const Number& k = e.base().as_number();
    return k.kind() == kind ? &k : nullptr;
}

// m · k^-1 for an Integer m.
std::optional<Expression> integer_over(const Number& m, const Number& k) {
    if (k.as_integer() == 0) return std::nullopt;
    mpq_class q(mpz_class(static_cast<long>(m.as_integer())), mpz_class(static_cast<long>(k.as_integer())));
    return Expression::number(exact_number(std::move(q)));
}

// r · q^-1 for Rationals r and q.
std::optional<Expression> rational_over(const Number& r, const Number& q) {
    auto numer = rational_value(r);
    auto denom = rational_value(q);
    if (!numer || !denom || sgn(*denom) == 0) return std::nullopt;
    return Expression::number(reduced_number(big::quotient(*numer, *denom)));
}

std::optional<Expression> combine_numbers(const Number& a, const Number& b) {
    if (a.is_float() && b.is_float()) {
        // Two floats whose product leaves the double range stay apart.
        std::optional<double> product = float_pair_product(a.as_float(), b.as_float());
        if (!product) return std::nullopt;
        return Expression::float_value(*product);
    }
    auto m = integral_value(a);
    auto n = integral_value(b);
    if (!m || !n) return std::nullopt;
    ExactInteger product(*m);
    product.multiply(*n);
    return Expression::number(product.to_number());
}

std::optional<Expression> combine_number_and_reciprocal(const Expression& number, const Expression& power) {
    const Number& n = number.as_number();
    if (n.is_integer())
        if (const Number* k = reciprocal_base(power, Number::Kind::Integer)) return integer_over(n, *k);
    if (n.is_rational())
        if (const Number* q = reciprocal_base(power, Number::Kind::Rational)) return rational_over(n, *q);
    return std::nullopt;
}

// ---- Products that settle as they are ----
//
// A product settles (one more step gives it back unchanged) when its factors
// are canonical, commutative and free of NaN, none a product (it would be
// spliced in) or an undefined value, its number (if any) leads and is its
// own coefficient, no two factors share a base, no pair rule applies to two
// factors, and the factors are sorted.  Without NaN, noncommutative factors
// and further numbers the order is consistent, so the sort that built a
// product leaves it sorted.

// A factor that keeps its node through the step and takes no pair rule.
bool is_settled_factor(const Expression& factor) {
    poll_stop_request();
    return !factor.is_number() && detail::is_known_canonical(factor) && !factor.has_flag(Expression::ContainsNaN) &&
           !factor.is_noncommutative() && !factor.is_mul() && !is_undefined_value(factor) &&
           !(factor.is_pow() && factor.exponent().is_integer(1));
}

// A leading number that the fold gives back as the coefficient.
bool is_own_coefficient(const Expression& number) {
    const Number& n = number.as_number();
    return !number.has_flag(Expression::ContainsNaN) && is_foldable_number(number) && is_canonical_number(n) &&
           !n.is_exactly(0) && !n.is_exactly(1);
}

// Everything a settled product needs besides sorted factors with distinct
// bases.
bool are_settled_factors(const ExprList& factors) {
    if (factors.size() < 2) return false;
    const std::size_t first = factors.front().is_number() ? 1 : 0;
    if (first && !is_own_coefficient(factors.front())) return false;
    for (std::size_t i = first; i < factors.size(); ++i)
        if (!is_settled_factor(factors[i])) return false;
    // A number beside a power of a number may fold with it (n·k^-1).
    return !(first && factors.size() == 2 && factors[1].is_pow() && factors[1].base().is_number());
}

// The product the fold built of `factors`: folded, sorted, no two of them
// merged.  Marked canonical when it settles, which then needs no check.
Expression built_product(ExprList factors) {
    const bool settled = detail::canonical_marks_enabled() && are_settled_factors(factors);
    Expression product = Expression::make_mul(std::move(factors));
    return settled ? std::move(product).with_flag(Expression::Canonical) : product;
}

// ---- the general fold ----

// A call undefined(…) with arguments is not the failure value, but a zero
// factor does not swallow it either.
bool is_undefined_call_with_arguments(const Expression& e) {
    return is_call(e, FunctionId::Undefined) && !e.function_args().empty();
}

// The factors split into the folded numeric coefficient (or the numbers
// that stay apart) and the rest.
struct Folded {
    FoldedNumbers numbers;
    ExprList others;

    // The folded numbers in front of the other factors.
    ExprList all_factors() && {
        if (numbers.value) others.insert(others.begin(), std::move(*numbers.value));  // room reserved
        others.insert(others.begin(), std::make_move_iterator(numbers.apart.begin()),
                      std::make_move_iterator(numbers.apart.end()));
        return std::move(others);
    }
};

// Folds the numbers of `factors`, or gives the whole product when the
// numbers decide it: a zero number makes it 0, or undefined() when a factor
// without bound meets it; a NaN coefficient (zero times an infinite float)
// makes it NaN.
std::variant<Folded, Expression> fold_numbers(ExprList factors) {
    Folded folded;
    folded.others.reserve(factors.size() + 1);  // room for the coefficient in front
    NumericProduct numbers;
    for (Expression& factor : factors)
        if (!numbers.absorb(factor)) folded.others.push_back(std::move(factor));
    const ExprList& others = folded.others;
    if (numbers.is_zero()) {
        if (std::any_of(others.begin(), others.end(), is_unbounded)) return Expression::undefined();
        if (std::none_of(others.begin(), others.end(), is_undefined_call_with_arguments))
            return Expression::integer(0);
    }
    folded.numbers = numbers.fold();
    if (folded.numbers.value && is_undefined_value(*folded.numbers.value)) return *folded.numbers.value;
    return folded;
}

// Two or more factors, simplified: merge equal bases, fold any numbers the
// merging produced into the coefficient (x·x^-1 is 1, and 2·x·x^-1 is 2),
// and sort.
Expression final_product(ExprList factors) {
    if (std::any_of(factors.begin(), factors.end(), [](const Expression& f) { return f.is_noncommutative(); }))
        return Expression::make_mul(std::move(factors));
    CombinedFactors merged = combine_powers(std::move(factors));
    if (auto undefined = absorbing_undefined(merged.factors)) return *undefined;
    auto folded = fold_numbers(std::move(merged.factors));
    if (auto* decided = std::get_if<Expression>(&folded)) return std::move(*decided);
    ExprList result = std::move(std::get<Folded>(folded)).all_factors();
    if (result.empty()) return Expression::integer(1);
    if (result.size() == 1) return std::move(result.front());
    canonical_sort(result);
    if (!merged.kept_every_factor) return Expression::make_mul(std::move(result));
    return built_product(std::move(result));
}

Expression fold_product(ExprList factors) {
    auto folded = fold_numbers(std::move(factors));
    if (auto* decided = std::get_if<Expression>(&folded)) return std::move(*decided);
    Folded& parts = std::get<Folded>(folded);
    if (parts.numbers.folds() && parts.others.size() <= 1) {
        std::optional<Expression>& coefficient = parts.numbers.value;
        if (parts.others.empty()) return coefficient ? std::move(*coefficient) : Expression::integer(1);
        Expression& only = parts.others.front();
        if (!coefficient) return std::move(only);
        return built_product({std::move(*coefficient), std::move(only)});
    }
    if (parts.others.empty()) {
        // Only numbers that stay apart: their product as it stands.
        ExprList numbers = std::move(parts.numbers.apart);
        canonical_sort(numbers);
        return Expression::make_mul(std::move(numbers));
    }
    return final_product(std::move(parts).all_factors());
}

// Two factors: a pair rule, a matrix product (two matrices whose shapes do
// not fit stay in written order), or a sum factor that stops being a sum
// once simplified.
std::optional<Expression> two_factor_rules(const Expression& f, const Expression& g) {
    if (auto combined = combine_factor_pair(f, g)) return combined;
    if (f.is(ExprKind::Matrix) && g.is(ExprKind::Matrix)) {
        auto product = Matrix::multiply(f.as_matrix(), g.as_matrix());
        if (auto* matrix = std::get_if<Matrix>(&product)) return Expression::matrix(std::move(*matrix));
    }
    if (g.is_add()) {
        Expression sum = g.simplify();
        if (!sum.is_add()) return detail::product_step({f, std::move(sum)});
    } else if (f.is_add()) {
        Expression sum = f.simplify();
        if (!sum.is_add()) return detail::product_step({std::move(sum), g});
    }
    return std::nullopt;
}

// ---- Joining two canonical operands without the full step ----
//
// Products grown one factor at a time ("a·b·c·…" as the parser reads it, or
// a Python loop of *) would otherwise re-read every factor, rebuild the base
// index and check the result once more at every step.  When the new factor
// shares no base with the product, the full step's answer is known: the
// product's factors with the new one sorted in (written first, before the
// factors that rank equal to it; else after them), which is canonical again.
// A new number folds into the coefficient the same way, and a single factor
// counts as a product of one factor.  Anything else takes the full step.
//
// What makes this sound: a product marked canonical is a fixed point of the
// full step, so its coefficient folds to itself and its factors keep their
// nodes, have distinct bases and are sorted; without NaN and noncommutative
// factors the order is consistent.

// Whether combine_powers would merge the two factors.
bool share_a_base(const Expression& a, const Expression& b) {
    const Expression& x = power_base_of(a);
    const Expression& y = power_base_of(b);
    return power_base_key(x) == power_base_key(y) && x == y;
}

std::uint64_t factor_key(const Expression& factor) { return power_base_key(power_base_of(factor)); }

// A factor the shortcut can place: no product (its factors would be spliced
// in) and no undefined value.
bool is_plain_factor(const Expression& factor) { return !factor.is_mul() && !is_undefined_value(factor); }

// The numbers folded in the order the full step meets them: no coefficient
// for exactly one; left to the full step when they make the product zero or
// undefined, are kept apart, or give a coefficient that would not fold to
// itself once more.
JoinedNumbers folded_coefficient(std::initializer_list<const Expression*> numbers) {
    if (numbers.size() == 1 && is_canonical_number((*numbers.begin())->as_number())) {
        // One number in its one form is its own coefficient; a one (1.0 too)
        // is none, and a zero is the full step's to decide.
        const Expression& number = **numbers.begin();
        if (number.as_number().is_exactly(0)) return JoinedNumbers::left_to_the_full_step();
        if (number.as_number().is_exactly(1)) return JoinedNumbers::none();
        return JoinedNumbers::one(number);
    }
    NumericProduct product;
    for (const Expression* n : numbers) product.absorb(*n);
    if (product.is_zero()) return JoinedNumbers::left_to_the_full_step();
    FoldedNumbers folded = product.fold();
    if (!folded.folds()) return JoinedNumbers::left_to_the_full_step();
    std::optional<Expression>& coefficient = folded.value;
    if (!coefficient) return JoinedNumbers::none();
    if (is_undefined_value(*coefficient) || !folds_to_itself_in_product(*coefficient))
        return JoinedNumbers::left_to_the_full_step();
    return JoinedNumbers::one(std::move(*coefficient));
}

// A number and a factor that is no number: the coefficient beside the factor.
std::optional<Expression> number_beside_factor(const Expression& number, const Expression& factor) {
    if (factor.is_pow() && factor.base().is_number()) return std::nullopt;  // n·k^-1 folds
    if (number.as_number().is_exactly(0)) {
        // A zero makes the product 0, unless the factor has no bound (0·∞
        // has no value) or is a call undefined(…): the full step's to decide.
        if (is_unbounded(factor) || is_undefined_call_with_arguments(factor)) return std::nullopt;
        return Expression::integer(0);
    }
    JoinedNumbers coefficient = folded_coefficient({&number});
    if (coefficient.is_left_to_the_full_step()) return std::nullopt;
    if (coefficient.is_none()) return factor;
    return canonical_list(ExprKind::Mul, {std::move(coefficient.number()), factor});
}

// Two single factors, neither a number, in the order written.
std::optional<Expression> two_factors(const Expression& first, const Expression& second) {
    if (share_a_base(first, second)) return std::nullopt;
    if (canonical_order(second, first) < 0) return canonical_list(ExprKind::Mul, {second, first});
    return canonical_list(ExprKind::Mul, {first, second});
}

// ---- Long products grow through their log ----
//
// As long sums do (addition.cpp): each new operand costs O(1) besides the
// work on the operand itself.  A new factor with no base in common is filed
// in; one that shares a base with a factor makes the power combine_powers
// would make of the two, which replaces the factor, or, when it is a number
// (x·x^-1 is 1), folds into the coefficient while the factor goes; a new
// number folds into the coefficient.  Anything the full step would settle
// otherwise takes the full step.

// The coefficient of the log's latest version set to `coefficient` (none:
// there is none).
void set_coefficient(LockedLog& log, std::optional<Expression> coefficient) {
    const std::optional<std::size_t> slot = log->number_slot();
    if (!coefficient) {
        if (slot) log->remove(*slot);
    } else if (slot) {
        log->replace(*slot, std::move(*coefficient), OperandLog::Place::WhereItWas);
    } else {
        log->insert(std::move(*coefficient), 0, OperandLog::Place::BeforeEquals);
    }
}

// The long product with its coefficient folded with `number`, written
// before or after the product.
std::optional<Expression> number_into_long_product(const Expression& product, const Expression& number,
                                                   bool number_first) {
    LockedLog log = log_to_grow(product, factor_key);
    const std::optional<std::size_t> slot = log->number_slot();
    JoinedNumbers coefficient = !slot          ? folded_coefficient({&number})
                                : number_first ? folded_coefficient({&number, &log->operand(*slot)})
                                               : folded_coefficient({&log->operand(*slot), &number});
    if (coefficient.is_left_to_the_full_step()) return std::nullopt;
    if (coefficient.is_none() && !slot) return product;  // a one joins a product without a coefficient
    set_coefficient(log, std::move(coefficient).take());
    return log.version(ExprKind::Mul, Expression::Canonical);
}

// The long product with `factor` (no number) written before or after it.
std::optional<Expression> factor_into_long_product(const Expression& product, const Expression& factor,
                                                   bool factor_first) {
    const std::uint64_t key = factor_key(factor);
    LockedLog log = log_to_grow(product, factor_key);
    auto shares = [&](const Expression& old) { return share_a_base(old, factor); };
    const std::optional<std::size_t> slot = log->find(key, shares);
    if (!slot) {
        log->insert(factor, key, factor_first ? OperandLog::Place::BeforeEquals : OperandLog::Place::AfterEquals);
        return log.version(ExprKind::Mul, Expression::Canonical);
    }
    // combine_powers' group of the two: its base as the first written factor
    // has it, the exponents in the order written.
    const Expression old = log->operand(*slot);
    const Expression& first = factor_first ? factor : old;
    const Expression& second = factor_first ? old : factor;
    Expression merged = power_of_exponents(power_base_of(first), {power_exponent_of(first), power_exponent_of(second)});
    if (merged.is_number()) {
        // The full step folds it after the coefficient, which comes first.
        const std::size_t factors = log->operand_count() - (log->number_slot() ? 1 : 0);
        if (factors <= 2) return std::nullopt;
        const std::optional<std::size_t> number = log->number_slot();
        JoinedNumbers coefficient =
            number ? folded_coefficient({&log->operand(*number), &merged}) : folded_coefficient({&merged});
        if (coefficient.is_left_to_the_full_step()) return std::nullopt;
        log->remove(*slot);
        if (!coefficient.is_none() || number) set_coefficient(log, std::move(coefficient).take());
        return log.version(ExprKind::Mul, Expression::Canonical);
    }
    if (!is_plain_factor(merged) || !is_settled_operand(merged) || !share_a_base(merged, old)) return std::nullopt;
    const auto place = factor_first ? OperandLog::Place::BeforeEquals : OperandLog::place_of_replacement(old, merged);
    log->replace(*slot, std::move(merged), place);
    return log.version(ExprKind::Mul, Expression::Canonical);
}

// A canonical product with a number joining it, written before or after it.
std::optional<Expression> number_into_product(const Expression& product, const Expression& number,
                                              bool number_first) {
    if (holds_numbers_apart(product)) return std::nullopt;
    if (grows_through_log(product)) return number_into_long_product(product, number, number_first);
    const ExprList& factors = product.operands();
    const bool has_number = factors.front().is_number();
    JoinedNumbers coefficient = !has_number    ? folded_coefficient({&number})
                                : number_first ? folded_coefficient({&number, &factors.front()})
                                               : folded_coefficient({&factors.front(), &number});
    if (coefficient.is_left_to_the_full_step()) return std::nullopt;
    return with_folded_number(ExprKind::Mul, factors, std::move(coefficient).take());
}

// A canonical product with a new factor (no number) joining it.
std::optional<Expression> factor_into_product(const Expression& product, const Expression& factor,
                                              bool factor_first) {
    if (holds_numbers_apart(product)) return std::nullopt;
    if (grows_through_log(product)) return factor_into_long_product(product, factor, factor_first);
    const ExprList& factors = product.operands();
    for (const Expression& old : factors)
        if (!old.is_number() && share_a_base(old, factor)) return std::nullopt;
    return canonical_list(ExprKind::Mul, inserted_in_order(factors, factor, factor_first));
}

std::optional<Expression> join_canonical_operands(const Expression& first, const Expression& second);

// Whether a canonical product is a coefficient times one factor (c·f).
bool is_scaled_factor(const Expression& product) {
    const ExprList& factors = product.operands();
    return factors.size() == 2 && factors[0].is_number() && !factors[1].is_number();
}

// Two canonical products, one of them c·f (what the chain rule multiplies
// by at every level): the full step folds c into the coefficient and sorts
// f in, as the number and then the factor joining one after the other do.
std::optional<Expression> coefficient_and_factor_into_product(const Expression& first, const Expression& second) {
    if (is_scaled_factor(first)) {
        std::optional<Expression> scaled = join_canonical_operands(first.operands()[0], second);
        if (!scaled) return std::nullopt;
        return join_canonical_operands(first.operands()[1], *scaled);
    }
    if (is_scaled_factor(second)) {
        std::optional<Expression> scaled = join_canonical_operands(first, second.operands()[0]);
        if (!scaled) return std::nullopt;
        return join_canonical_operands(*scaled, second.operands()[1]);
    }
    return std::nullopt;
}

// simplify_multiplication({first, second}) for two canonical operands, when
// the answer is known without the full step.
std::optional<Expression> join_canonical_operands(const Expression& first, const Expression& second) {
    if (!detail::canonical_marks_enabled() || !is_settled_operand(first) || !is_settled_operand(second))
        return std::nullopt;
    if (first.is_mul() && second.is_mul()) return coefficient_and_factor_into_product(first, second);
    const bool product_first = !second.is_mul();
    const Expression& product = product_first ? first : second;
    const Expression& factor = product_first ? second : first;
    if (!is_plain_factor(factor)) return std::nullopt;
    if (!product.is_mul()) {
        if (is_undefined_value(product)) return std::nullopt;
        if (first.is_number() && second.is_number()) return combine_factor_pair(first, second);
        if (first.is_number()) return number_beside_factor(first, second);
        if (second.is_number()) return number_beside_factor(second, first);
        return two_factors(first, second);
    }
    if (factor.is_number()) return number_into_product(product, factor, !product_first);
    return factor_into_product(product, factor, !product_first);
}

// Whether no two of `factors` share a power base.
bool distinct_bases(const ExprList& factors) {
    constexpr std::size_t kIndexFrom = 16;
    if (factors.size() < kIndexFrom) {
        for (std::size_t i = 0; i < factors.size(); ++i)
            for (std::size_t j = i + 1; j < factors.size(); ++j)
                if (share_a_base(factors[i], factors[j])) return false;
        return true;
    }
    KeyIndex seen(factors.size());
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const std::uint64_t key = factor_key(factors[i]);
        if (seen.find(key, [&](std::size_t j) { return share_a_base(factors[i], factors[j]); })) return false;
        seen.insert(key, i);
    }
    return true;
}

}  // namespace

namespace detail {

bool product_is_settled(const Expression& product) {
    const ExprList& factors = product.operands();
    if (!are_settled_factors(factors)) return false;
    for (std::size_t i = 1; i < factors.size(); ++i)
        if (canonical_order(factors[i], factors[i - 1]) < 0) return false;
    return distinct_bases(factors);
}

}  // namespace detail

std::optional<Expression> combine_factor_pair(const Expression& f, const Expression& g) {
    if (f.is_number() && g.is_number()) {
        // An Integer times the Integer 1 is that Integer: its own node.
        if (f.is_integer(1) && g.as_number().is_integer()) return g;
        if (g.is_integer(1) && f.as_number().is_integer()) return f;
        return combine_numbers(f.as_number(), g.as_number());
    }
    if (f.is_number() && g.is_pow()) return combine_number_and_reciprocal(f, g);
    if (f.is_pow() && g.is_number()) return combine_number_and_reciprocal(g, f);
    if (f.is_pow() && g.is_pow() && f.base() == g.base())
        return merged_power(f.base(), simplify_addition({f.exponent(), g.exponent()}));
    return std::nullopt;
}

namespace detail {

Expression product_step(const ExprList& input) {
    check_stack_depth();
    if (input.empty()) return Expression::integer(1);
    if (input.size() == 1) return input.front();
    ExprList factors = flatten_factors(input);
    if (auto undefined = absorbing_undefined(factors)) return *undefined;
    if (factors.size() == 2)
        if (auto settled = two_factor_rules(factors[0], factors[1])) return std::move(*settled);
    return fold_product(std::move(factors));
}

}  // namespace detail

namespace {

// ---- Joining canonical operands, any number of them ----
//
// The product rule multiplies a derivative into the other factors of a
// canonical product: operands that are canonical already, whose factors no
// rule merges.  The full step's answer is then known: their factors in the
// order written (a product operand gives its own), the numbers folded into
// one coefficient as the step folds them, and the rest stably sorted, which
// is a settled product.  Anything else takes the full step.

// The settled product of the values of `operands`, when no rule of the full
// step applies to them beyond folding their numbers and sorting.
std::optional<Expression> join_settled_operands(const ExprList& operands) {
    std::size_t size = 1;  // room for a coefficient in front
    for (const Expression& operand : operands) size += operand.is_mul() ? operand.operands().size() : 1;
    ExprList factors;
    factors.reserve(size);
    RunStarts runs;  // where each operand's factors, in order already, begin
    // Folded only once the join is known to apply: a product of big numbers
    // is not made twice.
    std::vector<Expression> numbers;
    for (const Expression& operand : operands) {
        std::optional<Expression> storage;
        const Expression* value = settled_value(operand, ExprKind::Mul, storage);
        if (!value || !is_settled_operand(*value)) return std::nullopt;
        const std::span<const Expression> parts =
            value->is_mul() ? std::span<const Expression>(value->operands()) : std::span<const Expression>(value, 1);
        runs.add(factors.size());
        for (const Expression& factor : parts) {
            if (factor.is_number()) {
                if (!is_foldable_number(factor)) return std::nullopt;
                numbers.push_back(factor);
            } else if (is_settled_factor(factor)) {
                factors.push_back(factor);
            } else {
                return std::nullopt;
            }
        }
    }
    // Two factors take the pair rules; a lone factor, the fold's own shapes.
    if (factors.size() < 2 || factors.size() + numbers.size() < 3) return std::nullopt;
    if (!distinct_bases(factors)) return std::nullopt;
    NumericProduct product;
    for (const Expression& number : numbers) product.absorb(number);
    if (product.is_zero()) return std::nullopt;
    FoldedNumbers folded = product.fold();
    if (!folded.folds()) return std::nullopt;
    if (std::optional<Expression>& coefficient = folded.value) {
        if (!is_own_coefficient(*coefficient)) return std::nullopt;
        factors.insert(factors.begin(), std::move(*coefficient));
        runs.shift_by_one();
    }
    canonical_sort_runs(factors, runs.starts());
    return Expression::make_mul(std::move(factors)).with_flag(Expression::Canonical);
}

}  // namespace

Expression simplify_multiplication(const ExprList& factors) {
    if (factors.size() >= 2 && detail::canonical_marks_enabled()) {
        // The full step reads each factor's value.
        if (factors.size() == 2) {
            std::optional<Expression> first_storage, second_storage;
            if (const Expression* first = settled_value(factors[0], ExprKind::Mul, first_storage))
                if (const Expression* second = settled_value(factors[1], ExprKind::Mul, second_storage))
                    if (auto joined = join_canonical_operands(*first, *second)) return std::move(*joined);
        }
        if (std::optional<Expression> joined = join_settled_operands(factors)) return std::move(*joined);
    }
    return detail::settle(detail::product_step(factors));
}

}  // namespace zentrope
