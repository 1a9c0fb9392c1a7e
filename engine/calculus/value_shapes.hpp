#pragma once
// The shape of what substitution and evaluation build from an expression
// whose variables hold values known only when a numeric program runs.
//
// A shape is the tree the engine would build, with two kinds of leaves: an
// expression known when compiling (Known: a number, a constant, a subtree
// without variables) and a Float that an instruction computes at run time
// (Runtime).  Sums, products, powers and calls stand in between.  The
// simplifier's decisions about a shape (the order of operands, whether two
// parts are the same) are taken here from the shape alone where they hold
// for every value; where they depend on run-time values, sameness is made
// conditional (the program guards it) and order is reported unknown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calculus/numeric_instructions.hpp"
#include "core/expression/expression.hpp"

namespace zentrope::numeric_program {

struct Shape;
using ShapeRef = std::shared_ptr<const Shape>;

struct Shape {
    enum class Kind { Known, Runtime, Add, Mul, Pow, Call };
    Kind kind = Kind::Known;
    Expression known = Expression::integer(0);  // Known
    std::size_t slot = 0;                       // Runtime: the instruction computing its Float
    std::vector<ShapeRef> parts;                // Add, Mul: operands; Pow: base, exponent; Call: arguments
    std::string name;                           // Call
    // Simplifying it again gives it back (false for a call as substitution
    // builds it and for products built as they are).
    bool settled = true;
    // Add, Mul: the operands stand in this order for every value.
    bool order_known = true;
};

ShapeRef known_shape(Expression e);
ShapeRef runtime_shape(std::size_t slot);
ShapeRef compound_shape(Shape::Kind kind, std::vector<ShapeRef> parts, bool settled, bool order_known = true);
ShapeRef call_shape(std::string name, std::vector<ShapeRef> args, bool settled);

// ---- The engine's view of a shape, whatever leaf holds it ----

ExprKind kind_of(const Shape& s);
inline bool is_dynamic(const Shape& s) { return s.kind != Shape::Kind::Known; }
bool is_number(const Shape& s);        // a Known number or a Runtime Float
bool is_float_number(const Shape& s);  // a Known Float or a Runtime Float
bool is_integer(const Shape& s, std::int64_t value);  // exactly the Integer `value`
// The operands of a sum or product, [base, exponent] of a power, the
// arguments of a call; a Known node's children as Known shapes.
std::vector<ShapeRef> parts_of(const ShapeRef& s);
const std::string& function_name_of(const Shape& s);
// Whether the operand order of `s` is known (a Known node's always is).
bool order_known(const Shape& s);
// The double operand of a Runtime Float or of a Known Float.
Operand float_operand(const Shape& s);

// ---- Sameness: operator== (Structural) or same_structural_text (Text) ----

enum class Equality { Structural, Text };

struct Sameness {
    enum class Verdict { Same, Different, Conditional, Unknown };
    Verdict verdict = Verdict::Same;
    // Conditional: the two are the same exactly when o1 == o2, o3 == o4, ...
    std::vector<Operand> pairs;
};

Sameness sameness(const ShapeRef& a, const ShapeRef& b, Equality mode);

// Equal for any two shapes whose sameness is not Different (every Float,
// known or not, hashes alike), so that candidates can be looked up by it.
std::size_t sameness_key(const ShapeRef& s);

// ---- canonical_order ----

// Takes the comparisons whose answer depends on run-time values: Unknown,
// or an answer the program then guards.
class OrderResolver {
public:
    virtual ~OrderResolver() = default;
    // compare_numbers of two numbers, at least one of them a Runtime Float.
    virtual Order numbers(const Shape& a, const Shape& b) = 0;
    // The byte order of two structural texts with holes of different slots.
    virtual Order texts(const HoleyText& a, const HoleyText& b) = 0;
};

Order order(const ShapeRef& a, const ShapeRef& b, OrderResolver& resolver);

}  // namespace zentrope::numeric_program
