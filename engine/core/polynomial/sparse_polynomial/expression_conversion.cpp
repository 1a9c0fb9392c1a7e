// Conversion between expressions and sparse polynomials.
//
// Reading is strict on purpose: a Gröbner basis of "almost" the given
// polynomials would be the basis of another ideal, so anything that is not
// plainly a rational multiple of powers of the listed variables fails the
// whole conversion (floats, functions, unlisted symbols, negative or
// symbolic powers, powers and products of sums, which are not expanded).
// Exact integers of any size are coefficients like any other rational.

#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/sparse_polynomial/monomial_expressions.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {
namespace {

class ExpressionReader {
public:
    using Reason = NonPolynomialPart::Reason;

    explicit ExpressionReader(std::span<const Symbol> variables)
        : variables_(variables), terms_(variables.size()) {}

    // Adds the expression's terms; false, with the failure recorded, when
    // some part is not polynomial.
    bool add_sum(const Expression& e) {
        check_stack_depth();
        if (e.is_add()) {
            for (const Expression& term : e.operands()) {
                if (!add_sum(term)) return false;
            }
            return true;
        }
        Monomial exponents(variables_.size(), 0);
        mpq_class coefficient = 1;
        if (!multiply_factor(e, exponents, coefficient)) return false;
        terms_.add(exponents, std::move(coefficient));
        return true;
    }

    SparsePolynomial finish() && { return std::move(terms_).finish(); }
    NonPolynomialPart failure() && { return std::move(*failure_); }

private:
    // Multiplies one factor into (exponents, coefficient).  A product read
    // as a factor contributes all of its own factors.
    bool multiply_factor(const Expression& f, Monomial& exponents, mpq_class& coefficient) {
        check_stack_depth();
        switch (f.kind()) {
            case ExprKind::Number: {
                std::optional<mpq_class> value = exact_value(f.as_number());
                if (!value) return fail(f, Reason::InexactNumber);
                ensure_room_for(coefficient, *value);
                coefficient *= *value;
                return true;
            }
            case ExprKind::Symbol:
                return raise(f, f.as_symbol(), 1, exponents);
            case ExprKind::Pow: {
                const Expression& k = f.exponent();
                if (f.base().is_add()) return fail(f, Reason::PowerOfSum);
                if (!f.base().is_symbol() || !k.is_number() || !k.as_number().is_integer() ||
                    k.as_number().as_integer() < 1)
                    return fail(f, Reason::BadPower);
                return raise(f, f.base().as_symbol(), static_cast<std::uint64_t>(k.as_number().as_integer()),
                             exponents);
            }
            case ExprKind::Mul:
                for (const Expression& factor : f.operands()) {
                    if (!multiply_factor(factor, exponents, coefficient)) return false;
                }
                return true;
            case ExprKind::Add: return fail(f, Reason::SumInProduct);
            default: return fail(f, Reason::NotATerm);
        }
    }

    // Adds `power` to the exponent of a listed variable (`part` is the
    // factor read).
    bool raise(const Expression& part, const Symbol& s, std::uint64_t power, Monomial& exponents) {
        std::optional<std::size_t> i = variable_index(s, variables_);
        if (!i) return fail(Expression::symbol(s), Reason::OtherSymbol);
        if (__builtin_add_overflow(exponents[*i], power, &exponents[*i])) return fail(part, Reason::ExponentOverflow);
        return true;
    }

    bool fail(const Expression& part, Reason reason) {
        failure_ = NonPolynomialPart{part, reason};
        return false;
    }

    std::span<const Symbol> variables_;
    TermCollector terms_;
    std::optional<NonPolynomialPart> failure_;
};

Expression term_expression(ExponentView exponents, const mpq_class& coefficient,
                           std::span<const Symbol> variables) {
    ExprList factors = variable_powers(exponents, variables);
    bool unit = coefficient == 1;
    if (factors.empty()) return unit ? Expression::integer(1) : Expression::number(exact_number(coefficient));
    if (unit) return factors.size() == 1 ? std::move(factors[0]) : Expression::make_mul(std::move(factors));
    factors.insert(factors.begin(), Expression::number(exact_number(coefficient)));
    return Expression::make_mul(std::move(factors));
}

}  // namespace

std::variant<SparsePolynomial, NonPolynomialPart> SparsePolynomial::from_expression(
    const Expression& e, std::span<const Symbol> variables) {
    ExpressionReader reader(variables);
    if (!reader.add_sum(e)) return std::move(reader).failure();
    return std::move(reader).finish();
}

Expression SparsePolynomial::to_expression(std::span<const Symbol> variables) const {
    ExprList terms;
    terms.reserve(term_count());
    for (std::size_t i = 0; i < term_count(); ++i) {
        terms.push_back(term_expression(exponents(i), coefficient(i), variables));
    }
    if (terms.empty()) return Expression::integer(0);
    if (terms.size() == 1) return std::move(terms[0]);
    return Expression::make_add(std::move(terms));
}

}  // namespace zentrope
