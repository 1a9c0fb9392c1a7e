/*
 * Splits an expression into real and imaginary parts by walking its tree. Leaves are classified
 * directly. Sums and products combine the parts of their operands through the simplifiers, while
 * powers and calls are accepted only in the forms read as real or multiplied out. An operand
 * without parts leaves the whole expression without parts. ComplexPartsReader memoizes compound
 * nodes, so a subtree shared by several expressions is read once, and the caller's positivity test
 * decides roots, logarithms and non-integer powers. complex_parts builds a fresh reader for each
 * call, so nothing is kept between calls.
 */
#include "evaluation/complex_parts.hpp"

#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

Expression zero() { return Expression::integer(0); }

ComplexParts real_part_only(const Expression& e) { return {e, zero()}; }

// Each helper runs the canonical simplifier and then simplify(), so a cancelled imaginary part can
// be recognised by is_exact_zero.
Expression sum(const Expression& a, const Expression& b) { return simplify_addition({a, b}).simplify(); }
Expression product(const Expression& a, const Expression& b) { return simplify_multiplication({a, b}).simplify(); }
Expression difference(const Expression& a, const Expression& b) {
    return sum(a, simplify_multiplication({Expression::integer(-1), b}));
}

// (a + bi)(c + di) = (ac − bd) + (ad + bc)i; when both are real only ac is formed. Example: (1 +
// i)(1 + i) gives (1 − 1) + (1 + 1)i = 0 + 2i.
ComplexParts times(const ComplexParts& p, const ComplexParts& q) {
    if (p.imaginary.is_exact_zero() && q.imaginary.is_exact_zero()) return {product(p.real, q.real), zero()};
    return {difference(product(p.real, q.real), product(p.imaginary, q.imaginary)),
            sum(product(p.real, q.imaginary), product(p.imaginary, q.real))};
}

// Functions that are real wherever they are defined on the real line.
bool is_real_for_real_arguments(FunctionId f) {
    switch (f) {
        case FunctionId::Sin:
        case FunctionId::Cos:
        case FunctionId::Tan:
        case FunctionId::Cot:
        case FunctionId::Sec:
        case FunctionId::Csc:
        case FunctionId::Atan:
        case FunctionId::Arctan:
        case FunctionId::Arccot:
        case FunctionId::Sinh:
        case FunctionId::Cosh:
        case FunctionId::Tanh:
        case FunctionId::Sech:
        case FunctionId::Csch:
        case FunctionId::Coth:
        case FunctionId::Asinh:
        case FunctionId::Exp:
        case FunctionId::Sign:
        case FunctionId::Floor:
        case FunctionId::Ceil:
        case FunctionId::Round:
        case FunctionId::Erf:
        case FunctionId::Erfc: return true;
        default: return false;
    }
}

// Roots and logarithms: real where the argument is positive.
bool is_real_for_positive_arguments(FunctionId f) {
    return f == FunctionId::Sqrt || f == FunctionId::Ln || f == FunctionId::Log || f == FunctionId::Log10;
}

// i is (0, 1) and the listed real constants are their own real part; any other constant, such as
// an undefined value, has no parts.
std::optional<ComplexParts> of_constant(const Expression& e) {
    switch (e.as_constant()) {
        case MathConstant::I: return ComplexParts{zero(), Expression::integer(1)};
        case MathConstant::Pi:
        case MathConstant::E:
        case MathConstant::GoldenRatio:
        case MathConstant::EulerGamma:
        case MathConstant::TribonacciConstant: return real_part_only(e);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<ComplexParts> ComplexPartsReader::of(const Expression& e) {
    // Only compound nodes go through the memo, and a failed reading (nullopt) is remembered too,
    // so a subtree without parts is not read again.
    const bool compound = e.is_add() || e.is_mul() || e.is_pow() || e.is_function() || e.kind() == ExprKind::Complex;
    if (!compound) return read(e);
    if (const std::optional<ComplexParts>* known = known_.find(e)) return *known;
    std::optional<ComplexParts> parts = read(e);
    known_.remember(e, parts);
    return parts;
}

bool ComplexPartsReader::is_real(const Expression& e) {
    std::optional<ComplexParts> p = of(e);
    return p && p->imaginary.is_exact_zero();
}

std::optional<ComplexParts> ComplexPartsReader::read(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return real_part_only(e);
        case ExprKind::Constant: return of_constant(e);
        case ExprKind::Symbol:
            // Only scalar symbols are taken as real; a symbol of any other type leaves every
            // expression containing it without parts.
            if (e.as_symbol().symbol_type != SymbolType::Scalar) return std::nullopt;
            return real_part_only(e);
        case ExprKind::Add: {
            ComplexParts total{zero(), zero()};
            bool real = true;
            for (const Expression& term : e.operands()) {
                std::optional<ComplexParts> p = of(term);
                if (!p) return std::nullopt;
                real = real && p->imaginary.is_exact_zero();
                total = {sum(total.real, p->real), sum(total.imaginary, p->imaginary)};
            }
            // A real sum keeps its own form rather than the re-added one.
            if (real) return real_part_only(e);
            return total;
        }
        case ExprKind::Mul: {
            // The product starts at 1 + 0i, so 2·i reads as (2, 0)·(0, 1) = (0, 2).
            ComplexParts total{Expression::integer(1), zero()};
            bool real = true;
            for (const Expression& factor : e.operands()) {
                std::optional<ComplexParts> p = of(factor);
                if (!p) return std::nullopt;
                real = real && p->imaginary.is_exact_zero();
                total = times(total, *p);
            }
            if (real) return real_part_only(e);
            return total;
        }
        case ExprKind::Pow: return of_power(e);
        case ExprKind::Function: return of_call(e);
        case ExprKind::Complex: {
            std::optional<ComplexParts> re = of(e.as_complex().real);
            std::optional<ComplexParts> im = of(e.as_complex().imag);
            if (!re || !im) return std::nullopt;
            // re + i·im with re and im themselves split.
            return ComplexParts{difference(re->real, im->imaginary), sum(re->imaginary, im->real)};
        }
        default: return std::nullopt;
    }
}

std::optional<ComplexParts> ComplexPartsReader::of_power(const Expression& e) {
    const Expression& k = e.exponent();
    const bool integer_exponent = k.is_number() && k.as_number().is_integer();
    // Powers of i are read before the base, because of(i) is not real and a non-real base is
    // otherwise multiplied out only for exponents 1 to 4.
    if (integer_exponent && e.base().is_constant(MathConstant::I)) {
        // i^k for k mod 4 = 0, 1, 2, 3.
        const std::int64_t r = ((k.as_number().as_integer() % 4) + 4) % 4;
        // Adding 4 before the second % keeps the residue non-negative: k = −1 gives (−1 + 4) % 4 =
        // 3, so i^−1 reads as −i.
        if (r == 0) return real_part_only(Expression::integer(1));
        if (r == 1) return ComplexParts{zero(), Expression::integer(1)};
        if (r == 2) return real_part_only(Expression::integer(-1));
        return ComplexParts{zero(), Expression::integer(-1)};
    }
    std::optional<ComplexParts> base = of(e.base());
    if (!base) return std::nullopt;
    if (base->imaginary.is_exact_zero()) {
        // A real base to an integer power is real as written; otherwise the exponent must be real
        // and the caller's test must call the base positive.
        if (integer_exponent) return real_part_only(e);
        std::optional<ComplexParts> exponent = of(k);
        if (exponent && exponent->imaginary.is_exact_zero() && positive_(e.base())) return real_part_only(e);
        return std::nullopt;
    }
    // A small positive power of a complex base, multiplied out.
    if (!integer_exponent || k.as_number().as_integer() < 1 || k.as_number().as_integer() > 4) return std::nullopt;
    // The base is multiplied out k times: (1 + i)^3 gives (0 + 2i)(1 + i) = −2 + 2i.
    ComplexParts total = *base;
    for (std::int64_t i = 1; i < k.as_number().as_integer(); ++i) total = times(total, *base);
    return total;
}

std::optional<ComplexParts> ComplexPartsReader::of_call(const Expression& e) {
    const FunctionId f = e.function_id();
    const ExprList& args = e.function_args();
    if (args.empty()) return std::nullopt;
    // The modulus is real whatever its argument.
    if (f == FunctionId::Abs && args.size() == 1) return real_part_only(e);
    const bool positive_only = is_real_for_positive_arguments(f);
    if (!positive_only && !is_real_for_real_arguments(f)) return std::nullopt;
    // Every argument must be real; for roots and logarithms each must also pass the positivity
    // test, so a two-argument logarithm needs both arguments positive.
    for (const Expression& arg : args) {
        std::optional<ComplexParts> p = of(arg);
        if (!p || !p->imaginary.is_exact_zero()) return std::nullopt;
        if (positive_only && !positive_(arg)) return std::nullopt;
    }
    return real_part_only(e);
}

std::optional<ComplexParts> complex_parts(const Expression& e, const PositiveTest& positive) {
    return ComplexPartsReader(positive).of(e);
}

bool is_real_by_form(const Expression& e, const PositiveTest& positive) {
    std::optional<ComplexParts> p = complex_parts(e, positive);
    return p && p->imaginary.is_exact_zero();
}

bool holds_imaginary_unit(const Expression& e) {
    // Every reachable node is checked, so i inside a call argument such as abs(i) counts.
    return any_reachable_node(e, [](const Expression& node) {
        return node.is_constant(MathConstant::I) || node.is(ExprKind::Complex);
    });
}

}  // namespace zentrope
