// The signs of values one limit call keeps: the same as sign_of, whether
// a value's form decides its sign or its evaluation does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "calculus/limits/limit_values.hpp"
#include "core/expression/substitution.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

Expression parsed(const std::string& text) {
    ParseResult result = Parser::parse(text, ParserConfig{true});
    return std::get<Expression>(std::move(result));
}

struct SignCase {
    const char* value;
    std::optional<int> sign;
};

class ValueSignsTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(ValueSignsTest, AgreeWithSignOf) {
    const Expression value = parsed(GetParam().value);
    ASSERT_EQ(limits::sign_of(value), GetParam().sign);
    EXPECT_EQ(limits::ValueSigns().of(value), GetParam().sign);
}

INSTANTIATE_TEST_SUITE_P(
    FormOrEvaluation, ValueSignsTest,
    ::testing::Values(
        // Decided by the parts' forms.
        SignCase{"2 + sqrt(2 + sqrt(3))", 1}, SignCase{"-2 - sqrt(3)", -1}, SignCase{"-3*sqrt(2)*pi", -1},
        SignCase{"(2 + sqrt(2))^(-3/2)", 1}, SignCase{"2^(1/2)*3^(1/3) + 1e-300", 1},
        // Terms or factors of mixed or unknown signs: evaluated.
        SignCase{"sqrt(2) - 1", 1}, SignCase{"(1 - sqrt(5))^3*sqrt(3)", -1}, SignCase{"sin(4) + 1/2", -1},
        SignCase{"(1 - sqrt(5))^(1/2) + 2", std::nullopt},
        // Too close to 0 for its rounding, or no number at all.
        SignCase{"pi - 3.141592653589793", std::nullopt}, SignCase{"a + 2", std::nullopt},
        SignCase{"sqrt(a^2 + 1) + 2", std::nullopt}, SignCase{"2 + i", std::nullopt}));

// Each level of sqrt(2 + sqrt(2 + …)) asked in turn, as the rules of a limit
// ask, past the lookups a memo leaves unrecorded: the levels below are
// answered from the memo, with the signs sign_of gives.
TEST(ValueSigns, NestedLevelsAskedInTurn) {
    limits::ValueSigns signs;
    Expression level = parsed("2");
    for (int depth = 0; depth < 300; ++depth) {
        level = substitute(parsed("sqrt(v) + 2"), SubstitutionMap{{"v", level}});
        Expression negated = Expression::mul({Expression::integer(-1), level});
        ASSERT_EQ(signs.of(level), 1) << depth;
        ASSERT_EQ(signs.of(negated), -1) << depth;
    }
    EXPECT_EQ(limits::sign_of(level), 1);
}

}  // namespace
}  // namespace zentrope
