#include "calculus/integrals/substitution.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/rewritten_integrands.hpp"
#include "calculus/integrals/search_strategies.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/substitution.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {
namespace {

using namespace notation;

// Of the candidates small enough to guess on, only this many are tried, the
// largest first.
constexpr std::size_t kMaxCandidates = 64;

bool is_usable_number(const Expression& e) {
    if (!e.is_number()) return false;
    const Number& n = e.as_number();
    if (n.is_rational()) return rational_value(n).has_value();
    return !n.is_float() || std::isfinite(n.as_float());
}

// The product of the numbers among `items` (1 when there are none), exact
// for exact numbers.
Expression numeric_factor_product(const ExprList& items) {
    ExprList numbers;
    for (const Expression& item : items)
        if (is_usable_number(item)) numbers.push_back(item);
    return Expression::mul(std::move(numbers)).simplify();
}

// The factors that are not numbers: 1 for none, the factor itself for one.
Expression non_numeric_rest(const ExprList& factors) {
    ExprList rest;
    for (const Expression& f : factors)
        if (!f.is_number()) rest.push_back(f);
    return product_of(std::move(rest));
}

bool is_nonzero_number(const Expression& n) { return n.is_number() && !is_exactly_zero(n); }

double double_value(const Number& n) {
    if (n.is_float()) return n.as_float();
    return nearest_double(*exact_value(n));
}

// a/b for non-zero usable numbers: exact for exact numbers, and in doubles
// as soon as one is a Float (the simplifier keeps the power b^-1 of a Float
// b as it is, which is no number to scale by).
Expression quotient_of_numbers(const Expression& a, const Expression& b) {
    const Number& n = a.as_number();
    const Number& d = b.as_number();
    if (n.is_float() || d.is_float()) return Expression::number(Number::float_value(double_value(n) / double_value(d)));
    return Expression::mul({a, Expression::pow(b, integer(-1))}).simplify();
}

std::vector<const Expression*> non_numeric_factors(const Expression& product) {
    std::vector<const Expression*> out;
    for (const Expression& f : product.operands())
        if (!f.is_number()) out.push_back(&f);
    return out;
}

bool pairwise_equal(const std::vector<const Expression*>& a, const std::vector<const Expression*>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Expression* p, const Expression* q) { return *p == *q; });
}

std::vector<const Expression*> factors_with(const Expression& product, const Symbol& x) {
    std::vector<const Expression*> out;
    for (const Expression& f : product.operands())
        if (contains_symbol(f, x)) out.push_back(&f);
    return out;
}

// Whether a factor of the integrand is the candidate's derivative: equal
// as given or simplified, or products whose factors with x agree.
bool matches_derivative(const Expression& factor, const Expression& derivative, const Symbol& x) {
    if (factor == derivative) return true;
    const Expression a = factor.simplify(), b = derivative.simplify();
    if (a == b) return true;
    return a.is_mul() && b.is_mul() && pairwise_equal(factors_with(a, x), factors_with(b, x));
}

// The candidates of e in collection order, as slots: a slot is reserved
// where a part may be appended before the part's own candidates, and filled
// once the walk below it has told whether the part holds x.  Every node is
// looked at once: a shared subtree met again adds only candidates found
// already (which the ordering drops as repeats), so it only tells whether
// it holds x, from `holds`.
class CandidateSlots {
public:
    CandidateSlots(const Symbol& x, std::vector<std::optional<Expression>>& slots) : x_(x), slots_(slots) {}

    // Returns whether e holds x.
    bool operator()(const Expression& e) {
        if (e.is_symbol() || e.is_number() || e.has_flag(Expression::ContainsNaN)) return collect(e);
        if (const bool* known = holds_.find(e)) return *known;
        const bool holds = collect(e);
        holds_.remember(e, holds);
        return holds;
    }

private:
    bool collect(const Expression& e) {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Symbol: return is_symbol(e, x_);
            case ExprKind::Pow: {
                const std::size_t base_slot = slots_.size();
                slots_.emplace_back();
                slots_.emplace_back();
                const bool in_base = (*this)(e.base());
                const bool in_exponent = (*this)(e.exponent());
                if (in_base && !is_symbol(e.base(), x_)) slots_[base_slot] = e.base();
                if (in_exponent && !is_symbol(e.exponent(), x_)) slots_[base_slot + 1] = e.exponent();
                return in_base || in_exponent;
            }
            case ExprKind::Add:
            case ExprKind::Mul: {
                bool found = false;
                for (const Expression& operand : e.operands()) found = (*this)(operand) || found;
                return found;
            }
            case ExprKind::Function: {
                // The call itself (for an argument x) or its one argument first,
                // then each argument before its own candidates.
                const ExprList& args = e.function_args();
                const std::size_t call_slot = slots_.size();
                slots_.emplace_back();
                bool found = false;
                for (const Expression& arg : args) {
                    const std::size_t arg_slot = slots_.size();
                    slots_.emplace_back();
                    const bool in_arg = (*this)(arg);
                    if (in_arg && !is_symbol(arg, x_)) slots_[arg_slot] = arg;
                    found = found || in_arg;
                }
                if (args.size() == 1 && found) slots_[call_slot] = is_symbol(args[0], x_) ? e : args[0];
                return found;
            }
            default: return contains_symbol(e, x_);
        }
    }

    const Symbol& x_;
    std::vector<std::optional<Expression>>& slots_;
    SharedNodeMemo<bool> holds_;
};

// The candidates of f in the order they are tried: largest first, equal
// sizes in collection order, each once.
ExprList ordered_candidates(const Expression& f, const Symbol& x) {
    ExprList collected;
    collect_substitution_candidates(f, x, collected);
    std::vector<std::pair<std::uint64_t, Expression>> sized;
    for (Expression& candidate : collected)
        if (is_small_enough_to_guess_on(candidate)) sized.emplace_back(expression_complexity(candidate), std::move(candidate));
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ExprList distinct;
    std::unordered_multimap<std::uint64_t, std::size_t> seen;  // structure hash → index in distinct
    for (auto& [size, candidate] : sized) {
        const std::uint64_t hash = candidate.structure_hash();
        auto [first, last] = seen.equal_range(hash);
        if (std::any_of(first, last, [&](const auto& entry) { return distinct[entry.second] == candidate; })) continue;
        seen.emplace(hash, distinct.size());
        distinct.push_back(std::move(candidate));
        if (distinct.size() == kMaxCandidates) break;
    }
    return distinct;
}

// The integrand rewritten in u, and the constant c with ∫ f dx = c·∫ h du.
struct Rewrite {
    Expression integrand;
    Expression factor;
};

// The factors of a product; a power of a product, such as (x·ln(x))^-1,
// counts as the product of the powers of its factors.
std::optional<ExprList> factors_of(const Expression& f) {
    if (f.is_mul()) return f.operands();
    if (!f.is_pow() || !f.base().is_mul() || !f.exponent().is_number() || !f.exponent().as_number().is_integer())
        return std::nullopt;
    ExprList factors;
    for (const Expression& factor : f.base().operands()) factors.push_back(power(factor, f.exponent()));
    return factors;
}

std::optional<Rewrite> rewrite_product(const ExprList& factors, const Expression& g, const Expression& dg,
                                       const Expression& u, const Symbol& x) {
    ExprList with, without;
    for (const Expression& factor : factors) (contains_subterm(factor, g) ? with : without).push_back(factor);
    if (!with.empty() && !without.empty()) {
        if (auto k = constant_ratio(product_of(without), dg))
            return Rewrite{replace_subterm(product_of(with), g, u), *k};
    }
    ExprList derivative_factors, rest;
    for (const Expression& factor : factors)
        (matches_derivative(factor, dg, x) ? derivative_factors : rest).push_back(factor);
    if (derivative_factors.empty()) return std::nullopt;
    std::optional<Expression> k = constant_ratio(product_of(derivative_factors), dg);
    if (!k) return std::nullopt;
    const Expression m = product_of(rest);
    return Rewrite{replace_subterm(m, g, u), *k};
}

std::optional<Rewrite> rewrite_for(const Expression& f, const Expression& g, const Symbol& x, const Expression& u) {
    const Expression dg = derivative(g, x).simplify();
    if (!contains_symbol(dg, x) && is_usable_number(dg) && contains_subterm(f, g)) {
        if (is_exactly_zero(dg)) return std::nullopt;
        return Rewrite{replace_subterm(f, g, u), quotient_of_numbers(integer(1), dg)};
    }
    if (std::optional<ExprList> factors = factors_of(f)) return rewrite_product(*factors, g, dg, u, x);
    if (auto k = constant_ratio(f, dg)) return Rewrite{integer(1), *k};
    return std::nullopt;
}

// c·H with the number c as it is: exact stays exact, and a Float is not
// rounded (2.0000000001 is no 2, and 1e-12 no 0).
Expression scaled_by(const Expression& c, Expression h) {
    if (c.is_integer(1)) return h;
    return times(c, std::move(h));
}

std::optional<Expression> try_candidate(const Expression& f, const Expression& g, const Symbol& x, const Symbol& u,
                                        std::uint64_t depth) {
    const Expression u_expression = Expression::symbol(u);
    std::optional<Rewrite> rewrite = rewrite_for(f, g, x, u_expression);
    if (!rewrite || contains_symbol(rewrite->integrand, x)) return std::nullopt;
    if (!is_usable_number(rewrite->factor) || is_exactly_zero(rewrite->factor)) return std::nullopt;
    const Expression integral = integrate(rewrite->integrand, u, depth + 2);
    if (contains_unevaluated_integral(integral)) return std::nullopt;
    Expression back = replace_subterm(integral, u_expression, g);
    if (contains_symbol(back, u)) return std::nullopt;
    return scaled_by(rewrite->factor, std::move(back));
}

}  // namespace

void collect_substitution_candidates(const Expression& e, const Symbol& x, ExprList& out) {
    std::vector<std::optional<Expression>> slots;
    CandidateSlots(x, slots)(e);
    for (std::optional<Expression>& slot : slots)
        if (slot) out.push_back(std::move(*slot));
}

bool contains_subterm(const Expression& e, const Expression& target) {
    return any_reachable_node(e, [&](const Expression& node) { return node == target; });
}

Expression replace_subterm(const Expression& e, const Expression& target, const Expression& replacement) {
    return replace_equal_subexpressions(e, target, replacement, {.reach = SubstitutionOptions::Reach::Arithmetic});
}

std::optional<Expression> constant_ratio(const Expression& a, const Expression& b) {
    if (a == b) return integer(1);
    const Expression sa = a.simplify(), sb = b.simplify();
    if (sa == sb) return integer(1);
    if (sa.is_number() && sb.is_number()) {
        if (!is_usable_number(sa) || !is_usable_number(sb) || is_exactly_zero(sb)) return std::nullopt;
        return quotient_of_numbers(sa, sb);
    }
    if (sa.is_mul() && sb.is_mul()) {
        const Expression ca = numeric_factor_product(sa.operands()), cb = numeric_factor_product(sb.operands());
        if (!pairwise_equal(non_numeric_factors(sa), non_numeric_factors(sb)) || !is_nonzero_number(cb))
            return std::nullopt;
        return quotient_of_numbers(ca, cb);
    }
    if (sa.is_mul()) {
        if (non_numeric_rest(sa.operands()) != sb) return std::nullopt;
        return numeric_factor_product(sa.operands());
    }
    if (sb.is_mul()) {
        const Expression cb = numeric_factor_product(sb.operands());
        if (sa != non_numeric_rest(sb.operands()) || !is_nonzero_number(cb)) return std::nullopt;
        return quotient_of_numbers(integer(1), cb);
    }
    return std::nullopt;
}

Symbol fresh_substitution_symbol(const Expression& f) {
    Symbol u = Symbol::new_("u");
    for (std::uint64_t i = 1; contains_symbol(f, u); ++i) u = Symbol::new_("u" + std::to_string(i));
    return u;
}

std::optional<Expression> integrate_by_substitution(const Expression& f, const Symbol& x, std::uint64_t depth) {
    // Derivatives come out in powers (d/dx sqrt(x) is x^(-1/2)/2), so the
    // integrand must be in them too for a derivative to be recognised in it.
    const Expression integrand = square_roots_as_powers(f.simplify());
    const ExprList candidates = ordered_candidates(integrand, x);
    if (candidates.empty()) return std::nullopt;
    const Symbol u = fresh_substitution_symbol(f);
    for (const Expression& g : candidates)
        if (auto result = try_candidate(integrand, g, x, u, depth)) return result;
    return std::nullopt;
}

}  // namespace zentrope
