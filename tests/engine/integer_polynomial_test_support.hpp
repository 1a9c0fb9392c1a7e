#pragma once
// Polynomials with integer coefficients in x, y and z, read from text.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "parser/parser.hpp"

namespace zentrope::testing {

inline const std::vector<Symbol> kXYZ{Symbol::new_("x"), Symbol::new_("y"), Symbol::new_("z")};

// The expanded polynomial of `text` in x, y, z; the test fails where it has
// no integer coefficients.
inline SparsePolynomial poly(std::string_view text) {
    std::optional<SparsePolynomial> p =
        expanded_polynomial(std::get<Expression>(Parser::parse(text, ParserConfig{true})), kXYZ);
    EXPECT_TRUE(p && has_integer_coefficients(*p)) << text;
    return p.value_or(SparsePolynomial(kXYZ.size()));
}

}  // namespace zentrope::testing
