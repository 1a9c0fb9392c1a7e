#pragma once
// The value of an expression-valued grammar symbol on the machine's stack.
// Bison creates every left-hand value empty before the reduce action fills
// it, so the slot can be empty; an action never leaves it so.  It converts to
// and from Expression, so the grammar's actions read like plain calls.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/expression/expression.hpp"

namespace zentrope::parsing {

class ExprSlot {
public:
    ExprSlot() = default;
    ExprSlot(Expression value) : value_(std::move(value)) {}

    // Takes the expression out; the slot was filled by the action that made it.
    operator Expression() && {
        if (!value_) {
            std::fputs("BUG: symbol type mismatch\n", stderr);
            std::abort();
        }
        return std::move(*value_);
    }

private:
    std::optional<Expression> value_;
};

}  // namespace zentrope::parsing
