#pragma once
// Renders an expression tree of any depth without recursion.  A writer
// describes one node at a time as a row of pieces (text, or a sub-expression
// to describe in its turn); the pieces wait on an explicit stack.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {

// `Derived` provides `void describe(const Expression&)`, which calls text,
// owned, write, expr and held in the order the pieces are to appear.  It may
// provide `void check_long_text(const Expression& root)`, called once when
// the output first reaches kLongText bytes: a tree that shares subtrees can
// stand for a text far larger than memory, and ordinary texts never pay for
// measuring it.
template <typename Derived>
class PieceWriter {
public:
    static constexpr std::size_t kLongText = std::size_t{4} << 20;
    // Text, a sub-expression of the root, or an expression made while
    // describing (whose children's pieces point into it).
    using Piece = std::variant<std::string_view, std::string, const Expression*, Expression>;

    explicit PieceWriter(std::string& out) : out_(out) {}

    // The pieces of one node, none of them written: for walks that handle
    // the children themselves.
    std::vector<Piece> pieces_of(const Expression& e) {
        pieces_.clear();
        direct_ = false;
        static_cast<Derived*>(this)->describe(e);
        return std::move(pieces_);
    }

    void run(const Expression& root) {
        stack_.reserve(16);
        pieces_.reserve(16);
        stack_.emplace_back(&root);
        bool long_text_checked = false;
        while (!stack_.empty()) {
            poll_stop_request();
            if constexpr (requires(Derived& d) { d.check_long_text(root); }) {
                if (!long_text_checked && out_.size() >= kLongText) {
                    long_text_checked = true;
                    static_cast<Derived*>(this)->check_long_text(root);
                }
            }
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
    void text(std::string_view t) {
        if (direct_)
            out_ += t;
        else
            pieces_.emplace_back(t);
    }
    void owned(std::string t) {
        if (direct_)
            out_ += t;
        else
            pieces_.emplace_back(std::move(t));
    }
    // Text made by `render(std::string&)`, which appends it: straight into
    // the output where it comes next, else through an owned piece.
    template <typename Render>
    void write(Render&& render) {
        if (direct_) {
            render(out_);
        } else {
            std::string t;
            render(t);
            pieces_.emplace_back(std::move(t));
        }
    }
    // A sub-expression of the root (it outlives the walk).
    void expr(const Expression& e) {
        direct_ = false;
        pieces_.emplace_back(&e);
    }
    // An expression made while describing (a matrix entry read by value).
    void held(Expression e) {
        direct_ = false;
        pieces_.emplace_back(std::move(e));
    }

private:
    using Item = Piece;

    // The pieces before a node's first sub-expression would be the next ones
    // taken off the stack, so they go straight to the output.
    void expand(const Expression& e) {
        pieces_.clear();
        direct_ = true;
        static_cast<Derived*>(this)->describe(e);
        direct_ = false;
        for (std::size_t i = pieces_.size(); i-- > 0;) stack_.push_back(std::move(pieces_[i]));
    }

    std::string& out_;
    std::vector<Item> stack_;
    std::vector<Item> pieces_;
    std::vector<Expression> held_;
    bool direct_ = false;
};

}  // namespace zentrope
