// The integer leaves of an expression and their content: the common
// integer factor that the gcd writes in front of the rest (2·(x + 1) for
// 2·x + 2 and 4·x + 4).
//
// Leaves are 64-bit as the tree holds them; the content computed from them
// is exact, so nothing overflows.
#include <algorithm>

#include "algebra/multivariate_gcd/multivariate_gcd.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope::multivariate {
namespace {

bool is_exact_integer_node(const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); }

mpz_class to_mpz(std::int64_t n) { return mpz_class(static_cast<long>(n)); }

// Calls `leaf` on the integers of e in order until it answers false;
// false when it did.
template <typename Leaf>
bool for_each_leaf(const Expression& e, Leaf&& leaf) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: {
            const Number& n = e.as_number();
            if (n.is_integer()) return leaf(n.as_integer());
            if (n.is_rational()) {
                if (auto numerator = as_int64(n.as_rational().numer))
                    if (!leaf(*numerator)) return false;
                if (auto denominator = as_int64(n.as_rational().denom)) return leaf(*denominator);
            }
            return true;
        }
        case ExprKind::Add:
        case ExprKind::Mul:
            for (const Expression& operand : e.operands())
                if (!for_each_leaf(operand, leaf)) return false;
            return true;
        case ExprKind::Pow: return for_each_leaf(e.base(), leaf) && for_each_leaf(e.exponent(), leaf);
        default: return true;
    }
}

// The running gcd of the leaves, 1 as soon as it drops below 2 (the walk
// stops there); an expression without leaves counts as the single leaf 1.
class ContentRun {
public:
    void over(const Expression& e) {
        bool any = false;
        for_each_leaf(e, [&](std::int64_t n) {
            any = true;
            return take(n);
        });
        if (!any) take(1);
    }
    mpz_class result() const { return done_ ? mpz_class(1) : g_; }

private:
    // False once the run is over.
    bool take(std::int64_t n) {
        if (done_) return false;
        if (n != 0) {
            mpz_class magnitude = abs(to_mpz(n));
            mpz_gcd(g_.get_mpz_t(), g_.get_mpz_t(), magnitude.get_mpz_t());
        }
        if (g_ < 2) done_ = true;
        return !done_;
    }

    mpz_class g_ = 0;
    bool done_ = false;
};

}  // namespace

std::vector<std::int64_t> integer_leaves(const Expression& e) {
    std::vector<std::int64_t> leaves;
    for_each_leaf(e, [&](std::int64_t n) {
        leaves.push_back(n);
        return true;
    });
    return leaves;
}

std::optional<Expression> divide_content(const Expression& e, const mpz_class& c) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: {
            if (!is_exact_integer(e.as_number())) return std::nullopt;
            mpz_class n = integer_value(e.as_number());
            if (!mpz_divisible_p(n.get_mpz_t(), c.get_mpz_t())) return std::nullopt;
            return notation::integer(n / c);
        }
        case ExprKind::Add: {
            ExprList terms;
            terms.reserve(e.operands().size());
            for (const Expression& term : e.operands()) {
                std::optional<Expression> q = divide_content(term, c);
                if (!q) return std::nullopt;
                terms.push_back(std::move(*q));
            }
            return simplify_addition(terms).simplify();
        }
        case ExprKind::Mul: {
            ExprList factors = e.operands();
            auto divisible = std::find_if(factors.begin(), factors.end(), [&](const Expression& f) {
                return is_exact_integer_node(f) &&
                       mpz_divisible_p(integer_value(f.as_number()).get_mpz_t(), c.get_mpz_t());
            });
            if (divisible == factors.end()) return std::nullopt;
            mpz_class quotient = integer_value(divisible->as_number()) / c;
            if (quotient == 1)
                factors.erase(divisible);
            else
                *divisible = notation::integer(quotient);
            if (factors.empty()) return Expression::integer(1);
            return simplify_multiplication(factors).simplify();
        }
        default: return std::nullopt;
    }
}

mpz_class content(const Expression& e) {
    ContentRun run;
    run.over(e);
    mpz_class c = run.result();
    // The leaves see no implicit coefficient 1 (x in 2·y + x): keep the
    // content only where it really divides.
    if (c != 1 && !divide_content(e, c)) return 1;
    return c;
}

CommonContent extract_common_content(const Expression& a, const Expression& b) {
    ContentRun run;
    run.over(a);
    run.over(b);
    mpz_class c = run.result();
    if (c == 1) return {a, b, 1};
    std::optional<Expression> qa = divide_content(a, c), qb = divide_content(b, c);
    if (!qa || !qb) return {a, b, 1};
    return {std::move(*qa), std::move(*qb), c};
}

}  // namespace zentrope::multivariate
