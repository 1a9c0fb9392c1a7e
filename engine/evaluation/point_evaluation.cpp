/*
 * Substitutes a Float for each named symbol in one pass, evaluates the result in the real domain,
 * and turns any MathError from evaluate_to_f64 into a quiet NaN.
 */
#include "evaluation/point_evaluation.hpp"

#include <limits>
#include <variant>

#include "core/expression/substitution.hpp"
#include "evaluation/eval_numeric.hpp"

namespace zentrope {

double evaluate_at_values(const Expression& e, std::span<const std::string> names, std::span<const double> values) {
    SubstitutionMap map;
    for (std::size_t i = 0; i < names.size(); ++i) map.insert_or_assign(names[i], Expression::float_value(values[i]));
    std::variant<double, MathError> value = evaluate_to_f64(substitute(e, map));
    if (const double* number = std::get_if<double>(&value)) return *number;
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace zentrope
