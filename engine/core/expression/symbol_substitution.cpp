// SymbolSubstitution: substitute_symbol for many expressions that share
// nodes, with one memory of every node for all of them.

#include <utility>

#include "core/expression/shared_nodes.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/substitution_walk.hpp"

namespace zentrope {
namespace {

// What a walk that serves many calls made for every node it met (a
// SharedNodeMemo serves one walk, and keeps only shared nodes).
using EveryNodeMemo = NodeTable<Expression>;

// The value of the symbol x (same name and symbol type), elsewhere nothing.
struct SymbolMatch {
    const Symbol& x;
    const Expression& value;
    const Expression* operator()(const Expression& node) const {
        return node.is_symbol() && node.as_symbol() == x ? &value : nullptr;
    }
};

}  // namespace

struct SymbolSubstitution::Walk {
    Walk(const Symbol& x, const Expression& value, const SubstitutionOptions& how)
        : x(x), value(value), how(how), substitution(SymbolMatch{this->x, this->value}, this->how) {}

    Symbol x;
    Expression value;
    SubstitutionOptions how;
    substitution_walk::Substitution<SymbolMatch, EveryNodeMemo> substitution;
};

SymbolSubstitution::SymbolSubstitution(const Symbol& x, const Expression& value, const SubstitutionOptions& how)
    : walk_(std::make_unique<Walk>(x, value, how)) {}

SymbolSubstitution::~SymbolSubstitution() = default;

Expression SymbolSubstitution::operator()(const Expression& e) { return walk_->substitution(e); }

}  // namespace zentrope
