#pragma once
// Error-free sums: a + b as the rounded sum and the exact error of that
// rounding, both in the type of a and b.  The carried sums of doubles in
// numeric evaluation and the long double pairs of the wide reals
// (long_double_pair.hpp) add through them.
//
// They rely on binary arithmetic rounding to nearest, each operation
// rounded to the type itself: no wider intermediate, as an x87 evaluation
// of doubles would keep.

#include <cfloat>
#include <limits>
#include <type_traits>

namespace zentrope {

// hi + lo, |lo| at most half a unit in the last place of hi.
template <typename Real>
struct FloatPair {
    Real hi = 0;
    Real lo = 0;
};

template <typename Real>
constexpr void check_error_free_arithmetic() {
    static_assert(std::is_floating_point_v<Real> && std::numeric_limits<Real>::radix == 2 &&
                      std::numeric_limits<Real>::round_style == std::round_to_nearest,
                  "error-free sums need binary floating point rounding to nearest");
    // FLT_EVAL_METHOD 0 and 1 evaluate a double as a double; 2 (the x87
    // without SSE) evaluates everything as a long double.
    static_assert(std::is_same_v<Real, long double> || FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1,
                  "error-free sums of doubles need doubles evaluated as doubles");
}

// a + b exactly, where |a| >= |b| or a is 0 (Dekker).
template <typename Real>
inline FloatPair<Real> fast_two_sum(Real a, Real b) {
    check_error_free_arithmetic<Real>();
    const Real sum = a + b;
    return {sum, b - (sum - a)};
}

// a + b exactly, whatever their sizes (Knuth).
template <typename Real>
inline FloatPair<Real> two_sum(Real a, Real b) {
    check_error_free_arithmetic<Real>();
    const Real sum = a + b;
    const Real b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

}  // namespace zentrope
