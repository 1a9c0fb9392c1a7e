#include "functions/evaluate_function.hpp"

namespace zentrope {

// Placeholder until the function library lands: no name has a value yet.
std::optional<Expression> evaluate_function(std::string_view, const ExprList&) { return std::nullopt; }

}  // namespace zentrope
