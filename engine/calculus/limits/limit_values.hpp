#pragma once
// What the limit rules share: the unevaluated form, infinities with a sign,
// the sign of a value, whether a value vanishes at an inexact point, and the
// limits of sums, products, powers and calls from the limits of their parts.

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "calculus/limits/node_memo.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/substitution.hpp"
#include "evaluation/complex_parts.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope::limits {

// ∞ for a positive sign, −∞ for a negative one.
Expression signed_infinity(int sign);
bool is_infinite(const Expression& e);
// +1 or −1 for ∞ and −∞.
int sign_of_infinity(const Expression& e);

// +1, −1 or 0 for a value that evaluates to a real number whose sign is
// certain; nothing for anything else (free symbols, failed evaluation, a
// value too close to 0 to tell).
std::optional<int> sign_of(const Expression& value);

// What sign_of reads of a value: its sign where it is sure of one, the
// value as a double and the size of the terms it is computed from (NaN
// where there is none).
struct SignReading {
    std::optional<int> sign;
    double number = std::numeric_limits<double>::quiet_NaN();
    double size = std::numeric_limits<double>::quiet_NaN();
};
SignReading sign_reading(const Expression& value);

// sign_of for the values one limit call meets, each value node answered
// once.  The rules ask the sign of a value at the point at every level of a
// nested expression, and each level's value holds the one below it
// (2 + sqrt(2 + sqrt(2 + …))): sign_of, evaluating each whole, would cost
// time quadratic in the depth.  A sum, product or power whose parts' signs
// are known here takes its sign from theirs (a sum of positive terms is
// positive, a positive number to a finite real power is positive), where
// the doubles of its parts show that sign_of, evaluating it whole, would be
// sure of that sign too: far inside the doubles and far above the rounding
// of its terms.  Any other value is evaluated by sign_of, so that every
// answer is sign_of's.  Only the parts' forms and the values asked about
// before are read without evaluation: a value whose form decides nothing is
// evaluated once, as a whole, never part by part.
class ValueSigns {
public:
    std::optional<int> of(const Expression& value);
    bool positive(const Expression& value) {
        std::optional<int> s = of(value);
        return s && *s > 0;
    }

private:
    SignReading reading(const Expression& value);
    SignReading by_parts(const Expression& value);
    SignReading of_part(const Expression& part);

    NodeMemo<SignReading> readings_;  // by parts, else evaluated
    NodeMemo<SignReading> by_parts_;  // what the parts alone tell
};

// The parts of an expression (evaluation/complex_parts.hpp) whose roots and
// logarithms have arguments of known sign (a constant, or a value at a
// point): positive is sign_of > 0, the test positive_by_sign gives.
std::optional<ComplexParts> complex_parts_of_value(const Expression& e);
PositiveTest positive_by_sign();

// Whether a product in which a zero meets something singular (a pole,
// ln(0), sin(0^-1), 0^(-π)) is to be kept as built: the indeterminate form
// 0·0^-1 then stays visible instead of collapsing to 0.
bool zero_meets_singular_value(const ExprList& factors);

// How limit_substitute_point substitutes the point.
inline constexpr SubstitutionOptions kPointSubstitution{.reach = SubstitutionOptions::Reach::Arithmetic,
                                                        .resimplify_arithmetic = true,
                                                        .simplify_calls = true,
                                                        .keep_product_as_built = zero_meets_singular_value};

// Whether an intermediate answer no longer depends on the variable (so it is
// a value, not an undecided limit).
bool is_decided(const Expression& answer, const Symbol& v);

// e with every integer power of a product distributed over its factors,
// simplified: x^-1·(−1·x^-2)^-1 becomes −x, so that a quotient of
// derivatives cancels what it can before its limit is taken.
Expression distribute_integer_powers(const Expression& e);

// An answer as it is given: 0 to a positive power (0^π, which the
// simplifier leaves) is 0, and a value with a float in it is evaluated in
// the real domain, so that what the simplifier leaves of floats (3·2.0^2,
// 3.4641016151377544^-1) becomes the float; exact values stay exact and π
// stays π.
Expression settled_value(const Expression& answer);

// +1 when the point is ∞ (the constant, or a positive number times it), −1
// when it is −∞ (NegativeInfinity, or a negative number times ∞, as -infinity
// parses), 0 for any other point.
int infinity_point_sign(const Expression& a);

// Whether a value is 0: certainly not, certainly, or perhaps (a 0/0 that
// cannot be told from a finite quotient is never read as one).
enum class Vanishing { No, Yes, Maybe };

// Whether e, whose value at the point a of v is `value`, vanishes there:
// PointVanishing(v, a)(e, value).  An exact value vanishes when it is 0
// once multiplied out with cos(u)^2 read as 1 − sin(u)^2, so that the
// simplifier's identity sin² + cos² = 1 holds
// however the squares are scaled ((1 + 2^(1/2))^2 − 2·(1 + 2^(1/2)) − 1
// and 1 − sin(a)^2 − cos(a)^2 are 0).  A value with floats in it (an
// inexact point such as sqrt(3), which the simplifier makes a Float, or a
// float constant such as exp(1)) vanishes when it is no larger than what
// rounding makes of the terms of e at the point: √3² − 3 is −4.4e-16 in
// doubles, but 1e-20·(x − 1) at 1.5 does not vanish.  A value that still
// holds parameters (real numbers, like every symbol here) is tried at a few
// sample values of them: not 0 at one of them, it does not vanish; 0 at
// several, it does (an identity the simplifier does not know, such as
// sin(2·a) − 2·sin(a)·cos(a)); 0 at the only one where it has a value, it
// perhaps does.  Where it cannot be evaluated at all, the simplifier's word
// that it is not 0 stands.
//
// One object serves the expressions that one limit call asks about at one
// point: the size of the terms of each part is measured once, however many
// of the expressions hold it, so that asking of every level of a nested
// expression costs time linear in its levels.  v and a must outlive it.
class PointVanishing {
public:
    PointVanishing(const Symbol& v, const Expression& a);
    ~PointVanishing();
    PointVanishing(const PointVanishing&) = delete;
    PointVanishing& operator=(const PointVanishing&) = delete;

    Vanishing operator()(const Expression& e, const Expression& value);

private:
    class Sizes;
    const Symbol& v_;
    const Expression& a_;
    std::unique_ptr<Sizes> sizes_;  // made when first needed
};
// The same for a value on its own (a limit, a constant).
Vanishing vanishing_value(const Expression& value);

// Whether e is an answer a limit may give (is_limit_value), also where its
// singular parts are hidden from the simplifier: no 0 to a power not known
// to be positive (0^(-π), 0^a, (1 − sin(a)^2 − cos(a)^2)^-1) and no
// logarithm of 0.
bool is_value(const Expression& e);
// Whether some part of e is singular, shown (holds_singular_value) or hidden
// as above.
bool holds_no_value(const Expression& e);

// The same two tests for the parts of one limit call, each node searched
// once (node_memo.hpp): the rules ask them of a value, then again of each
// value built on it, level by level.
class ValueTest {
public:
    ValueTest() : infinity_(InfiniteNode{}), no_value_(NoValueNode{}) {}

    bool is_value(const Expression& e);
    bool holds_no_value(const Expression& e) { return no_value_.any(e); }

private:
    struct InfiniteNode {
        bool operator()(const Expression& e) const;
    };
    struct NoValueNode {
        bool operator()(const Expression& e) const;
    };
    PartSearch<InfiniteNode> infinity_;
    PartSearch<NoValueNode> no_value_;
};

// How a real expression behaves next to a point on the real line (or, at
// infinity, for large values of the variable): of one sign on both sides,
// changing sign at the point, or not known.
enum class SideSign { Positive, Negative, Changes, Unknown };

// b^p for b → 0 and p → lp < 0, given how b behaves next to the point: ∞
// where b stays positive; for an integer p also where it stays negative
// (±∞ by the parity of p) or changes sign (∞ for an even p).  Nothing
// otherwise: a negative base to a non-integer power has no real values.
std::optional<Expression> zero_to_negative_power(SideSign base, const Expression& lp);

// What is_bounded asks of a part: whether it depends on the variable v,
// whether it is a value (is_value), whether it is real by form
// (evaluation/complex_parts.hpp, its roots and logarithms read where the
// limit is taken), and whether it has a finite limit there.
struct BoundedParts {
    std::function<bool(const Expression&)> depends;
    std::function<bool(const Expression&)> is_value;
    std::function<bool(const Expression&)> is_real;
    std::function<bool(const Expression&)> has_finite_limit;
};

// Whether e stays bounded next to the point: sin and cos of a real
// argument, sign of anything, what does not depend on v (a finite value),
// sums, products and positive integer powers of bounded parts, and a part
// with a finite limit there.
bool is_bounded(const Expression& e, const BoundedParts& parts);

// 0 for a product whose factors without a limit of their own are bounded
// (is_bounded) while the other factors together tend to 0: x·sin(1/x).
// Nothing otherwise.  `depends`, `is_value` and `is_real` are as for
// is_bounded; `limit_of` gives the decided limit of a part, a value or ±∞;
// `vanishes` tells whether such a finite limit is 0 there.
std::optional<Expression> bounded_times_vanishing(
    const Expression& product, const std::function<bool(const Expression&)>& depends,
    const std::function<bool(const Expression&)>& is_value, const std::function<bool(const Expression&)>& is_real,
    const std::function<std::optional<Expression>(const Expression&)>& limit_of,
    const std::function<bool(const Expression&)>& vanishes);

// Whether u takes positive values next to the point a (a number), on
// either side: where ln(u) has real values as u tends to 0.
bool positive_next_to_point(const Expression& u, const Symbol& v, const Expression& a);

// A product whose factor `zero` tends to 0 and factor `infinite` to ±∞, as
// quotients N/D for L'Hôpital's rule (0/0 or ∞/∞): one of the two factors
// inverted into D, the rest making up N.  Which one leaves derivatives that
// settle depends on the functions (x·ln(x) is ln(x)/x^-1, x^2·exp(-x) is
// x^2/exp(-x)^-1), so both are given: the zero factor inverted first.
struct ProductQuotient {
    Expression numerator;
    Expression denominator;
};
std::array<ProductQuotient, 2> zero_times_infinity(const ExprList& factors, std::size_t zero, std::size_t infinite);

// The limit of a product from the limits of its factors (each a value or
// ±∞).  Where factors tending to 0 meet factors tending to ±∞, the product
// of just those (the core) is handed to `core_limit` with the positions of
// one zero and one infinite factor in it; the factors with finite non-zero
// limits then multiply its answer.  Nothing when a sign or the core is not
// decided.
using ZeroTimesInfinity =
    std::function<std::optional<Expression>(const ExprList& core, std::size_t zero, std::size_t infinite)>;
std::optional<Expression> limit_of_product(const ExprList& factors, const ExprList& limits,
                                           const ZeroTimesInfinity& core_limit);

// The limits of a sum, a power and a call from the limits of their parts
// (each a value or ±∞); nothing where they do not decide it (∞ − ∞, 1^∞,
// (−∞)^(1/2), sin(∞), a value that is singular such as ln(0), 0 to a
// power that is not positive, and a call at a jump of its function, such
// as sign(0): the limit is not the value there).
std::optional<Expression> limit_of_sum(const ExprList& limits, ValueTest& values);
// b^p for b → lb and p → lp: c^±∞ for a constant c > 0 other than 1 (2^∞ =
// ∞, e^-∞ = 0), ∞^p by the sign of p, (−∞)^k by the parity of an integer k,
// and the power of two values.
std::optional<Expression> limit_of_power(const Expression& lb, const Expression& lp, ValueTest& values);
// f(u) for the call f(u) and u → l: for l = ±∞ the function's limit there
// (exp(−∞) = 0, arctan(∞) = π/2, tanh(−∞) = −1; nothing for sin or for
// ln(−∞), which has no real values), otherwise f(l) where that is a value.
std::optional<Expression> limit_of_call(const Expression& call, const Expression& l, ValueTest& values);
// Whether the call f(l) may sit at a jump of f (sign at 0, floor and ceil
// at an integer, round halfway between two), where its value is no limit.
bool may_be_jump_point(FunctionId f, const Expression& l);

}  // namespace zentrope::limits
