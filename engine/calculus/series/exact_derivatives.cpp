#include "calculus/series/exact_derivatives.hpp"

#include <cstdint>

#include "calculus/series/rational_jet.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_id.hpp"
#include "core/expression/exact_numbers.hpp"

namespace zentrope {
namespace {

// The walk recurses once per level of the expression.  Deeper expressions
// are left to differentiation, which bounds what it builds and says so.
constexpr std::size_t kMaxDepth = 200;

// About a second of GMP work; orders in the hundreds stay well within it.
// Past it the derivatives are left to differentiation.
constexpr std::uint64_t kWorkLimit = std::uint64_t{1} << 30;

// The powers of a value met in the derivatives (up to the order past its
// exponent) stay below this many bits (about 1.26 million digits); past it
// the derivatives are left to differentiation too.
constexpr double kMaxPowerBits = double(1 << 22);

using OptionalJet = std::optional<RationalJet>;

class JetWalk {
public:
    JetWalk(const Symbol& x, const mpq_class& a, std::size_t length) : x_(x), a_(a), length_(length) {}

    OptionalJet of(const Expression& e, std::size_t depth) {
        if (depth > kMaxDepth) return std::nullopt;
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number:
                if (std::optional<mpq_class> c = exact_value(e)) return RationalJet::constant(*c, length_);
                return std::nullopt;  // a Float
            case ExprKind::Symbol:
                if (is_symbol(e, x_)) return RationalJet::variable(a_, length_);
                return std::nullopt;  // a parameter
            case ExprKind::Add: return fold(e.operands(), depth, jet::sum);
            case ExprKind::Mul: return fold(e.operands(), depth, jet::product);
            case ExprKind::Pow: return of_power(e.base(), e.exponent(), depth);
            case ExprKind::Function:
                if (e.function_args().size() != 1) return std::nullopt;
                return of_call(function_id_of(e), e.function_args().front(), depth);
            default: return std::nullopt;
        }
    }

private:
    // The sum or product of the operands' jets; nothing for no operands
    // (the simplifier leaves no such node).
    template <typename Combine>
    OptionalJet fold(const ExprList& operands, std::size_t depth, Combine combine) {
        OptionalJet total;
        for (const Expression& operand : operands) {
            OptionalJet jet = of(operand, depth + 1);
            if (!jet) return std::nullopt;
            total = total ? combine(*total, *jet, work_) : std::move(*jet);
        }
        return total;
    }

    OptionalJet of_power(const Expression& base, const Expression& exponent, std::size_t depth) {
        if (std::optional<mpq_class> r = exact_value(exponent)) {
            OptionalJet b = of(base, depth + 1);
            if (!b) return std::nullopt;
            return jet::power(*b, *r, kMaxPowerBits, work_);
        }
        if (base.is_constant(MathConstant::E)) {
            OptionalJet g = of(exponent, depth + 1);
            if (!g) return std::nullopt;
            return jet::exp(*g, work_);
        }
        return std::nullopt;
    }

    OptionalJet of_call(FunctionId f, const Expression& argument, std::size_t depth) {
        if (!has_exact_series(f)) return std::nullopt;
        OptionalJet g = of(argument, depth + 1);
        if (!g) return std::nullopt;
        switch (f) {
            case FunctionId::Exp: return jet::exp(*g, work_);
            case FunctionId::Ln: return jet::ln(*g, work_);
            case FunctionId::Sin:
            case FunctionId::Cos:
            case FunctionId::Sec: return circular(f, jet::sin_cos(*g, work_));
            case FunctionId::Sinh: return circular(FunctionId::Sin, jet::sinh_cosh(*g, work_));
            case FunctionId::Cosh: return circular(FunctionId::Cos, jet::sinh_cosh(*g, work_));
            case FunctionId::Sech: return circular(FunctionId::Sec, jet::sinh_cosh(*g, work_));
            case FunctionId::Tan: return jet::tan(*g, work_);
            case FunctionId::Tanh: return jet::tanh(*g, work_);
            case FunctionId::Arctan: return jet::arctan(*g, work_);
            case FunctionId::Arcsin: return jet::arcsin(*g, work_);
            case FunctionId::Asinh: return jet::arsinh(*g, work_);
            case FunctionId::Atanh: return jet::artanh(*g, work_);
            case FunctionId::Sqrt: return square_root(*g);
            case FunctionId::Abs: return absolute_value(*g);
            default: return std::nullopt;
        }
    }

    // The calls whose derivatives the function registry gives and whose
    // values at the points below the simplifier writes exactly.  Others
    // (asin and atan without a derivative rule, log with its ln(10), cot
    // and csc with a pole at 0, arccos with π/2, …) are differentiated.
    static bool has_exact_series(FunctionId f) {
        switch (f) {
            case FunctionId::Exp: case FunctionId::Ln: case FunctionId::Sin: case FunctionId::Cos:
            case FunctionId::Tan: case FunctionId::Sec: case FunctionId::Sinh: case FunctionId::Cosh:
            case FunctionId::Tanh: case FunctionId::Sech: case FunctionId::Arctan: case FunctionId::Arcsin:
            case FunctionId::Asinh: case FunctionId::Atanh: case FunctionId::Sqrt: case FunctionId::Abs:
                return true;
            default: return false;
        }
    }

    // sin, cos or sec from the pair (sin, cos) (or its hyperbolic twin).
    OptionalJet circular(FunctionId f, std::optional<std::pair<RationalJet, RationalJet>> pair) {
        if (!pair) return std::nullopt;
        switch (f) {
            case FunctionId::Sin: return std::move(pair->first);
            case FunctionId::Cos: return std::move(pair->second);
            default: return jet::reciprocal(pair->second, work_);
        }
    }

    // sqrt of an argument whose value is a square integer: the simplifier
    // leaves sqrt(1/4) as it is, though it takes (1/4)^(1/2) to 1/2.
    OptionalJet square_root(const RationalJet& g) {
        const mpq_class value = g.value();
        if (value.get_den() != 1 || sgn(value) <= 0 || !mpz_perfect_square_p(value.get_num_mpz_t()))
            return std::nullopt;
        return jet::power(g, mpq_class(1, 2), kMaxPowerBits, work_);
    }

    // abs is ±g near a point where g is not 0.
    static OptionalJet absolute_value(const RationalJet& g) {
        if (g.value_sign() > 0) return g;
        if (g.value_sign() < 0) return jet::negated(g);
        return std::nullopt;
    }

    const Symbol& x_;
    const mpq_class& a_;
    std::size_t length_;
    JetWork work_{kWorkLimit};
};

}  // namespace

std::optional<std::vector<mpq_class>> exact_derivatives_at(const Expression& f, const Symbol& x, const mpq_class& a,
                                                           std::size_t count) {
    JetWalk walk(x, a, count);
    OptionalJet jet;
    try {
        jet = walk.of(f, 0);
    } catch (const JetWorkExceeded&) {
        return std::nullopt;
    }
    if (!jet) return std::nullopt;
    std::vector<mpq_class> derivatives;
    derivatives.reserve(count);
    for (std::size_t k = 0; k < count; ++k) derivatives.push_back(jet->at(k));
    return derivatives;
}

}  // namespace zentrope
