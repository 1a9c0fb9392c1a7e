#pragma once
// The Expression handle and the small enumerations that describe a node.
// Include "core/expression/expression.hpp" to use expressions; this header
// only lets other record headers (such as the matrix types) name them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expression/function_identity.hpp"
#include "core/expression/number.hpp"
#include "core/symbol/symbol.hpp"

namespace zentrope {

// The fifteen variants, in their fixed order (the order is observable through
// the structural text and canonical order).
enum class ExprKind : std::uint8_t {
    Number,
    Symbol,
    Add,
    Mul,
    Pow,
    Function,
    Constant,
    Set,
    Complex,
    Matrix,
    Relation,
    Piecewise,
    Interval,
    Calculus,
    MethodCall,
};

enum class MathConstant : std::uint8_t {
    Pi,
    E,
    I,
    Infinity,
    NegativeInfinity,
    Undefined,
    GoldenRatio,
    EulerGamma,
    TribonacciConstant,
};

enum class RelationType : std::uint8_t {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Approximate,
    Similar,
    Proportional,
    Congruent,
};

enum class LimitDirection : std::uint8_t { Both, Left, Right };

class Expression;
using ExprList = std::vector<Expression>;

struct ComplexData;
struct RelationData;
struct PiecewiseData;
struct IntervalData;
struct CalculusData;
struct MethodCallData;
class Matrix;
class OperandLog;

namespace detail {
struct Node;
void release_node(Node* node) noexcept;
// False while a FullSimplificationScope (simplify/canonical.hpp) lives on
// this thread: the Canonical mark is then neither read nor set.  Defined by
// the simplifier, like the canonical constructors.
bool canonical_marks_enabled();
}  // namespace detail

// An expression is a value.  Internally it is a pointer to a
// reference-counted node, so copying is O(1).  What a node means never
// changes once it has been handed out: its kind, payload and structure hash
// are fixed.  Only facts about that meaning are filled in later, each once
// and safely for readers on other threads: flags (Canonical,
// GroupsAsItself), the memo of its simplification, and the operand list of
// a grown sum or product (made from its log on first use).  So sharing is
// never observable.
class Expression {
public:
    // Defined in expression.hpp, with the reference count.
    Expression(const Expression& other) noexcept;
    Expression(Expression&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    Expression& operator=(const Expression& other) noexcept {
        Expression copy(other);
        std::swap(node_, copy.node_);
        return *this;
    }
    Expression& operator=(Expression&& other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~Expression() {
        if (node_) detail::release_node(node_);
    }
    // Appends `count` copies of this expression to `list`.  Every copy is a
    // reference-count update, an atomic operation; this makes one for all of
    // them (the zeros of a large matrix).
    void append_copies(ExprList& list, std::size_t count) const;

    // ---- Raw node builders: the node is built exactly as passed. ----
    static Expression number(Number value);
    static Expression integer(std::int64_t value);
    static Expression float_value(double value);
    static Expression symbol(Symbol value);
    // A scalar symbol of this name (through Symbol::new_).
    static Expression symbol(std::string_view name);
    static Expression make_add(ExprList terms);
    static Expression make_mul(ExprList factors);
    static Expression make_pow(Expression base, Expression exponent);
    static Expression function(std::string name, ExprList args);
    static Expression constant(MathConstant value);
    static Expression make_set(ExprList elements);
    static Expression complex(Expression real, Expression imag);
    static Expression matrix(Matrix value);
    static Expression relation(Expression left, Expression right, RelationType type);
    static Expression piecewise(PiecewiseData value);
    static Expression interval(Expression start, Expression end, bool start_inclusive, bool end_inclusive);
    static Expression calculus(CalculusData value);
    static Expression method_call(Expression object, std::string method_name, ExprList args);
    // The function "sqrt" of one argument, unsimplified.
    static Expression sqrt(Expression value);
    // numerator/denominator in its one form: reduced with a positive
    // denominator, and the integer when that is 1.  Absent for a zero
    // denominator.
    static std::optional<Expression> rational(std::int64_t numerator, std::int64_t denominator);
    // The function "undefined" with no arguments: a value that does not exist.
    static Expression undefined();

    // ---- Canonical constructors (the operands are consumed). ----
    // The one seam between the core and the simplifier: add, mul, pow and
    // simplify() are declared here and defined in simplify/canonical.cpp, so
    // the layers below the simplifier build canonical forms without it.
    static Expression add(ExprList terms);
    static Expression mul(ExprList factors);
    static Expression pow(Expression base, Expression exponent);
    static Expression div(Expression numerator, Expression denominator);

    // The canonical simplified form; never fails.
    Expression simplify() const;
    // Zero / one after simplification (numbers are tested directly).
    bool is_zero() const;
    bool is_one() const;
    // Zero without simplification: a zero number, or a matrix of zero entries.
    bool is_literal_zero() const;
    // A matrix, or a symbol of a non-scalar type, anywhere that counts
    // (a power looks only at its base; calculus variables never count).
    bool is_noncommutative() const { return has_flag(Noncommutative); }

    // ---- Inspection ----
    ExprKind kind() const;
    bool is(ExprKind k) const { return kind() == k; }
    bool is_number() const { return kind() == ExprKind::Number; }
    bool is_symbol() const { return kind() == ExprKind::Symbol; }
    bool is_add() const { return kind() == ExprKind::Add; }
    bool is_mul() const { return kind() == ExprKind::Mul; }
    bool is_pow() const { return kind() == ExprKind::Pow; }
    bool is_function() const { return kind() == ExprKind::Function; }
    bool is_function(std::string_view name) const;
    bool is_constant() const { return kind() == ExprKind::Constant; }
    bool is_constant(MathConstant c) const;
    bool is_integer(std::int64_t value) const;
    // A number that is 0 with no tolerance: the Integer 0, ±0.0, a zero
    // BigInteger or Rational.  A tiny float is a value, not nothing.
    bool is_exact_zero() const;

    const Number& as_number() const;
    const Symbol& as_symbol() const;
    // The terms of an Add, the factors of a Mul, the elements of a Set.
    const ExprList& operands() const;
    const Expression& base() const;
    const Expression& exponent() const;
    const std::string& function_name() const;
    // The id of a call's name, kept in the node since it was built; None
    // for a node that is no call.
    FunctionId function_id() const;
    const ExprList& function_args() const;
    MathConstant as_constant() const;
    const ComplexData& as_complex() const;
    const Matrix& as_matrix() const;
    const RelationData& as_relation() const;
    const PiecewiseData& as_piecewise() const;
    const IntervalData& as_interval() const;
    const CalculusData& as_calculus() const;
    const MethodCallData& as_method_call() const;

    // Node flags.  `Canonical` marks a node that the simplifier produced and
    // that simplifying again would return unchanged; it lets the simplifier
    // skip work on already-simplified subtrees.
    // `ContainsNaN` and `Noncommutative` are computed when a node is built.
    // `GroupsAsItself` marks a nested product [c, [f1, f2, …]] that comes
    // back as the same node when the sum simplifier regroups like terms, and
    // simplifies to c·f1·f2·… (set where the sum's terms are built: by the
    // sum simplifier, which checks it, and by expansion, which builds
    // canonical terms so; a fact about the content).
    enum Flag : std::uint8_t { ContainsNaN = 1, Canonical = 2, Noncommutative = 4, GroupsAsItself = 8 };
    bool has_flag(Flag flag) const;
    // Returns the same expression with the flag set (never changes meaning).
    Expression with_flag(Flag flag) &&;

    // A hash computed when the node is built, equal for expressions with equal
    // structural text; with same_structural_text it keys like terms without
    // rendering any text.
    std::uint64_t structure_hash() const;
    // The structure hash that a sum, product or set (`kind`) of these
    // operands has, without building it.
    static std::uint64_t list_structure_hash(ExprKind kind, std::span<const Expression> operands);
    // True exactly when the two structural texts are equal (unlike ==, NaN
    // matches NaN, -0.0 differs from 0.0 and 1/2 differs from 2/4).
    friend bool same_structural_text(const Expression& a, const Expression& b);

    // A memo of simplify() for a node that is not canonical itself: the
    // result, once remembered.  Only canonical results that are other nodes
    // are remembered, so no chain of memos can lead back to its start.
    std::optional<Expression> remembered_simplification() const;
    void remember_simplification(const Expression& result) const;

    // ---- Sums and products grown through an OperandLog ----
    // (core/expression/operand_log.hpp.)  A version of a growing sum or
    // product: its operand list and structure hash are made on first use.
    // `flags` are its node flags, which the caller vouches for.
    static Expression grown_list(ExprKind kind, std::shared_ptr<OperandLog> log, std::size_t count,
                                 std::uint8_t flags);
    struct PendingOperands {
        std::shared_ptr<OperandLog> log;
        std::size_t count;
    };
    // The log and count of a version whose operand list is not made yet;
    // null for every other expression.
    const PendingOperands* pending_operands() const;
    // The log of a version grown through one, which it keeps for its life,
    // its operand list made or not; null for every other expression.
    OperandLog* kept_operand_log() const;

    // Identity of the underlying node: two handles to one node.  Only for
    // caches and fast paths; never part of observable behaviour.
    const void* identity() const { return node_; }

    friend bool operator==(const Expression& a, const Expression& b);
    friend bool operator!=(const Expression& a, const Expression& b) { return !(a == b); }

private:
    explicit Expression(detail::Node* node) noexcept : node_(node) {}
    static Expression from_node(detail::Node* node) noexcept { return Expression(node); }
    detail::Node* node_;
    friend struct detail::Node;
    friend class ExpressionBuilder;
};

}  // namespace zentrope
