#pragma once
// Expressions: include this header to build, inspect and compare them.

#include <atomic>
#include <cassert>
#include <cstdint>
#include <limits>
#include <variant>

#include "core/expression/expression_fwd.hpp"
#include "core/expression/records.hpp"

namespace zentrope {
namespace detail {

// A Matrix node holds its matrix through a pointer: expressions need only
// the declaration of Matrix (matrices/unified/matrix.hpp defines it).
using MatrixPointer = std::unique_ptr<const Matrix>;

// Visits the stored entries of a matrix in the order of for_each_child
// (expression.cpp, where the matrix kinds are known).
void visit_matrix_entries(const Matrix& m, void (*visit)(void* context, const Expression& entry), void* context);

struct PowData {
    Expression base;
    Expression exponent;
};

struct FunctionData {
    std::string name;
    ExprList args;
};

// One immutable tree node.  The payload alternative is fixed by the kind:
// Add, Mul and Set share the list alternative.
struct Node {
    using Payload = std::variant<Number, Symbol, ExprList, PowData, FunctionData, MathConstant, ComplexData,
                                 MatrixPointer, RelationData, PiecewiseData, IntervalData, CalculusData,
                                 MethodCallData>;

    // The payload is made in place from its one alternative.
    template <typename Alternative>
    Node(ExprKind k, Alternative&& alternative) : kind(k), payload(std::forward<Alternative>(alternative)) {
        if constexpr (std::is_same_v<std::decay_t<Alternative>, FunctionData>)
            function = zentrope::function_id(std::get<FunctionData>(payload).name);
    }
    ~Node();

    // The node behind a handle (Node is a friend of Expression).
    static const Node& of(const Expression& e) { return *e.node_; }

    // Node memory comes from a per-thread cache of freed nodes
    // (node_memory.cpp): most nodes live briefly, and the general allocator
    // costs several times more per node.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    std::atomic<std::uint32_t> refcount{1};
    ExprKind kind;
    std::atomic<std::uint8_t> flags{0};
    // The id of a Function node's name (None for other kinds), in what would
    // be padding: the node is no larger for it.
    FunctionId function = FunctionId::None;
    // Equal structural texts give equal hashes (see Expression::structure_hash).
    std::uint64_t structure_hash = 0;
    // The canonical result of simplifying this node, once computed (a memo:
    // nodes are immutable and simplification is a pure function).
    std::atomic<Node*> simplified{nullptr};
    Payload payload;
    // Set for a grown list (Expression::grown_list) until its operand list is
    // made; kept for the node's life, as the lock-free readers may hold it.
    std::unique_ptr<Expression::PendingOperands> pending;
};

// A flag bit of Node::flags, set while a grown list's operand list and
// structure hash are not made yet.
constexpr std::uint8_t kOperandsPending = 0x80;

// Makes the operand list and structure hash of a grown list (once, whatever
// the number of threads asking).
void make_pending_operands(const Node& node);

inline void ensure_operands(const Node& node) {
    if (node.flags.load(std::memory_order_acquire) & kOperandsPending) make_pending_operands(node);
}

// The count of a node that lives as long as the process (the shared -1, 0
// and 1): it is never updated, so the many copies of these nodes cost no
// atomic operation and their count cannot wrap around.
inline constexpr std::uint32_t kImmortalCount = std::numeric_limits<std::uint32_t>::max();

inline bool is_immortal(const Node& node) noexcept {
    return node.refcount.load(std::memory_order_relaxed) == kImmortalCount;
}

inline void retain_node(Node* node) noexcept {
    if (node && !is_immortal(*node)) node->refcount.fetch_add(1, std::memory_order_relaxed);
}

// Visits the direct child expressions of a node in declaration order.
template <typename F>
void for_each_child(const Node& node, F&& f) {
    ensure_operands(node);
    switch (node.kind) {
        case ExprKind::Number:
        case ExprKind::Symbol:
        case ExprKind::Constant:
            return;
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Set:
            for (const Expression& e : std::get<ExprList>(node.payload)) f(e);
            return;
        case ExprKind::Pow: {
            const auto& p = std::get<PowData>(node.payload);
            f(p.base);
            f(p.exponent);
            return;
        }
        case ExprKind::Function:
            for (const Expression& e : std::get<FunctionData>(node.payload).args) f(e);
            return;
        case ExprKind::Complex: {
            const auto& c = std::get<ComplexData>(node.payload);
            f(c.real);
            f(c.imag);
            return;
        }
        case ExprKind::Matrix: {
            using Visitor = std::remove_reference_t<F>;
            auto visit = [](void* context, const Expression& entry) { (*static_cast<Visitor*>(context))(entry); };
            visit_matrix_entries(*std::get<MatrixPointer>(node.payload), visit,
                                 const_cast<void*>(static_cast<const void*>(std::addressof(f))));
            return;
        }
        case ExprKind::Relation: {
            const auto& r = std::get<RelationData>(node.payload);
            f(r.left);
            f(r.right);
            return;
        }
        case ExprKind::Piecewise: {
            const auto& p = std::get<PiecewiseData>(node.payload);
            for (const auto& [condition, value] : p.pieces) {
                f(condition);
                f(value);
            }
            if (p.default_value) f(*p.default_value);
            return;
        }
        case ExprKind::Interval: {
            const auto& i = std::get<IntervalData>(node.payload);
            f(i.start);
            f(i.end);
            return;
        }
        case ExprKind::Calculus:
            std::visit(
                [&](const auto& c) {
                    using C = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<C, CalculusData::Derivative>) {
                        f(c.expression);
                    } else if constexpr (std::is_same_v<C, CalculusData::Integral>) {
                        f(c.integrand);
                        if (c.bounds) {
                            f(c.bounds->first);
                            f(c.bounds->second);
                        }
                    } else if constexpr (std::is_same_v<C, CalculusData::Limit>) {
                        f(c.expression);
                        f(c.point);
                    } else {
                        f(c.expression);
                        f(c.start);
                        f(c.end);
                    }
                },
                std::get<CalculusData>(node.payload).value);
            return;
        case ExprKind::MethodCall: {
            const auto& m = std::get<MethodCallData>(node.payload);
            f(m.object);
            for (const Expression& e : m.args) f(e);
            return;
        }
    }
}

}  // namespace detail

inline Expression::Expression(const Expression& other) noexcept : node_(other.node_) { detail::retain_node(node_); }

// Visits the direct child expressions of `e` in declaration order (the
// order of the structural text; matrix entries as stored).
template <typename F>
void for_each_child(const Expression& e, F&& f) {
    detail::for_each_child(detail::Node::of(e), std::forward<F>(f));
}

inline ExprKind Expression::kind() const { return node_->kind; }
inline const Number& Expression::as_number() const { return std::get<Number>(node_->payload); }
inline const Symbol& Expression::as_symbol() const { return std::get<Symbol>(node_->payload); }
inline const ExprList& Expression::operands() const {
    detail::ensure_operands(*node_);
    return std::get<ExprList>(node_->payload);
}
inline const Expression& Expression::base() const { return std::get<detail::PowData>(node_->payload).base; }
inline const Expression& Expression::exponent() const { return std::get<detail::PowData>(node_->payload).exponent; }
inline const std::string& Expression::function_name() const {
    return std::get<detail::FunctionData>(node_->payload).name;
}
inline FunctionId Expression::function_id() const { return node_->function; }
inline const ExprList& Expression::function_args() const {
    return std::get<detail::FunctionData>(node_->payload).args;
}
inline MathConstant Expression::as_constant() const { return std::get<MathConstant>(node_->payload); }
inline const ComplexData& Expression::as_complex() const { return std::get<ComplexData>(node_->payload); }
inline const Matrix& Expression::as_matrix() const { return *std::get<detail::MatrixPointer>(node_->payload); }
inline const RelationData& Expression::as_relation() const { return std::get<RelationData>(node_->payload); }
inline const PiecewiseData& Expression::as_piecewise() const { return std::get<PiecewiseData>(node_->payload); }
inline const IntervalData& Expression::as_interval() const { return std::get<IntervalData>(node_->payload); }
inline const CalculusData& Expression::as_calculus() const { return std::get<CalculusData>(node_->payload); }
inline const MethodCallData& Expression::as_method_call() const {
    return std::get<MethodCallData>(node_->payload);
}
inline bool Expression::is_function(std::string_view name) const {
    return is_function() && function_name() == name;
}
inline bool Expression::is_constant(MathConstant c) const { return is_constant() && as_constant() == c; }
inline bool Expression::is_integer(std::int64_t value) const {
    return is_number() && as_number().is_integer() && as_number().as_integer() == value;
}
inline bool Expression::is_exact_zero() const { return is_number() && as_number().is_exactly(0); }
inline std::uint64_t Expression::structure_hash() const {
    detail::ensure_operands(*node_);
    return node_->structure_hash;
}
inline bool Expression::has_flag(Flag flag) const {
    return (node_->flags.load(std::memory_order_relaxed) & flag) != 0;
}

}  // namespace zentrope
