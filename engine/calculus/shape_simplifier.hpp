#pragma once
// The canonical simplifiers of sums, products, powers and calls, followed
// step by step on shapes (calculus/value_shapes.hpp).
//
// Where every operand is known when compiling, the engine's own simplifier
// answers.  Otherwise each step is taken as simplify_addition,
// simplify_multiplication, simplify_power and simplify_function take it,
// and the arithmetic they would do on Floats becomes instructions: numbers
// are folded as NumericSum and NumericProduct fold them (the floats in
// operand order, the exact numbers apart, meeting at the end), two floats in
// a two-factor product are multiplied outright, and a call on Float
// arguments is left to the function library at run time.  A step whose
// outcome depends on the values in a way the program cannot replay (an
// operand order decided by values, a rule that cancels or merges on a
// coincidence the program does not guard) gives nullptr: the expression is
// then evaluated the long way.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "calculus/numeric_instructions.hpp"
#include "calculus/value_shapes.hpp"

namespace zentrope::numeric_program {

// Whether the function library answers name(a) with the unevaluated call
// for every argument a that is not a number: the elementary functions and
// the one-argument special functions, which test only for numbers, pi,
// exact multiples of pi and the infinities.
bool keeps_symbolic_argument(const std::string& name, std::size_t arity);

// The instructions compiled so far.  A program may be built for the operand
// orders at one point: each instruction is then also run at that point, so
// that orders that depend on values can be read off there (and guarded).
class ProgramBuilder {
public:
    // `point`: one value per variable, or empty for no point.
    explicit ProgramBuilder(std::span<const double> point = {});

    // The Float an instruction computes.
    ShapeRef emit(Instruction instruction);
    // Stops the program when o1 == o2, o3 == o4, ... all hold.
    void guard(std::vector<Operand> pairs);
    std::vector<Instruction> take() { return std::move(instructions_); }

    bool has_point() const { return has_point_; }
    // The operand's value at the point, when the program reaches it there.
    std::optional<double> at_point(const Operand& o) const;
    // Whether an order that depends on values was met that another point
    // could settle (there was none, or the program does not reach it here).
    bool needs_point() const { return needs_point_; }
    void note_needs_point() { needs_point_ = true; }

private:
    std::vector<Instruction> instructions_;
    bool has_point_;
    std::vector<double> point_;
    std::vector<double> slots_at_point_;
    std::vector<bool> reached_at_point_;
    bool needs_point_ = false;
};

class ShapeSimplifier : private OrderResolver {
public:
    explicit ShapeSimplifier(ProgramBuilder& program) : program_(program) {}

    ShapeRef sum(const std::vector<ShapeRef>& terms);
    ShapeRef product(const std::vector<ShapeRef>& factors);
    ShapeRef power(const ShapeRef& base, const ShapeRef& exponent);
    ShapeRef call(const std::string& name, const std::vector<ShapeRef>& args);
    // What Expression::simplify makes of the shape.
    ShapeRef simplify(const ShapeRef& s);

private:
    struct SumTerm {
        ShapeRef original;
        ShapeRef value;
    };
    // The numbers of a product folded: the whole product when they decide
    // it, else the coefficient (absent when exactly one) and the others.
    struct FoldedProduct {
        bool failed = false;
        std::optional<ShapeRef> coefficient;
        std::vector<ShapeRef> others;
    };
    struct TermGroup {
        ShapeRef base;
        std::vector<ShapeRef> coefficients;
        ShapeRef first_term;
    };
    struct BaseGroup {
        ShapeRef base;
        std::vector<ShapeRef> exponents;
        ShapeRef first_factor;
    };

    // ---- sums ----
    bool flatten_terms(const std::vector<ShapeRef>& input, std::vector<ShapeRef>& flat);
    bool append_term_value(std::vector<SumTerm>& out, const ShapeRef& original, const ShapeRef& value);
    std::optional<ShapeRef> fold_sum(const std::vector<ShapeRef>& numbers);
    bool append_grouped_terms(std::vector<ShapeRef>& out, const std::vector<SumTerm>& others);
    std::optional<ShapeRef> group_term(const TermGroup& group);
    bool no_pythagorean_pair(const std::vector<ShapeRef>& terms);
    ShapeRef final_sum(std::vector<ShapeRef> terms);

    // ---- products ----
    bool flatten_factors(const std::vector<ShapeRef>& input, std::vector<ShapeRef>& flat);
    std::optional<ShapeRef> two_factor_rules(const ShapeRef& f, const ShapeRef& g);
    std::optional<ShapeRef> combine_factor_pair(const ShapeRef& f, const ShapeRef& g);
    FoldedProduct fold_numbers(const std::vector<ShapeRef>& factors);
    ShapeRef fold_product(const std::vector<ShapeRef>& factors);
    ShapeRef final_product(const std::vector<ShapeRef>& factors);
    bool combine_powers(const std::vector<ShapeRef>& factors, std::vector<ShapeRef>& merged);
    ShapeRef merged_factor(const BaseGroup& group);
    ShapeRef merged_power(const ShapeRef& base, const ShapeRef& exponent);

    // ---- powers ----
    ShapeRef power_of_product(const ShapeRef& b, const ShapeRef& e);
    ShapeRef power_of_power(const ShapeRef& b, const ShapeRef& e);

    // Sorted by canonical_order; the order is marked unknown when a
    // comparison depends on the values and there is no point to take it at.
    ShapeRef sorted(Shape::Kind kind, std::vector<ShapeRef> operands);
    // The comparisons that depend on values, taken at the point and guarded.
    Order numbers(const Shape& a, const Shape& b) override;
    Order texts(const HoleyText& a, const HoleyText& b) override;
    // Whether `a` and `b` differ for the values the program runs on: a
    // coincidence that depends on values is guarded; nothing when it cannot
    // be told.
    std::optional<bool> same(const ShapeRef& a, const ShapeRef& b, Equality mode);
    // Like terms and factors with equal bases: the groups' bases in order of
    // creation, looked up by their sameness key.
    struct Grouping {
        std::vector<ShapeRef> bases;
        std::unordered_map<std::size_t, std::vector<std::size_t>> by_key;
    };
    // The index of the first group whose base is the same as `base`, or of a
    // new group for it; nothing when that cannot be told.
    std::optional<std::size_t> group_index(Grouping& grouping, const ShapeRef& base, Equality mode);
    // Stops the program where the Runtime Float `s` equals `value`.
    void guard_not(const ShapeRef& s, double value);

    ProgramBuilder& program_;
    // Two numbers compared once are guarded once.
    using OperandKey = std::tuple<bool, std::size_t, double>;
    std::map<std::pair<OperandKey, OperandKey>, Order> guarded_orders_;
};

}  // namespace zentrope::numeric_program
