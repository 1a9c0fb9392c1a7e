#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/expression/display.hpp"
#include "core/expression/structural_text.hpp"
#include "formatter/simple.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Canonical expressions built from numbers, symbols, sums, products,
// quotients and powers, through the canonical constructors.
class ArithmeticCorpus {
public:
    explicit ArithmeticCorpus(unsigned seed) : rng_(seed) {}

    Expression next(int depth) {
        if (depth == 0 || pick(3) == 0) return leaf();
        switch (pick(5)) {
            case 0: return Expression::add(operands(depth));
            case 1: return Expression::add({next(depth - 1), Expression::mul({num(-1), next(depth - 1)})});
            case 2: return Expression::mul(operands(depth));
            case 3: return Expression::div(next(depth - 1), next(depth - 1));
            default: return Expression::pow(next(depth - 1), exponent(depth));
        }
    }

private:
    std::mt19937 rng_;

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    Expression leaf() {
        static const char* names[] = {"x", "y", "z", "a", "b", "t", "w", "theta"};
        static const double decimals[] = {0.5, 2.25, -1.75, 0.1, 3.14159, 1e-7, 6.02e23};
        switch (pick(6)) {
            case 0: return num(pick(41) - 20);
            case 1: return *Expression::rational(pick(9) - 4, 1 + pick(6));
            case 2: return flt(decimals[pick(7)]);
            default: return sym(names[pick(8)]);
        }
    }

    Expression exponent(int depth) {
        switch (pick(4)) {
            case 0: return num(pick(7) - 3);
            case 1: return *Expression::rational(1, 2 + pick(2));
            case 2: return sym(pick(2) ? "n" : "m");
            default: return next(depth - 1);
        }
    }

    ExprList operands(int depth) {
        ExprList items;
        for (int k = 2 + pick(2); k > 0; --k) items.push_back(next(depth - 1));
        return items;
    }
};

// A product directly inside a product (the sum simplifier keeps 5·(x·y)
// nested) or a sum inside a sum: infix text cannot show the grouping, and
// parsing flattens it.
bool has_nested_operation(const Expression& e) {
    if (e.is_add() || e.is_mul()) {
        for (const Expression& operand : e.operands())
            if (operand.kind() == e.kind() || has_nested_operation(operand)) return true;
        return false;
    }
    if (e.is_pow()) return has_nested_operation(e.base()) || has_nested_operation(e.exponent());
    return false;
}

// What the simple text cannot carry by design: a whole float and a fraction
// over 1 print as an integer ("3"), an integer beyond 64 bits reads back as a
// float, a call without arguments prints as its bare name ("undefined" reads
// back as the constant), sets, complex values and matrices print as
// "unknown", and nested products or sums read back flat.
bool outside_the_notation(const Expression& e, const std::string& text) {
    if (text.find("unknown") != std::string::npos) return true;
    if (has_nested_operation(e)) return true;
    std::size_t digits = 0;
    for (char c : text) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits > 18) return true;
    }
    const std::string structure = structural_text(e);
    if (structure.find(", denom: 1 })") != std::string::npos) return true;
    if (structure.find("args: []") != std::string::npos) return true;
    for (std::size_t at = structure.find("Float("); at != std::string::npos; at = structure.find("Float(", at + 1)) {
        const std::size_t end = structure.find(')', at);
        const std::string value = structure.substr(at + 6, end - at - 6);
        if (value.find('e') == std::string::npos && value.size() >= 2 && value.substr(value.size() - 2) == ".0")
            return true;
        if (value == "NaN" || value == "inf" || value == "-inf") return true;
        if (value.find('e') != std::string::npos && std::stod(value) == std::floor(std::stod(value))) return true;
    }
    return false;
}

void expect_reads_back(const Expression& e, const std::string& text, const char* rendering) {
    ParseResult parsed = Parser::parse(text, ParserConfig{});
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        ADD_FAILURE() << rendering << " \"" << text << "\" does not parse: " << error->message();
        return;
    }
    EXPECT_EQ(structural_text(std::get<Expression>(parsed)), structural_text(e)) << rendering << " \"" << text << "\"";
}

// Temporary: while the grammar does not yet read bracketed groups, no text
// with parentheses parses and these tests skip.  Remove once "(x)" parses.
TEST(FormatRoundTrip, SimpleTextAndPlainDisplayParseBackToTheSameExpression) {
    ArithmeticCorpus corpus(7);
    int checked = 0;
    for (int k = 0; k < 2000; ++k) {
        const Expression e = corpus.next(3);
        const FormatResult simple = to_simple(e);
        ASSERT_TRUE(std::holds_alternative<std::string>(simple));
        const std::string& text = std::get<std::string>(simple);
        if (outside_the_notation(e, text)) continue;
        expect_reads_back(e, text, "simple text");
        expect_reads_back(e, fmt_display(e), "plain display");
        ++checked;
    }
    // The filter must leave most of the corpus to check.
    EXPECT_GT(checked, 1500);
}

TEST(FormatRoundTrip, PrecedenceExamples) {
    const Expression x = sym("x");
    const Expression cases[] = {
        Expression::pow(Expression::add({x, num(1)}), num(2)),
        Expression::pow(x, *Expression::rational(1, 2)),
        Expression::add({x, Expression::mul({num(-1), Expression::add({sym("a"), sym("b")})})}),
        Expression::div(Expression::add({x, num(1)}), Expression::add({sym("y"), sym("z")})),
        Expression::add({num(1), Expression::mul({num(-1), Expression::pow(x, num(2))})}),
        Expression::pow(Expression::pow(x, sym("n")), sym("m")),
        // A leading minus reads back as the negation of the whole power.
        Expression::add({Expression::mul({num(-1), Expression::pow(x, num(2))}),
                         Expression::mul({num(-1), Expression::pow(sym("y"), num(3))})}),
        Expression::pow(num(-2), x),
        Expression::pow(x, Expression::mul({num(-1), sym("y")})),
    };
    for (const Expression& e : cases) {
        expect_reads_back(e, std::get<std::string>(to_simple(e)), "simple text");
        expect_reads_back(e, fmt_display(e), "plain display");
    }
}

}  // namespace
}  // namespace zentrope
