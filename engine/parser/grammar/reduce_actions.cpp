#include "parser/grammar/reduce_actions.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

namespace zentrope::parsing {

namespace {

ExprList list_of(Expression a, Expression b) {
    ExprList list;
    list.reserve(2);
    list.push_back(std::move(a));
    list.push_back(std::move(b));
    return list;
}

}  // namespace

Expression sum_of(Expression a, Expression b) { return Expression::add(list_of(std::move(a), std::move(b))); }

Expression difference_of(Expression a, Expression b) {
    return sum_of(std::move(a), negation_of(std::move(b)));
}

Expression negation_of(Expression a) { return product_of(Expression::integer(-1), std::move(a)); }

Expression product_of(Expression a, Expression b) { return Expression::mul(list_of(std::move(a), std::move(b))); }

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
    return Expression::function(std::move(name), list_of(std::move(first), std::move(second)));
}

Expression call(std::string name, ExprList arguments) {
    return Expression::function(std::move(name), std::move(arguments));
}

Expression relation_of(Expression left, RelationType type, Expression right) {
    return Expression::relation(std::move(left), std::move(right), type);
}

Expression integer_literal(std::string_view digits) {
    std::int64_t value = 0;
    for (char digit : digits) {
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit - '0', &value)) {
            // Exact, whatever the length: a literal never loses digits.
            return Expression::number(Number::big_integer(mpz_class(std::string(digits), 10)));
        }
    }
    return Expression::integer(value);
}

Expression float_literal(std::string_view text) {
    double value = 0.0;
    const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Beyond the double range: too large when the integer part is not
        // zero, else too small.
        const bool too_large = text.substr(0, text.find('.')).find_first_not_of('0') != std::string_view::npos;
        value = too_large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return Expression::float_value(value);
}

Expression scalar_symbol(std::string_view name) { return Expression::symbol(name); }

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
    for (std::size_t i = prefix.size(); i < joined.size(); ++i)
        if (joined[i] >= 'A' && joined[i] <= 'Z') joined[i] = static_cast<char>(joined[i] - 'A' + 'a');
    return joined;
}

Expression blackboard_pair(std::string_view letter, std::string_view name) {
    if (letter == "H") return typed_symbol(name, SymbolType::Quaternion);
    return call(prefixed_name("mathbb_", letter), scalar_symbol(name));
}

}  // namespace zentrope::parsing
