#pragma once
// Writing a Taylor polynomial from the derivatives at the point: the sum
// of f^(k)(a)/k!·(x − a)^k, as the simplifier writes it.

#include <gmpxx.h>

#include <cstdint>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// The terms in the order k = 0, 1, 2, …: term 0 is the value itself, term k
// the product of f^(k)(a), (x − a)^k and 1/k!, the whole simplified once
// at the end.  k! stays exact however large.
class TaylorTerms {
public:
    TaylorTerms(const Symbol& x, const Expression& a);

    // Appends the term of the next order from f^(k)(a).
    void add(Expression derivative);
    Expression polynomial() const;

private:
    Expression base_;
    mpz_class factorial_ = 1;
    std::uint64_t order_ = 0;
    ExprList terms_;
};

// What TaylorTerms gives about 0 from exact derivatives f(0), f'(0), …,
// built directly in its canonical form: numbers before x before the
// powers of x before the products c·x^k, these by the value of c.
Expression polynomial_about_zero(const std::vector<mpq_class>& derivatives, const Symbol& x);

}  // namespace zentrope
