#pragma once
// One coefficient of a product, start + sum of x[t] * y[k - t] over a range
// of t, reduced modulo p: the inner loop of the schoolbook product and of
// long division.  Each product is formed exactly; the 128-bit accumulator is
// reduced only when another product could overflow it.

#include <cstddef>

#include "core/integer/modular_arithmetic.hpp"

namespace zentrope::finite_field {

// About a microsecond of products and sums: one unit of work for the polls
// of a loop of convolution sums.
inline constexpr std::size_t kProductsPerPoll = 1024;

class ConvolutionSum {
public:
    explicit ConvolutionSum(const modular::Divisor& divisor)
        : divisor_(divisor),
          small_(divisor.modulus() <= (modular::u64{1} << 32)),
          safe_products_(safe_products(divisor.modulus())) {}

    // (start + sum over t in [first, end) of x[t] * y[k - t]) mod p, for
    // residues x, y and any 64-bit start.
    modular::u64 operator()(modular::u64 start, const modular::u64* x, const modular::u64* y, std::size_t k,
                            std::size_t first, std::size_t end) const {
        modular::u128 acc = start;
        if (small_) {
            // (p - 1)^2 < 2^64: every product fits 64 bits, and far more of
            // them than any list holds fit the accumulator.
            for (std::size_t t = first; t < end; ++t) acc += x[t] * y[k - t];
        } else {
            modular::u128 products = 0;
            for (std::size_t t = first; t < end; ++t) {
                if (products == safe_products_) {
                    acc = divisor_.reduce(acc);
                    products = 0;
                }
                acc += static_cast<modular::u128>(x[t]) * y[k - t];
                ++products;
            }
        }
        return divisor_.reduce(acc);
    }

private:
    // How many products of at most (p - 1)^2 fit on top of an accumulator
    // below 2^64 (at least 1).
    static modular::u128 safe_products(modular::u64 p) {
        modular::u128 square = static_cast<modular::u128>(p - 1) * (p - 1);
        if (square == 0) return ~modular::u128{0};
        return (~modular::u128{0} - ~modular::u64{0}) / square;
    }

    const modular::Divisor& divisor_;
    bool small_;
    modular::u128 safe_products_;
};

}  // namespace zentrope::finite_field
