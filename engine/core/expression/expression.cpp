#include "core/expression/expression.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

#include "core/expression/operand_log.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/guard/stop_request.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {
namespace detail {
namespace {

// The flags a node has of its own, before those its children pass on.
std::uint8_t own_flags(const Node& node) {
    switch (node.kind) {
        case ExprKind::Number: {
            const Number& n = std::get<Number>(node.payload);
            return n.is_float() && std::isnan(n.as_float()) ? Expression::ContainsNaN : 0;
        }
        case ExprKind::Symbol:
            return std::get<Symbol>(node.payload).is_scalar() ? 0 : Expression::Noncommutative;
        case ExprKind::Matrix:
            return Expression::Noncommutative;
        case ExprKind::Pow: {
            // A power commutes when its base does, whatever the exponent.
            const Expression& base = std::get<PowData>(node.payload).base;
            return base.has_flag(Expression::Noncommutative) ? Expression::Noncommutative : 0;
        }
        default:
            return 0;
    }
}

// Nodes whose last reference is dropped while another node is being
// destroyed on this thread are queued instead of being destroyed
// recursively, so destroying a tree of any depth uses constant stack.  The
// queue is threaded through the queued nodes themselves (a node nobody
// refers to any more has no use for its structure hash), so it never
// allocates: freeing a graph cannot fail for want of memory, also when the
// process has none left.  Its head lives on the stack of the outermost
// release (a thread_local queue would be destroyed before static
// expressions at exit).
class PendingNodes {
public:
    void push(Node* node) noexcept {
        node->structure_hash = reinterpret_cast<std::uintptr_t>(head_);
        head_ = node;
    }
    Node* pop() noexcept {
        Node* node = head_;
        if (node) head_ = reinterpret_cast<Node*>(static_cast<std::uintptr_t>(node->structure_hash));
        return node;
    }

private:
    Node* head_ = nullptr;
};

// Initial-exec: read with one instruction on every release, also from the
// dynamically loaded module (a pointer of static TLS).
[[gnu::tls_model("initial-exec")]] constinit thread_local PendingNodes* pending_destruction = nullptr;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // One round of a 64-bit multiplicative mix: order-dependent, cheap.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

std::uint64_t hash_text(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::uint64_t hash_mpz(const mpz_class& z) {
    std::uint64_t h = static_cast<std::uint64_t>(mpz_sgn(z.get_mpz_t())) + 3;
    for (std::size_t i = 0; i < mpz_size(z.get_mpz_t()); ++i) h = mix(h, mpz_getlimbn(z.get_mpz_t(), i));
    return h;
}

// Arithmetic modulo the Mersenne prime 2^61 - 1.
constexpr std::uint64_t kHashPrime = (std::uint64_t{1} << 61) - 1;

std::uint64_t mul_mod_hash_prime(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    std::uint64_t r = static_cast<std::uint64_t>(product & kHashPrime) + static_cast<std::uint64_t>(product >> 61);
    return r >= kHashPrime ? r - kHashPrime : r;
}

std::uint64_t inverse_mod_hash_prime(std::uint64_t a) {  // a ≠ 0, by Fermat
    std::uint64_t result = 1;
    for (std::uint64_t e = kHashPrime - 2; e; e >>= 1, a = mul_mod_hash_prime(a, a))
        if (e & 1) result = mul_mod_hash_prime(result, a);
    return result;
}

std::uint64_t residue(const mpz_class& z) {
    // mpz_fdiv_ui gives the non-negative remainder, also of a negative z.
    return mpz_fdiv_ui(z.get_mpz_t(), kHashPrime);
}

// Numbers that are equal by == hash alike (0.0 and -0.0; a fraction and its
// unreduced forms: p/q hashes as p·q⁻¹ modulo a prime), so that a hash can
// key equality by == as well as by structural text.
std::uint64_t hash_number(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<std::uint64_t>(n.as_integer());
        case Number::Kind::Float: {
            double v = n.as_float();
            if (v == 0.0) return 0;
            return std::isnan(v) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(v);
        }
        case Number::Kind::BigInteger: return hash_mpz(n.as_big_integer());
        case Number::Kind::Rational: {
            const std::uint64_t denominator = residue(n.as_rational().denom);
            if (denominator == 0) return kHashPrime;  // all such fractions share one hash
            return mul_mod_hash_prime(residue(n.as_rational().numer), inverse_mod_hash_prime(denominator));
        }
    }
    return 0;
}

std::uint64_t hash_symbol(const Symbol& s) { return mix(hash_text(*s.name), static_cast<std::uint64_t>(s.symbol_type)); }

// The fields besides the children that the structural text prints; rare
// kinds may leave some out (a collision only costs an equality test).
std::uint64_t own_fields_hash(const Node& node) {
    switch (node.kind) {
        case ExprKind::Number: return hash_number(std::get<Number>(node.payload));
        case ExprKind::Symbol: return hash_symbol(std::get<Symbol>(node.payload));
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Set: return std::get<ExprList>(node.payload).size();
        case ExprKind::Function: {
            const auto& f = std::get<FunctionData>(node.payload);
            return mix(hash_text(f.name), f.args.size());
        }
        case ExprKind::Constant: return static_cast<std::uint64_t>(std::get<MathConstant>(node.payload));
        case ExprKind::Relation: return static_cast<std::uint64_t>(std::get<RelationData>(node.payload).relation_type);
        case ExprKind::MethodCall: return hash_text(std::get<MethodCallData>(node.payload).method_name);
        case ExprKind::Matrix: return static_cast<std::uint64_t>(std::get<MatrixPointer>(node.payload)->kind());
        case ExprKind::Calculus: return static_cast<std::uint64_t>(std::get<CalculusData>(node.payload).kind());
        default: return 0;
    }
}

// Flags that summarise a subtree, so that the tests they answer are O(1) on
// trees of any size, and the structure hash: both derived from the node and
// its children once, in one visit of the children.
struct Summary {
    std::uint8_t flags;
    std::uint64_t structure_hash;
};

Summary summarise(const Node& node) {
    // A NaN anywhere below counts; noncommutativity comes through every
    // child but the exponent of a power (own_flags looks at its base).
    const std::uint8_t passed_on =
        node.kind == ExprKind::Pow ? Expression::ContainsNaN : Expression::ContainsNaN | Expression::Noncommutative;
    Summary summary{own_flags(node), mix(static_cast<std::uint64_t>(node.kind) + 1, own_fields_hash(node))};
    for_each_child(node, [&](const Expression& child) {
        summary.flags |= Node::of(child).flags.load(std::memory_order_relaxed) & passed_on;
        summary.structure_hash = mix(summary.structure_hash, child.structure_hash());
    });
    return summary;
}

// The structure hash of a sum, product or set holding `items`.
std::uint64_t list_structure_hash(ExprKind kind, std::span<const Expression> items) {
    std::uint64_t h = mix(static_cast<std::uint64_t>(kind) + 1, items.size());
    for (const Expression& child : items) h = mix(h, child.structure_hash());
    return h;
}

}  // namespace

void make_pending_operands(const Node& node) {
    // Made outside any lock (merging compares entries, which reads their
    // operand lists), then published by the first thread to finish.
    const Expression::PendingOperands& pending = *node.pending;
    ExprList operands = merged_operands(*pending.log, pending.count);
    const std::uint64_t hash = list_structure_hash(node.kind, operands);
    static std::mutex publishing;
    std::lock_guard<std::mutex> lock(publishing);
    if (!(node.flags.load(std::memory_order_acquire) & kOperandsPending)) return;
    Node& target = const_cast<Node&>(node);  // filling in what was left to make, once
    std::get<ExprList>(target.payload) = std::move(operands);
    target.structure_hash = hash;
    target.flags.fetch_and(static_cast<std::uint8_t>(~kOperandsPending), std::memory_order_release);
}

void visit_matrix_entries(const Matrix& m, void (*visit)(void* context, const Expression& entry), void* context) {
    auto visit_all = [&](const ExprList& entries) {
        for (const Expression& e : entries) visit(context, e);
    };
    switch (m.kind()) {
        case Matrix::Kind::Dense:
            for (const ExprList& row : m.get<MatrixData>().rows) visit_all(row);
            return;
        case Matrix::Kind::Diagonal: return visit_all(m.get<DiagonalMatrixData>().diagonal_elements);
        case Matrix::Kind::Scalar: return visit(context, m.get<ScalarMatrixData>().scalar_value);
        case Matrix::Kind::UpperTriangular: return visit_all(m.get<UpperTriangularMatrixData>().elements);
        case Matrix::Kind::LowerTriangular: return visit_all(m.get<LowerTriangularMatrixData>().elements);
        case Matrix::Kind::Symmetric: return visit_all(m.get<SymmetricMatrixData>().elements);
        default: return;  // Identity, Zero and Permutation store no entries
    }
}

Node::~Node() {
    if (Node* memo = simplified.load(std::memory_order_relaxed)) release_node(memo);
}

namespace {

// A number, symbol or constant holds no expression, so destroying it cannot
// recurse: it needs no queue (its remembered simplification, if any, is
// released the ordinary way).
bool is_leaf(ExprKind kind) {
    return kind == ExprKind::Number || kind == ExprKind::Symbol || kind == ExprKind::Constant;
}

}  // namespace

void release_node(Node* node) noexcept {
    if (is_immortal(*node)) return;
    if (node->refcount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (is_leaf(node->kind)) {
        delete node;
        return;
    }
    if (pending_destruction) {
        pending_destruction->push(node);
        return;
    }
    PendingNodes queue;
    pending_destruction = &queue;
    delete node;  // its children's releases go to the queue
    while (Node* next = queue.pop()) delete next;
    pending_destruction = nullptr;
}

}  // namespace detail

class ExpressionBuilder {
public:
    template <typename Alternative>
    static Expression build(ExprKind kind, Alternative&& alternative) {
        // Owned until it is summarised: summarising makes the operand lists
        // its children still owe, which may run out of memory, and the node
        // holds what it was made from (a whole matrix, say).
        std::unique_ptr<detail::Node> node(new detail::Node(kind, std::forward<Alternative>(alternative)));
        const detail::Summary summary = detail::summarise(*node);
        node->flags.store(summary.flags, std::memory_order_relaxed);
        node->structure_hash = summary.structure_hash;
        return Expression::from_node(node.release());
    }
    static const detail::Node* node(const Expression& e) { return e.node_; }
    // The node made immortal (detail::kImmortalCount): only for nodes that
    // no other thread can see yet.
    static Expression immortal(Expression e) {
        e.node_->refcount.store(detail::kImmortalCount, std::memory_order_relaxed);
        return e;
    }
};

namespace {
template <typename Alternative>
Expression make(ExprKind kind, Alternative&& alternative) {
    return ExpressionBuilder::build(kind, std::forward<Alternative>(alternative));
}
}  // namespace

namespace {

// -1, 0 and 1, which simplification makes all the time: one immortal node
// each for the whole process, never counted, and held by handles that are
// never destroyed either, as expressions may be made at exit.
const Expression& shared_small_integer(std::int64_t value) {
    static const Expression* const nodes[] = {
        new Expression(ExpressionBuilder::immortal(make(ExprKind::Number, Number::integer(-1)))),
        new Expression(ExpressionBuilder::immortal(make(ExprKind::Number, Number::integer(0)))),
        new Expression(ExpressionBuilder::immortal(make(ExprKind::Number, Number::integer(1))))};
    return *nodes[value + 1];
}

}  // namespace

Expression Expression::number(Number value) {
    if (value.is_integer() && value.as_integer() >= -1 && value.as_integer() <= 1)
        return shared_small_integer(value.as_integer());
    return make(ExprKind::Number, std::move(value));
}
Expression Expression::integer(std::int64_t value) { return number(Number::integer(value)); }
Expression Expression::float_value(double value) { return number(Number::float_value(value)); }
Expression Expression::symbol(Symbol value) { return make(ExprKind::Symbol, std::move(value)); }
Expression Expression::symbol(std::string_view name) { return symbol(Symbol::new_(name)); }
Expression Expression::make_add(ExprList terms) { return make(ExprKind::Add, std::move(terms)); }
Expression Expression::make_mul(ExprList factors) { return make(ExprKind::Mul, std::move(factors)); }
Expression Expression::make_pow(Expression base, Expression exponent) {
    return make(ExprKind::Pow, detail::PowData{std::move(base), std::move(exponent)});
}
Expression Expression::function(std::string name, ExprList args) {
    return make(ExprKind::Function, detail::FunctionData{std::move(name), std::move(args)});
}
Expression Expression::constant(MathConstant value) { return make(ExprKind::Constant, value); }
Expression Expression::make_set(ExprList elements) { return make(ExprKind::Set, std::move(elements)); }
Expression Expression::complex(Expression real, Expression imag) {
    return make(ExprKind::Complex, ComplexData{std::move(real), std::move(imag)});
}
Expression Expression::matrix(Matrix value) {
    return make(ExprKind::Matrix, std::make_unique<const Matrix>(std::move(value)));
}
Expression Expression::relation(Expression left, Expression right, RelationType type) {
    return make(ExprKind::Relation, RelationData{std::move(left), std::move(right), type});
}
Expression Expression::piecewise(PiecewiseData value) { return make(ExprKind::Piecewise, std::move(value)); }
Expression Expression::interval(Expression start, Expression end, bool start_inclusive, bool end_inclusive) {
    return make(ExprKind::Interval, IntervalData{std::move(start), std::move(end), start_inclusive, end_inclusive});
}
Expression Expression::calculus(CalculusData value) { return make(ExprKind::Calculus, std::move(value)); }
Expression Expression::method_call(Expression object, std::string method_name, ExprList args) {
    return make(ExprKind::MethodCall, MethodCallData{std::move(object), std::move(method_name), std::move(args)});
}
Expression Expression::sqrt(Expression value) {
    ExprList args;
    args.push_back(std::move(value));
    return function("sqrt", std::move(args));
}
Expression Expression::undefined() { return function("undefined", {}); }

std::uint64_t Expression::list_structure_hash(ExprKind kind, std::span<const Expression> operands) {
    return detail::list_structure_hash(kind, operands);
}

Expression Expression::grown_list(ExprKind kind, std::shared_ptr<OperandLog> log, std::size_t count,
                                  std::uint8_t flags) {
    std::unique_ptr<detail::Node> node(new detail::Node(kind, ExprList{}));
    node->pending = std::make_unique<PendingOperands>(PendingOperands{std::move(log), count});
    node->flags.store(static_cast<std::uint8_t>(flags | detail::kOperandsPending), std::memory_order_release);
    return Expression(node.release());
}

const Expression::PendingOperands* Expression::pending_operands() const {
    if (!(node_->flags.load(std::memory_order_acquire) & detail::kOperandsPending)) return nullptr;
    return node_->pending.get();
}

OperandLog* Expression::kept_operand_log() const { return node_->pending ? node_->pending->log.get() : nullptr; }

std::optional<Expression> Expression::rational(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) return std::nullopt;
    return number(exact_number(mpq_class(mpz_class(static_cast<long>(numerator)), mpz_class(static_cast<long>(denominator)))));
}

std::optional<Expression> Expression::remembered_simplification() const {
    detail::Node* memo = node_->simplified.load(std::memory_order_acquire);
    if (!memo) return std::nullopt;
    detail::retain_node(memo);
    return Expression(memo);
}

void Expression::remember_simplification(const Expression& result) const {
    if (result.node_ == node_ || !result.has_flag(Canonical)) return;
    detail::retain_node(result.node_);
    detail::Node* expected = nullptr;
    if (!node_->simplified.compare_exchange_strong(expected, result.node_, std::memory_order_acq_rel))
        detail::release_node(result.node_);  // another thread remembered first
}

void Expression::append_copies(ExprList& list, std::size_t count) const {
    if (count == 0) return;
    if (list.capacity() - list.size() < count) list.reserve(std::max(list.size() + count, 2 * list.capacity()));
    // Nothing below can throw once the room is there.
    if (node_ && !detail::is_immortal(*node_))
        node_->refcount.fetch_add(static_cast<std::uint32_t>(count), std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) list.push_back(Expression(node_));
}

Expression Expression::with_flag(Flag flag) && {
    node_->flags.fetch_or(flag, std::memory_order_relaxed);
    return std::move(*this);
}

bool Expression::is_literal_zero() const {
    if (is_number()) return as_number().is_zero();
    if (kind() != ExprKind::Matrix) return false;
    const Matrix& m = as_matrix();
    auto [rows, cols] = m.dimensions();
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j)
            if (!m.get_element(i, j).is_zero()) return false;
    return true;
}

bool Expression::is_zero() const {
    if (is_number()) return as_number().is_zero();
    Expression simplified = simplify();
    return simplified.is_number() && simplified.as_number().is_zero();
}

bool Expression::is_one() const {
    if (is_number()) return as_number().is_one();
    Expression simplified = simplify();
    return simplified.is_number() && simplified.as_number().is_one();
}

Expression Expression::div(Expression numerator, Expression denominator) {
    ExprList factors;
    factors.reserve(2);
    factors.push_back(std::move(numerator));
    factors.push_back(pow(std::move(denominator), integer(-1)));
    return mul(std::move(factors));
}

// ---- Structural equality ----

namespace {

using detail::Node;

// Structural equality, or equality of the structural texts, which differs
// only in how numbers compare.
enum class Equality { Structural, Text };

bool same_number_text(const Number& a, const Number& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Number::Kind::Float: {
            double x = a.as_float(), y = b.as_float();
            return (std::isnan(x) && std::isnan(y)) || std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
        }
        case Number::Kind::Rational:
            return a.as_rational().numer == b.as_rational().numer && a.as_rational().denom == b.as_rational().denom;
        default: return a == b;
    }
}

// Compares everything of two same-kind nodes except their child expressions.
bool shallow_equal(const Node& a, const Node& b, Equality mode) {
    switch (a.kind) {
        case ExprKind::Number:
            if (mode == Equality::Text) return same_number_text(std::get<Number>(a.payload), std::get<Number>(b.payload));
            return std::get<Number>(a.payload) == std::get<Number>(b.payload);
        case ExprKind::Symbol:
            return std::get<Symbol>(a.payload) == std::get<Symbol>(b.payload);
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Set:
            return std::get<ExprList>(a.payload).size() == std::get<ExprList>(b.payload).size();
        case ExprKind::Pow:
        case ExprKind::Complex:
        case ExprKind::Interval:
            if (a.kind == ExprKind::Interval) {
                const auto& x = std::get<IntervalData>(a.payload);
                const auto& y = std::get<IntervalData>(b.payload);
                return x.start_inclusive == y.start_inclusive && x.end_inclusive == y.end_inclusive;
            }
            return true;
        case ExprKind::Function: {
            const auto& x = std::get<detail::FunctionData>(a.payload);
            const auto& y = std::get<detail::FunctionData>(b.payload);
            return x.name == y.name && x.args.size() == y.args.size();
        }
        case ExprKind::Constant:
            return std::get<MathConstant>(a.payload) == std::get<MathConstant>(b.payload);
        case ExprKind::Matrix: {
            const Matrix& x = *std::get<detail::MatrixPointer>(a.payload);
            const Matrix& y = *std::get<detail::MatrixPointer>(b.payload);
            if (x.kind() != y.kind()) return false;
            switch (x.kind()) {
                case Matrix::Kind::Dense: {
                    const auto& rx = x.get<MatrixData>().rows;
                    const auto& ry = y.get<MatrixData>().rows;
                    if (rx.size() != ry.size()) return false;
                    for (std::size_t i = 0; i < rx.size(); ++i)
                        if (rx[i].size() != ry[i].size()) return false;
                    return true;
                }
                case Matrix::Kind::Identity:
                    return x.get<IdentityMatrixData>().size == y.get<IdentityMatrixData>().size;
                case Matrix::Kind::Zero:
                    return x.get<ZeroMatrixData>().rows == y.get<ZeroMatrixData>().rows &&
                           x.get<ZeroMatrixData>().cols == y.get<ZeroMatrixData>().cols;
                case Matrix::Kind::Diagonal:
                    return x.get<DiagonalMatrixData>().diagonal_elements.size() ==
                           y.get<DiagonalMatrixData>().diagonal_elements.size();
                case Matrix::Kind::Scalar:
                    return x.get<ScalarMatrixData>().size == y.get<ScalarMatrixData>().size;
                case Matrix::Kind::UpperTriangular:
                    return x.get<UpperTriangularMatrixData>().size == y.get<UpperTriangularMatrixData>().size &&
                           x.get<UpperTriangularMatrixData>().elements.size() ==
                               y.get<UpperTriangularMatrixData>().elements.size();
                case Matrix::Kind::LowerTriangular:
                    return x.get<LowerTriangularMatrixData>().size == y.get<LowerTriangularMatrixData>().size &&
                           x.get<LowerTriangularMatrixData>().elements.size() ==
                               y.get<LowerTriangularMatrixData>().elements.size();
                case Matrix::Kind::Symmetric:
                    return x.get<SymmetricMatrixData>().size == y.get<SymmetricMatrixData>().size &&
                           x.get<SymmetricMatrixData>().elements.size() ==
                               y.get<SymmetricMatrixData>().elements.size();
                case Matrix::Kind::Permutation:
                    return x.get<PermutationMatrixData>().permutation == y.get<PermutationMatrixData>().permutation;
            }
            return false;
        }
        case ExprKind::Relation:
            return std::get<RelationData>(a.payload).relation_type == std::get<RelationData>(b.payload).relation_type;
        case ExprKind::Piecewise: {
            const auto& x = std::get<PiecewiseData>(a.payload);
            const auto& y = std::get<PiecewiseData>(b.payload);
            return x.pieces.size() == y.pieces.size() && x.default_value.has_value() == y.default_value.has_value();
        }
        case ExprKind::Calculus: {
            const auto& x = std::get<CalculusData>(a.payload);
            const auto& y = std::get<CalculusData>(b.payload);
            if (x.kind() != y.kind()) return false;
            return std::visit(
                [&](const auto& cx) {
                    using C = std::decay_t<decltype(cx)>;
                    const C& cy = std::get<C>(y.value);
                    if (!(cx.variable == cy.variable)) return false;
                    if constexpr (std::is_same_v<C, CalculusData::Derivative>) return cx.order == cy.order;
                    if constexpr (std::is_same_v<C, CalculusData::Integral>)
                        return cx.bounds.has_value() == cy.bounds.has_value();
                    if constexpr (std::is_same_v<C, CalculusData::Limit>) return cx.direction == cy.direction;
                    return true;
                },
                x.value);
        }
        case ExprKind::MethodCall: {
            const auto& x = std::get<MethodCallData>(a.payload);
            const auto& y = std::get<MethodCallData>(b.payload);
            return x.method_name == y.method_name && x.args.size() == y.args.size();
        }
    }
    return false;
}

bool is_leaf_kind(ExprKind kind) {
    return kind == ExprKind::Number || kind == ExprKind::Symbol || kind == ExprKind::Constant;
}

// Iterative, so comparing trees of any depth uses constant stack.  A pair of
// nodes met again (through a shared subtree on either side) is not compared
// again: the first meeting compares everything below it, and any difference
// there ends the comparison.  So two graphs of shared subtrees compare in
// time linear in the pairs of nodes they hold, not in their trees.
bool equal_trees(const Node* a, const Node* b, Equality mode) {
    std::vector<std::pair<const Node*, const Node*>> work;
    work.emplace_back(a, b);
    std::vector<const Node*> left_children, right_children;
    SeenNodePairs seen;
    while (!work.empty()) {
        poll_stop_request();
        auto [x, y] = work.back();
        work.pop_back();
        // One node compared with itself is equal unless a NaN hides inside.
        if (x == y && (mode == Equality::Text || !(x->flags.load(std::memory_order_relaxed) & Expression::ContainsNaN)))
            continue;
        if (x->kind != y->kind || !shallow_equal(*x, *y, mode)) return false;
        if (is_leaf_kind(x->kind) || !seen.first_visit(*x, *y)) continue;
        left_children.clear();
        right_children.clear();
        detail::for_each_child(*x, [&](const Expression& e) { left_children.push_back(ExpressionBuilder::node(e)); });
        detail::for_each_child(*y, [&](const Expression& e) { right_children.push_back(ExpressionBuilder::node(e)); });
        if (left_children.size() != right_children.size()) return false;
        for (std::size_t i = left_children.size(); i-- > 0;) work.emplace_back(left_children[i], right_children[i]);
    }
    return true;
}

}  // namespace

bool operator==(const Expression& a, const Expression& b) { return equal_trees(a.node_, b.node_, Equality::Structural); }

bool same_structural_text(const Expression& a, const Expression& b) {
    return a.structure_hash() == b.structure_hash() && equal_trees(a.node_, b.node_, Equality::Text);
}

}  // namespace zentrope
