#pragma once
// A table row for evaluate_function: a call and what it must give (nothing
// for an absent value), compared by structural text.

#include <optional>
#include <string>

#include "functions/evaluate_function.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope::testing {

struct FunctionCase {
    const char* label;
    std::string name;
    ExprList args;
    std::optional<Expression> expected;
};

inline std::string function_case_label(const ::testing::TestParamInfo<FunctionCase>& info) {
    return info.param.label;
}

inline void expect_function_value(const FunctionCase& c) {
    std::optional<Expression> value = evaluate_function(c.name, c.args);
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << (value ? structural_text(*value) : "no value");
    if (value) {
        EXPECT_SAME_TREE(*value, *c.expected);
    }
}

inline Expression pi_c() { return constant(MathConstant::Pi); }
inline Expression i_c() { return constant(MathConstant::I); }
// p/q · pi in canonical form.
inline Expression pi_times(long p, long q) { return raw_mul({ratio(p, q), pi_c()}); }
// k^(p/q)
inline Expression root(long k, long p, long q) { return raw_pow(num(k), ratio(p, q)); }
inline Expression call(std::string name, std::initializer_list<Expression> args) { return fn(std::move(name), args); }
inline Expression inf_f() { return flt(std::numeric_limits<double>::infinity()); }

}  // namespace zentrope::testing
