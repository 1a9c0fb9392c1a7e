#pragma once
// The straight-line form of an expression's value at a point.
//
// Substituting Float values and evaluating (evaluate_at_values) runs the
// simplifier twice over the tree: substitution rebuilds every sum, product
// and power from the new operands, folding what has become a number, and
// evaluation then folds the rest, calling the function library.  For a
// common class of expressions (numbers, the variables, sums, products,
// powers and calls of one argument, whose constant parts are plain numbers)
// the arithmetic those two passes do depends only on the shape of the tree,
// except at values where the simplifier takes another turn.  The program
// records that arithmetic once, with the same operations in the same order,
// and replays it on doubles; at a point where a turn is taken it gives up,
// and the caller evaluates that point the long way.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/expression/expression.hpp"

namespace zentrope {

class NumericProgram {
public:
    // nullptr when the expression lies outside the class the program replays.
    static std::unique_ptr<const NumericProgram> compile(const Expression& e, std::span<const std::string> names);

    // The value at the point, or nothing when the point must be evaluated
    // the long way.  `values` holds one value per name.
    std::optional<double> run(std::span<const double> values) const;

    struct Impl;
    explicit NumericProgram(std::unique_ptr<Impl> impl);
    ~NumericProgram();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zentrope
