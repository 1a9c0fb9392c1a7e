#pragma once
// Putting values in place of symbols or subexpressions: the one substitution
// walk of the engine.
//
// All replacements happen at once: a value put in place is not searched
// again, so {x: y, y: x} swaps the two.  Sums, products and powers are
// rebuilt through their simplifiers; calls are rebuilt with their new
// arguments.  The options say how far the walk reaches and how much it
// simplifies what it rebuilt; each caller (evaluation at a point, Taylor
// series, limits, the polynomial solver, integration by substitution) picks
// the combination its algorithm is written for.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/expression/expression.hpp"

namespace zentrope {

// Symbol name -> value.  Searchable by std::string_view.
using SubstitutionMap = std::unordered_map<std::string, Expression, TextHash, std::equal_to<>>;

struct SubstitutionOptions {
    enum class Reach : bool {
        // Every variant is entered: sets, complex values, relations,
        // piecewise values, intervals, calculus nodes (whose bound variable
        // is never replaced) and method calls.  Matrix entries are not.
        AllNodes,
        // Only sums, products, powers and call arguments; every other node
        // is kept as it is, whatever it holds.
        Arithmetic,
    };
    Reach reach = Reach::AllNodes;
    // A rebuilt sum, product or power is simplified once more
    // (Expression::simplify) after its simplifier.
    bool resimplify_arithmetic = false;
    // A rebuilt call is simplified, so evaluated where the function library
    // has a value; otherwise it is built raw with its new arguments.
    bool simplify_calls = false;
    // When set and true of the substituted factors of a product, the
    // product is built as it stands, without any simplification.
    bool (*keep_product_as_built)(const ExprList& factors) = nullptr;
};

// `e` with every symbol named in `values` replaced by its value, the symbol
// type playing no part; all nodes reached, nothing simplified beyond the
// rebuilt sums, products and powers.  Never fails; a tree too deep for the
// stack throws DepthLimitExceeded (as do the other walks here).
Expression substitute(const Expression& e, const SubstitutionMap& values);

// `e` with `value` in place of the symbol `x` (same name and symbol type).
Expression substitute_symbol(const Expression& e, const Symbol& x, const Expression& value,
                             const SubstitutionOptions& how);

// substitute_symbol for many expressions that share nodes, taken one after
// another (the parts of one tree, each asked for in turn): what was made for
// a node is kept for the later calls, so that substituting into every part
// of a tree costs time linear in the tree.  Every node met is held until
// this is destroyed.
class SymbolSubstitution {
public:
    SymbolSubstitution(const Symbol& x, const Expression& value, const SubstitutionOptions& how);
    ~SymbolSubstitution();
    SymbolSubstitution(const SymbolSubstitution&) = delete;
    SymbolSubstitution& operator=(const SymbolSubstitution&) = delete;

    // substitute_symbol(e, x, value, how).
    Expression operator()(const Expression& e);

private:
    struct Walk;
    std::unique_ptr<Walk> walk_;
};

// `e` with `value` in place of every subexpression equal to `target`
// (operator==); a match is replaced whole, so nothing inside it is searched.
Expression replace_equal_subexpressions(const Expression& e, const Expression& target, const Expression& value,
                                        const SubstitutionOptions& how);

}  // namespace zentrope
