#pragma once
// Folding the plain numbers of a sum or a product into one value.  Exact
// integers, floats and rationals are kept in three separate accumulators and
// only meet at the end, so an exact result is never polluted by a float
// that happens to come first.
//
// A fold never makes a value up: where the folded value of finite numbers
// would leave the range of the doubles (an overflow to ±inf, or an
// underflow to 0 or to a subnormal that has lost digits), the numbers stay
// apart instead, the unevaluated form of their sum or product: the floats
// (folded among themselves where that stays in range) and the exact part,
// exact.  A float is never turned into an exact number (numeric_fold.cpp).

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/expression.hpp"

namespace zentrope {

// A number that takes part in folding: every Integer, Float and BigInteger,
// and every Rational with a non-zero denominator.
bool is_foldable_number(const Expression& e);

// The only number folded, while there is one: a number in its one form
// folds to itself (to nothing when it is 0 in a sum or 1 in a product), and
// then its node serves as the result instead of a new one.  The exact
// Integer that changes nothing (0 in a sum, 1 in a product) does not count.
class FirstNumber {
public:
    explicit FirstNumber(std::int64_t neutral) : neutral_(neutral) {}
    inline void note(const Expression& number);
    // The number, when it was the only one and folds to itself.
    const Expression* only() const { return count_ == 1 && reusable_ ? &*number_ : nullptr; }

private:
    std::int64_t neutral_;
    std::optional<Expression> number_;
    int count_ = 0;
    bool reusable_ = false;
};

// The numbers of a sum or a product once folded: one value (none for the
// neutral 0 or 1), or the numbers that stay apart.
struct FoldedNumbers {
    std::optional<Expression> value;
    // Not empty: the fold would leave the double range, and these numbers
    // stand for it instead of `value` (which is then empty).
    ExprList apart;

    bool folds() const { return apart.empty(); }
};

// The floats of a sum or a product: folded into one double while each
// partial result stays in range; from the first that does not on, each one
// kept apart (the ones before it folded into the first entry).
class FloatOperands {
public:
    explicit FloatOperands(double neutral) : folded_(neutral) {}
    // Takes in `v`, whose partial result with the floats before is
    // `combined`; `in_range` says whether that is a double of its value.
    void take(double v, double combined, bool in_range) {
        if (!in_range || !apart_.empty()) [[unlikely]]
            keep_apart(v);
        folded_ = combined;
        seen_ = true;
    }
    bool seen() const { return seen_; }
    // The partial result of all the floats, in range or not.
    double folded() const { return folded_; }
    bool any_apart() const { return !apart_.empty(); }
    // The floats as they stand: the folded one while none is apart, else
    // each one apart.
    std::span<const double> standing() const {
        return apart_.empty() ? std::span<const double>(&folded_, 1) : std::span<const double>(apart_);
    }
    // Whether a float kept apart is 0, or ±inf or NaN.
    bool apart_has_zero() const;
    bool apart_has_non_finite() const;

private:
    [[gnu::noinline]] void keep_apart(double v);

    double folded_;
    bool seen_ = false;
    std::vector<double> apart_;
};

// The numeric part of a sum.
class NumericSum {
public:
    // Adds a foldable number; false (and nothing added) for anything else.
    bool absorb(const Expression& term);
    // The folded value, nothing when it is exactly zero, or the numbers kept
    // apart.  Exact values come out in their one form (2/2 is the Integer 1);
    // a NaN total stays.
    FoldedNumbers fold() const;
    // Where floats folded to exactly zero (fold() gives nothing), that float
    // zero: IEEE addition keeps it as the part that later terms round into.
    std::optional<double> float_zero() const;

private:
    // The integers and rationals added up exactly.
    mpq_class exact_part() const;
    FoldedNumbers beyond_the_fast_path(const mpq_class& exact) const;

    ExactInteger integers_{0};
    // Apart once their sum is no finite double.
    FloatOperands floats_{0.0};
    std::optional<mpq_class> rationals_;
    FirstNumber first_{0};
};

// The numeric coefficient of a product.
class NumericProduct {
public:
    // Multiplies in a foldable number; false (and nothing done) otherwise.
    bool absorb(const Expression& factor);
    // Whether the numbers make the product zero: an exact zero or a float
    // zero, unless a float factor is infinite.  A float product that
    // underflowed is no zero.
    bool is_zero() const;
    // The coefficient, nothing when it is exactly one (Float 1.0
    // included), or the numbers kept apart.  A NaN coefficient stays.  The
    // floats fold in order; an exact part that is whole then multiplies them
    // as its double, and one that is a fraction is multiplied in exactly and
    // the product rounded once (2.5·(1/12) is 2.5/12).
    FoldedNumbers fold() const;

private:
    // The integers and rationals multiplied exactly.
    mpq_class exact_part() const;
    FoldedNumbers beyond_the_fast_path(const mpq_class& exact) const;

    ExactInteger integers_{1};
    // Apart once a partial product of them is no normal double (a float of
    // 0 or without bound among them, or a product that leaves the range, to
    // come back into it or not).
    FloatOperands floats_{1.0};
    std::optional<mpq_class> rationals_;
    FirstNumber first_{1};
};

// The Float a·b of two floats, where the product of two floats keeps its
// value as a double: nothing where it would leave the double range (the
// two then stay apart).
std::optional<double> float_pair_product_beyond_normals(double a, double b);
inline std::optional<double> float_pair_product(double a, double b) {
    const double c = a * b;
    if (std::isnormal(c)) return c;
    return float_pair_product_beyond_normals(a, b);
}

// Whether folding `value` alone once more gives it back.  A shortcut that
// folds numbers itself keeps its result only then: the full step would fold
// a number that is not its own fold again, and so give another tree.
bool folds_to_itself_in_sum(const Expression& value);
bool folds_to_itself_in_product(const Expression& value);

void FirstNumber::note(const Expression& number) {
    if (number.is_integer(neutral_)) return;  // leaves every total as it is
    if (++count_ > 1) return;
    const Number& n = number.as_number();
    reusable_ = is_canonical_number(n) && !(n.is_float() && std::isnan(n.as_float()));
    if (reusable_) number_ = number;
}

}  // namespace zentrope
