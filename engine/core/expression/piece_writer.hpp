#pragma once
// Renders an expression tree of any depth without recursion.  A writer
// describes one node at a time as a row of pieces (text, or a sub-expression
// to describe in its turn); the pieces wait on an explicit stack.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// `Derived` provides `void describe(const Expression&)`, which calls text,
// owned, expr and held in the order the pieces are to appear.
template <typename Derived>
class PieceWriter {
public:
    explicit PieceWriter(std::string& out) : out_(out) {}

    void run(const Expression& root) {
        stack_.emplace_back(&root);
        while (!stack_.empty()) {
            Item item = std::move(stack_.back());
            stack_.pop_back();
            if (auto* text = std::get_if<std::string_view>(&item)) {
                out_ += *text;
            } else if (auto* owned = std::get_if<std::string>(&item)) {
                out_ += *owned;
            } else if (auto* borrowed = std::get_if<const Expression*>(&item)) {
                expand(**borrowed);
            } else {
                // A value made during the walk: the pieces of its children
                // point into it, so it is kept alive until the end.
                held_.push_back(std::get<Expression>(std::move(item)));
                expand(held_.back());
            }
        }
    }

protected:
    void text(std::string_view t) { pieces_.emplace_back(t); }
    void owned(std::string t) { pieces_.emplace_back(std::move(t)); }
    // A sub-expression of the root (it outlives the walk).
    void expr(const Expression& e) { pieces_.emplace_back(&e); }
    // An expression made while describing (a matrix entry read by value).
    void held(Expression e) { pieces_.emplace_back(std::move(e)); }

private:
    using Item = std::variant<std::string_view, std::string, const Expression*, Expression>;

    void expand(const Expression& e) {
        pieces_.clear();
        static_cast<Derived*>(this)->describe(e);
        for (std::size_t i = pieces_.size(); i-- > 0;) stack_.push_back(std::move(pieces_[i]));
    }

    std::string& out_;
    std::vector<Item> stack_;
    std::vector<Item> pieces_;
    std::vector<Expression> held_;
};

}  // namespace zentrope
