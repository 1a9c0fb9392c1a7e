/*
 * Checks that the structural text of a symbol shows its name and its Scalar type.
 */
#include <gtest/gtest.h>
#include "core/expression/expression.hpp"
#include "core/expression/structural_text.hpp"
using namespace zentrope;
TEST(Smoke, SymbolText) {
    EXPECT_EQ(structural_text(Expression::symbol("x")), "Symbol(Symbol { name: \"x\", symbol_type: Scalar })");
}
