#pragma once
// The passes of evaluate_at_values (calculus/point_evaluation.hpp) taken on
// shapes: substitution of the variables, evaluation in the real domain, and
// the numeric evaluation that gives constants their values when the first
// evaluation leaves no number.  Each follows its walk in the engine
// (substitute, evaluate, eval_numeric) node by node and takes the
// simplifier's steps through the ShapeSimplifier; subtrees that hold no
// run-time value go through the engine itself.  nullptr wherever a step
// cannot be replayed.

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "calculus/shape_simplifier.hpp"
#include "core/expression/substitution.hpp"

namespace zentrope::numeric_program {

class ValuePasses {
public:
    // `names[i]` is the variable the i-th value goes to (the later of two
    // equal names wins).
    ValuePasses(std::span<const std::string> names, ProgramBuilder& program);

    ShapeRef substituted(const Expression& e);
    ShapeRef evaluated(const ShapeRef& s);
    ShapeRef numeric(const ShapeRef& s);

private:
    // What substitution makes of a node: a shape, or Free when no variable
    // occurs in it (the engine substitutes it, once, where it meets a shape).
    enum class Outcome { Shape, Free, Failed };
    struct Piece {
        Outcome outcome;
        ShapeRef shape;
    };

    Piece piece(const Expression& e);
    Piece variable(const Expression& symbol);
    bool pieces(const ExprList& list, std::vector<Piece>& out, bool& any_shape);
    std::vector<ShapeRef> shapes_of(const ExprList& list, const std::vector<Piece>& pieces);

    enum class Pass { Real, Numeric };
    ShapeRef pass(Pass which, const ShapeRef& s);
    std::vector<ShapeRef> passed_parts(Pass which, const ShapeRef& s);
    ShapeRef power_after(Pass which, const std::vector<ShapeRef>& parts);
    ShapeRef call_after(Pass which, const std::string& name, const std::vector<ShapeRef>& args);

    std::span<const std::string> names_;
    SubstitutionMap free_values_;
    std::unordered_map<std::string, ShapeRef> loaded_;
    ProgramBuilder& program_;
    ShapeSimplifier simplifier_;
};

}  // namespace zentrope::numeric_program
