#pragma once
// Folding the plain numbers of a sum or a product into one value.  Exact
// integers, floats and rationals are kept in three separate accumulators and
// only meet at the end, so an exact result is never polluted by a float
// that happens to come first.  Where they meet beyond the range of the
// normal doubles, they meet exactly (numeric_fold.cpp): an exact number never
// turns into an infinity or a 0 it is not.

#include <optional>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/expression_fwd.hpp"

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
    void note(const Expression& number);
    // The number, when it was the only one and folds to itself.
    const Expression* only() const { return count_ == 1 && reusable_ ? &*number_ : nullptr; }

private:
    std::int64_t neutral_;
    std::optional<Expression> number_;
    int count_ = 0;
    bool reusable_ = false;
};

// The numeric part of a sum.
class NumericSum {
public:
    // Adds a foldable number; false (and nothing added) for anything else.
    bool absorb(const Expression& term);
    // The folded value, or nothing when it is exactly zero.  Exact values
    // come out in their one form (2/2 is the Integer 1); a NaN total stays.
    std::optional<Expression> result() const;

private:
    ExactInteger integers_{0};
    double floats_ = 0.0;
    bool saw_float_ = false;
    std::optional<mpq_class> rationals_;
    FirstNumber first_{0};
};

// The numeric coefficient of a product.
class NumericProduct {
public:
    // Multiplies in a foldable number; false (and nothing done) otherwise.
    bool absorb(const Expression& factor);
    // Whether the numbers make the product zero: an exact zero or a float
    // product of exactly 0.0, unless a float factor is infinite.
    bool is_zero() const;
    // The coefficient, or nothing when it is exactly one (Float 1.0
    // included).  A NaN coefficient stays.
    std::optional<Expression> coefficient() const;

private:
    ExactInteger integers_{1};
    double floats_ = 1.0;
    bool saw_float_ = false;
    std::optional<mpq_class> rationals_;
    FirstNumber first_{1};
};

// Whether folding `value` alone once more gives it back.  A shortcut that
// folds numbers itself keeps its result only then: the full step would fold
// a number that is not its own fold again, and so give another tree.
bool folds_to_itself_in_sum(const Expression& value);
bool folds_to_itself_in_product(const Expression& value);

}  // namespace zentrope
