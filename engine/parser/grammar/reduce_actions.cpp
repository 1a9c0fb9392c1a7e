/*
 * Builds the expression values that the grammar's reduce actions return. Sums, products, quotients
 * and powers go through notation::plus, notation::times, Expression::div and Expression::pow, and
 * differences and negations are built from those. Calls, relations, sets and intervals wrap the
 * Expression factories directly. Literal text becomes a 64-bit integer, an exact big integer or a
 * double, and the helpers in the anonymous namespace serve the literal and name builders.
 */
#include "parser/grammar/reduce_actions.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/expression/notation.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "parser/function_names.hpp"

namespace zentrope::parsing {

namespace {

// Keeps the order: front's items first, then back's, moved in. Taking front by value lets its
// buffer become the result.
ExprList concatenated(ExprList front, ExprList back) {
    front.reserve(front.size() + back.size());
    for (Expression& item : back) front.push_back(std::move(item));
    return front;
}

// The decimal digits of a value without its leading zeros ("007" is "7",
// "000" is "0"); exact for any length.
std::string_view without_leading_zeros(std::string_view digits) {
    // When every digit is a zero, npos selects the last character, so "000" keeps a single "0"
    // rather than becoming empty.
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

// Whether a decimal literal out of the double range lies above it (rather
// than below): its first significant digit stands left of the point once the
// exponent is applied.
bool has_large_magnitude(std::string_view literal) {
    // Worked example: "1e400" gives exponent 400 and magnitude 1, so 401 > 0 and the value lies
    // above the range; "1e-400" gives 1 - 400 < 0, below it.
    const std::size_t exponent_mark = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, exponent_mark);
    std::int64_t exponent = 0;
    if (exponent_mark != std::string_view::npos) {
        std::string_view digits = literal.substr(exponent_mark + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        // Saturates far beyond any double's exponent.
        for (char digit : digits) exponent = std::min<std::int64_t>(exponent * 10 + (digit - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    const std::string_view whole = mantissa.substr(0, mantissa.find('.'));
    const std::size_t first_whole = whole.find_first_not_of('0');
    // Digits left of the point, counted from the first significant one; or
    // minus the zeros between the point and the first significant digit.
    std::int64_t magnitude = 0;
    // A significant digit before the point: magnitude is the count of digits from it to the point,
    // e.g. "00120.5" has magnitude 3.
    if (first_whole != std::string_view::npos) {
        magnitude = static_cast<std::int64_t>(whole.size() - first_whole);
    } else if (whole.size() < mantissa.size()) {
        const std::string_view fraction = mantissa.substr(whole.size() + 1);
        // For "0.001" the fraction "001" gives -2. An all-zero fraction returns npos, and the min
        // turns that into the fraction's length.
        magnitude = -static_cast<std::int64_t>(std::min(fraction.find_first_not_of('0'), fraction.size()));
    }
    // Positive means the first significant digit ends up left of the point after the exponent
    // shift, which is what "above the range" means here.
    return magnitude + exponent > 0;
}

}  // namespace

Expression sum_of(Expression a, Expression b) { return notation::plus(std::move(a), std::move(b)); }

Expression difference_of(Expression a, Expression b) {
    // The subtrahend is negated first, so a - b is a sum node holding (-1)·b.
    return sum_of(std::move(a), negation_of(std::move(b)));
}

Expression negation_of(Expression a) { return product_of(Expression::integer(-1), std::move(a)); }

Expression prefix_negation_of(Expression a) {
    // Only the exact Infinity constant is folded. Any other operand, including expressions that
    // contain infinity, becomes (-1)·a.
    if (a.is_constant(MathConstant::Infinity)) return Expression::constant(MathConstant::NegativeInfinity);
    return negation_of(std::move(a));
}

Expression product_of(Expression a, Expression b) { return notation::times(std::move(a), std::move(b)); }

Expression quotient_of(Expression a, Expression b) { return Expression::div(std::move(a), std::move(b)); }

Expression power_of(Expression base, Expression exponent) {
    return Expression::pow(std::move(base), std::move(exponent));
}

Expression call(std::string name, Expression argument) {
    ExprList arguments;
    arguments.push_back(std::move(argument));
    return Expression::function(std::move(name), std::move(arguments));
}

Expression call(std::string name, Expression first, Expression second) {
    // The two arguments are packed by notation::pair_of rather than pushed into a list one by one.
    return Expression::function(std::move(name), notation::pair_of(std::move(first), std::move(second)));
}

Expression call(std::string name, ExprList arguments) {
    return Expression::function(std::move(name), std::move(arguments));
}

Expression indexed_call(std::string name, ExprList indices, ExprList arguments) {
    // Indices come before the arguments, so J_n(x) is called with (n, x).
    return Expression::function(std::move(name), concatenated(std::move(indices), std::move(arguments)));
}

Expression relation_of(Expression left, RelationType type, Expression right) {
    return Expression::relation(std::move(left), std::move(right), type);
}

Expression integer_literal(std::string_view digits) {
    std::int64_t value = 0;
    for (char digit : digits) {
        // The compiler builtins report a signed 64-bit overflow of value·10 + digit. As soon as
        // either step overflows, the whole digit string is converted exactly instead. For example,
        // "9223372036854775808" overflows on its last addition. An empty string yields the integer
        // 0.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit - '0', &value)) {
            // Exact, whatever the length: a literal never loses digits.
            return Expression::number(Number::big_integer(big::decimal_value(digits)));
        }
    }
    return Expression::integer(value);
}

Expression float_literal(std::string_view text) {
    double value = 0.0;
    // std::from_chars leaves value unmodified when the text is out of range, so the direction of
    // the overflow must be decided separately.
    const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec == std::errc::result_out_of_range)
        value = has_large_magnitude(text) ? std::numeric_limits<double>::infinity() : 0.0;
    return Expression::float_value(value);
}

Expression scalar_symbol(std::string_view name) { return Expression::symbol(name); }

Expression identifier_atom(std::string_view name) {
    // The Wolfram-language constants without a token of their own.
    if (name == "GoldenRatio") return Expression::constant(MathConstant::GoldenRatio);
    if (name == "EulerGamma") return Expression::constant(MathConstant::EulerGamma);
    if (name == "TribonacciConstant") return Expression::constant(MathConstant::TribonacciConstant);
    if (name == "Undefined") return Expression::constant(MathConstant::Undefined);
    return scalar_symbol(name);
}

Expression typed_symbol(std::string_view name, SymbolType type) {
    return Expression::symbol(Symbol::typed(name, type));
}

std::string prefixed_name(std::string_view prefix, std::string_view name) {
    std::string joined(prefix);
    joined.append(name);
    return joined;
}

std::string prefixed_lowercase_name(std::string_view prefix, std::string_view name) {
    std::string joined = prefixed_name(prefix, name);
    // Lowering starts after the prefix, so the prefix keeps its own case. Only ASCII A–Z change;
    // other bytes are copied as they are.
    for (std::size_t i = prefix.size(); i < joined.size(); ++i)
        if (joined[i] >= 'A' && joined[i] <= 'Z') joined[i] = static_cast<char>(joined[i] - 'A' + 'a');
    return joined;
}

Expression blackboard_pair(std::string_view letter, std::string_view name) {
    // Only the exact letter "H" selects a quaternion symbol; every other letter becomes a
    // mathbb_<letter> call.
    if (letter == "H") return typed_symbol(name, SymbolType::Quaternion);
    return call(prefixed_name("mathbb_", letter), scalar_symbol(name));
}

Expression identifier_call(std::string_view identifier, ExprList arguments) {
    ResolvedCallName resolved = resolve_call_name(identifier);
    // A resolved index becomes a scalar symbol placed ahead of the written arguments.
    if (resolved.index)
        return indexed_call(std::move(resolved.name), {scalar_symbol(*resolved.index)}, std::move(arguments));
    return call(std::move(resolved.name), std::move(arguments));
}

Expression wolfram_identifier_call(std::string_view identifier, ExprList arguments) {
    // Power and Complex are special only with exactly two arguments; any other count falls through
    // to the resolved head.
    if (arguments.size() == 2 && identifier == "Power")
        return power_of(std::move(arguments[0]), std::move(arguments[1]));
    if (arguments.size() == 2 && identifier == "Complex")
        return Expression::complex(std::move(arguments[0]), std::move(arguments[1]));
    return call(resolve_wolfram_head(identifier), std::move(arguments));
}

Expression method_call_of(std::string_view object, std::string_view method, ExprList arguments) {
    return Expression::method_call(scalar_symbol(object), std::string(method), std::move(arguments));
}

Expression plus_head(ExprList arguments) { return Expression::add(std::move(arguments)); }

Expression times_head(ExprList arguments) { return Expression::mul(std::move(arguments)); }

Expression subtract_head(ExprList arguments) {
    // Any count other than two stays the call subtract(args), unchanged.
    if (arguments.size() != 2) return call("subtract", std::move(arguments));
    return difference_of(std::move(arguments[0]), std::move(arguments[1]));
}

Expression divide_head(ExprList arguments) {
    // Any count other than two stays the call divide(args), unchanged.
    if (arguments.size() != 2) return call("divide", std::move(arguments));
    return quotient_of(std::move(arguments[0]), std::move(arguments[1]));
}

Expression wolfram_log(ExprList arguments) {
    if (arguments.size() == 1) return call("ln", std::move(arguments));
    // Log[10, x] matches only when the first argument is the integer 10, and it drops the base.
    if (arguments.size() == 2 && arguments[0].is_integer(10)) return call("log", std::move(arguments[1]));
    // Log[2, 8] becomes log(8, 2): the swap puts the value first and the base second.
    if (arguments.size() == 2) std::swap(arguments[0], arguments[1]);
    return call("log", std::move(arguments));
}

Expression inverse_function_power(std::string function, std::string inverse, std::string_view k, ExprList arguments) {
    // The k text is compared without its leading zeros, so "01" also picks the inverse. Any other
    // k, such as "2", gives f(args)^(-2). integer_literal keeps a very large k exact.
    if (without_leading_zeros(k) == "1") return call(std::move(inverse), std::move(arguments));
    return power_of(call(std::move(function), std::move(arguments)), negation_of(integer_literal(k)));
}

Expression nabla_power(std::string_view digits, Expression operand) {
    // "02" counts as 2 and gives laplacian. "3" gives the name nabla_power_3, built from the
    // digits exactly as written.
    const std::string_view power = without_leading_zeros(digits);
    if (power == "2") return call("laplacian", std::move(operand));
    return call(prefixed_name("nabla_power_", power), std::move(operand));
}

Expression set_of(ExprList elements) { return Expression::make_set(std::move(elements)); }

Expression build_set_from_list(Expression first, ExprList items, Expression last) {
    ExprList elements;
    // Room for every item plus first and last, so the pushes below never reallocate.
    elements.reserve(items.size() + 2);
    elements.push_back(std::move(first));
    for (Expression& item : items) elements.push_back(std::move(item));
    elements.push_back(std::move(last));
    return set_of(std::move(elements));
}

Expression interval_of(Expression start, Expression end, bool start_inclusive, bool end_inclusive) {
    return Expression::interval(std::move(start), std::move(end), start_inclusive, end_inclusive);
}

}  // namespace zentrope::parsing
