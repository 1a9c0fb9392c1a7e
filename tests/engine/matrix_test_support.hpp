#pragma once
// Builders shared by the matrix tests.

#include <string>
#include <vector>

#include "core/expression/math_error.hpp"
#include "core/expression/structural_text.hpp"
#include "test_support.hpp"

namespace zentrope::testing {

inline Matrix dense(std::vector<ExprList> rows) { return Matrix(MatrixData{std::move(rows)}); }

// A Dense matrix of Integer entries.
inline Matrix ints(const std::vector<std::vector<std::int64_t>>& rows) {
    MatrixData m;
    for (const auto& row : rows) {
        ExprList r;
        for (std::int64_t v : row) r.push_back(num(v));
        m.rows.push_back(std::move(r));
    }
    return m;
}

// A Dense matrix of Float entries.
inline Matrix floats(const std::vector<std::vector<double>>& rows) {
    MatrixData m;
    for (const auto& row : rows) {
        ExprList r;
        for (double v : row) r.push_back(flt(v));
        m.rows.push_back(std::move(r));
    }
    return m;
}

inline std::string text(const Matrix& m) { return structural_text(m); }
inline std::string text(const Expression& e) { return structural_text(e); }

// The DomainError's reason, or "" for any other outcome.
template <typename Result>
std::string reason_of(const Result& result) {
    const auto* error = std::get_if<MathError>(&result);
    if (!error) return "";
    const auto* domain = std::get_if<MathError::DomainError>(&error->value);
    return domain ? domain->reason : "";
}

}  // namespace zentrope::testing
