#include "algebra/factor/factor.hpp"

#include <algorithm>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/integer/int64_arithmetic.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/splice.hpp"

namespace zentrope {
namespace {

// The factors of a product, nested products spliced in (a canonical term
// c·(x·y) offers c, x and y); anything else is its own single factor.
ExprList factors_of(const Expression& e) { return e.is_mul() ? spliced_operands(e) : ExprList{e}; }

}  // namespace

namespace factoring {
namespace {

bool is_integer_node(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

// A product read as coefficient · Π base^exponent, equal bases merged, with
// every power of a non-Integer exponent kept whole as a base.
struct PowerProduct {
    ExprList numbers;
    std::vector<std::pair<Expression, std::int64_t>> powers;
};

std::optional<PowerProduct> power_product(const Expression& e) {
    PowerProduct out;
    for (const Expression& f : factors_of(e)) {
        if (f.is_number()) {
            out.numbers.push_back(f);
            continue;
        }
        const bool integer_power = f.is_pow() && is_integer_node(f.exponent());
        const Expression& base = integer_power ? f.base() : f;
        const std::int64_t k = integer_power ? f.exponent().as_number().as_integer() : 1;
        auto same = std::find_if(out.powers.begin(), out.powers.end(), [&](const auto& p) { return p.first == base; });
        if (same == out.powers.end())
            out.powers.emplace_back(base, k);
        else if (__builtin_add_overflow(same->second, k, &same->second))
            return std::nullopt;
    }
    return out;
}

// t/f for the numeric parts: exact numbers divide when no new denominator
// appears, a float only by an equal float.
std::optional<Expression> number_quotient(const ExprList& term_numbers, const ExprList& f_numbers) {
    Expression t = simplify_multiplication(term_numbers);
    Expression f = simplify_multiplication(f_numbers);
    if (f.is_integer(1)) return t;
    if (t == f) return Expression::integer(1);
    if (!t.is_number() || !f.is_number()) return std::nullopt;
    std::optional<mpq_class> tv = exact_value(t.as_number()), fv = exact_value(f.as_number());
    if (!tv || !fv || sgn(*fv) == 0) return std::nullopt;
    mpq_class q = *tv / *fv;
    if (!mpz_divisible_p(tv->get_den_mpz_t(), q.get_den_mpz_t())) return std::nullopt;
    return Expression::number(exact_number(std::move(q)));
}

// The rest of a product without its first factor equal to f.
std::optional<Expression> without_factor(const Expression& product, const Expression& f) {
    const ExprList factors = factors_of(product);
    auto found = std::find(factors.begin(), factors.end(), f);
    if (found == factors.end()) return std::nullopt;
    ExprList rest(factors.begin(), found);
    rest.insert(rest.end(), found + 1, factors.end());
    if (rest.empty()) return Expression::integer(1);
    if (rest.size() == 1) return rest.front();
    return simplify_multiplication(rest);
}

}  // namespace

ExprList term_factors(const Expression& term) {
    switch (term.kind()) {
        case ExprKind::Number:
            if (term.is_integer(0) || term.is_integer(1)) return {};
            return {term};
        case ExprKind::Mul: return factors_of(term);
        case ExprKind::Pow: return {term.base()};
        default: return {term};
    }
}

std::optional<Expression> exact_quotient(const Expression& term, const Expression& f) {
    // The plain cases first: an integer by an integer, a factor removed.
    if (is_integer_node(term) && is_integer_node(f) && f.as_number().as_integer() != 0) {
        mpz_class t(static_cast<long>(term.as_number().as_integer())), d(static_cast<long>(f.as_number().as_integer()));
        if (!mpz_divisible_p(t.get_mpz_t(), d.get_mpz_t())) return std::nullopt;
        return Expression::number(integer_number(t / d));
    }
    if (term == f) return Expression::integer(1);
    if (term.is_mul())
        if (auto rest = without_factor(term, f)) return rest;
    // Otherwise exponent by exponent: every base of f must occur in the term
    // at least as often, on the same side of zero.
    std::optional<PowerProduct> t = power_product(term), d = power_product(f);
    if (!t || !d) return std::nullopt;
    std::optional<Expression> coefficient = number_quotient(t->numbers, d->numbers);
    if (!coefficient) return std::nullopt;
    for (const auto& [base, k] : d->powers) {
        if (k == 0) continue;
        auto same = std::find_if(t->powers.begin(), t->powers.end(), [&](const auto& p) { return p.first == base; });
        if (same == t->powers.end()) return std::nullopt;
        const std::int64_t m = same->second;
        if (k > 0 ? m < k : m > k) return std::nullopt;
        same->second = m - k;  // same sign, |m| >= |k|: no overflow
    }
    ExprList quotient;
    if (!coefficient->is_integer(1)) quotient.push_back(*coefficient);
    for (const auto& [base, m] : t->powers)
        if (m != 0) quotient.push_back(m == 1 ? base : simplify_power(base, Expression::integer(m)));
    return simplify_multiplication(quotient);
}

}  // namespace factoring

namespace {

using factoring::term_factors;

// The gcd of two integer factors, as the number it is (2^63 included).
Expression integer_gcd(const Expression& a, const Expression& b) {
    std::uint64_t m = gcd_of_magnitudes(a.as_number().as_integer(), b.as_number().as_integer());
    return Expression::number(integer_number(mpz_class(static_cast<unsigned long>(m))));
}

const Expression* first_integer(const ExprList& factors) {
    auto found = std::find_if(factors.begin(), factors.end(), [](const Expression& f) {
        return f.is_number() && f.as_number().is_integer();
    });
    return found == factors.end() ? nullptr : &*found;
}

// The factors every term offers: the structurally shared ones, and the gcd
// of the leading integers when no integer is shared outright.
ExprList common_factors(const ExprList& terms) {
    ExprList common = term_factors(terms.front());
    for (std::size_t k = 1; k < terms.size() && !common.empty(); ++k) {
        ExprList offered = term_factors(terms[k]);
        ExprList shared;
        for (const Expression& c : common)
            if (std::find(offered.begin(), offered.end(), c) != offered.end() &&
                std::find(shared.begin(), shared.end(), c) == shared.end())
                shared.push_back(c);
        const Expression* ours = first_integer(common);
        const Expression* theirs = first_integer(offered);
        if (!first_integer(shared) && ours && theirs) {
            Expression g = integer_gcd(*ours, *theirs);
            if (!g.is_integer(1) && !g.is_integer(0)) shared.push_back(std::move(g));
        }
        common = std::move(shared);
    }
    return common;
}

Expression common_factor_rule(const ExprList& terms) {
    ExprList common = common_factors(terms);
    Expression f = common.empty() ? Expression::integer(1) : simplify_multiplication(common);
    if (f.is_one()) return simplify_addition(terms);
    ExprList quotients;
    quotients.reserve(terms.size());
    for (const Expression& term : terms) {
        std::optional<Expression> q = factoring::exact_quotient(term, f);
        if (!q) return simplify_addition(terms);  // F is not a factor of every term
        quotients.push_back(std::move(*q));
    }
    return simplify_multiplication({f, simplify_addition(quotients)});
}

// A factor shared on one side by every noncommuting term: a symbol is its
// own outer factor, a product has its first (last) factor.
enum class Side { Left, Right };

std::optional<Expression> outer_factor(const Expression& term, Side side) {
    if (term.is_symbol()) return term;
    if (!term.is_mul()) return std::nullopt;
    ExprList factors = factors_of(term);
    if (factors.empty()) return std::nullopt;
    return side == Side::Left ? factors.front() : factors.back();
}

Expression without_outer_factor(const Expression& term, Side side) {
    if (!term.is_mul()) return Expression::integer(1);  // the term is the factor itself
    const ExprList factors = factors_of(term);
    ExprList rest = side == Side::Left ? ExprList(factors.begin() + 1, factors.end())
                                       : ExprList(factors.begin(), factors.end() - 1);
    if (rest.empty()) return Expression::integer(1);
    if (rest.size() == 1) return rest.front();
    return simplify_multiplication(rest);
}

std::optional<Expression> factor_out_side(const ExprList& terms, Side side) {
    std::optional<Expression> shared = outer_factor(terms.front(), side);
    if (!shared) return std::nullopt;
    for (const Expression& term : terms) {
        std::optional<Expression> own = outer_factor(term, side);
        if (!own || !(*own == *shared)) return std::nullopt;
    }
    ExprList remainders;
    remainders.reserve(terms.size());
    for (const Expression& term : terms) remainders.push_back(without_outer_factor(term, side));
    Expression inner = simplify_addition(remainders);
    return side == Side::Left ? simplify_multiplication({*shared, inner}) : simplify_multiplication({inner, *shared});
}

Expression noncommutative_rule(const ExprList& terms) {
    if (auto left = factor_out_side(terms, Side::Left)) return *left;
    if (auto right = factor_out_side(terms, Side::Right)) return *right;
    return simplify_addition(terms);
}

Expression factor_sum(const ExprList& terms) {
    if (terms.size() < 2) return simplify_addition(terms);
    const bool noncommutative =
        std::any_of(terms.begin(), terms.end(), [](const Expression& t) { return t.is_noncommutative(); });
    return noncommutative ? noncommutative_rule(terms) : common_factor_rule(terms);
}

ExprList factored_each(const ExprList& list) {
    ExprList out;
    out.reserve(list.size());
    for (const Expression& e : list) out.push_back(factor(e));
    return out;
}

}  // namespace

Expression factor(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add: return factor_sum(e.operands());
        case ExprKind::Mul: return simplify_multiplication(factored_each(e.operands()));
        case ExprKind::Pow: return simplify_power(factor(e.base()), factor(e.exponent()));
        case ExprKind::Function: return Expression::function(e.function_name(), factored_each(e.function_args()));
        default: return e;
    }
}

}  // namespace zentrope
