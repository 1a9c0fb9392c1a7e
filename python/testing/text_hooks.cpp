// Test-only views of the text measures: a node of every kind the expression
// tree can hold, built around one child, with the list of kinds taken from
// the code (a kind added later is in the list, and fails to compile here
// until it is built); the measures of an expression's texts; and the plain
// display, which no public method returns whole.

#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/expression.hpp"
#include "core/expression/structural_text.hpp"
#include "core/expression/text_size.hpp"
#include "expression/py_expression.hpp"
#include "formatter/latex/functions.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "kit/values.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope::py {
namespace {

using Named = std::pair<std::string, Expression>;

// A node of kind `k` holding `c` in each of its child places; absent past
// the last kind.  No default: a new kind does not compile until built here.
std::optional<Named> node_of_kind(ExprKind k, const Expression& c) {
    // There is no default, so a new ExprKind fails to compile until it has a case here. every_kind
    // walks the kinds from 0 upward and stops at the first value outside the switch. Number,
    // Symbol and Constant ignore `c`.
    switch (k) {
        case ExprKind::Number: return Named{"Number", Expression::integer(7)};
        case ExprKind::Symbol: return Named{"Symbol", Expression::symbol("y")};
        case ExprKind::Add: return Named{"Add", Expression::make_add({c, c})};
        case ExprKind::Mul: return Named{"Mul", Expression::make_mul({c, c})};
        case ExprKind::Pow: return Named{"Pow", Expression::make_pow(c, c)};
        case ExprKind::Function: return Named{"Function", Expression::function("f", {c, c})};
        case ExprKind::Constant: return Named{"Constant", Expression::constant(MathConstant::Pi)};
        case ExprKind::Set: return Named{"Set", Expression::make_set({c, c})};
        case ExprKind::Complex: return Named{"Complex", Expression::complex(c, c)};
        // A 2×2 dense matrix with `c` in every cell.
        case ExprKind::Matrix: return Named{"Matrix", Expression::matrix(Matrix(MatrixData{{{c, c}, {c, c}}}))};
        case ExprKind::Relation: return Named{"Relation", Expression::relation(c, c, RelationType::LessEqual)};
        // One (c, c) pair followed by a trailing `c`.
        case ExprKind::Piecewise: return Named{"Piecewise", Expression::piecewise(PiecewiseData{{{c, c}}, c})};
        case ExprKind::Interval: return Named{"Interval", Expression::interval(c, c, true, false)};
        case ExprKind::Calculus:
            // Derivative with third field 1. calculus_of_kind builds its derivative with 3.
            return Named{"Calculus", Expression::calculus({CalculusData::Derivative{c, Symbol::new_("x"), 1}})};
        case ExprKind::MethodCall: return Named{"MethodCall", Expression::method_call(c, "det", {c})};
    }
    return std::nullopt;
}

// One node per calculus variant, chosen by the kind index every_kind casts from 0 upward. The
// final return gives an empty name with `c` for a value outside the switch.
Named calculus_of_kind(CalculusData::Kind k, const Expression& c) {
    using C = CalculusData;
    const Symbol x = Symbol::new_("x");
    switch (k) {
        case C::Kind::Derivative: return {"Derivative", Expression::calculus({C::Derivative{c, x, 3}})};
        // The integral here has bounds (c, c); every_kind adds the version without bounds
        // separately.
        case C::Kind::Integral: return {"Integral", Expression::calculus({C::Integral{c, x, std::pair{c, c}}})};
        case C::Kind::Limit: return {"Limit", Expression::calculus({C::Limit{c, x, c, LimitDirection::Right}})};
        case C::Kind::Sum: return {"Sum", Expression::calculus({C::Sum{c, x, c, c}})};
        case C::Kind::Product: return {"Product", Expression::calculus({C::Product{c, x, c, c}})};
    }
    return {"", c};
}

// `node` wraps any storage record in a Matrix and then in an Expression, naming it for the list.
Named matrix_of_kind(Matrix::Kind k, const Expression& c) {
    auto node = [&](const char* name, auto record) { return Named{name, Expression::matrix(Matrix(std::move(record)))}; };
    switch (k) {
        case Matrix::Kind::Dense: return node("Dense", MatrixData{{{c, c}, {c, c}}});
        // Identity of size 3 and zero of 2×3: shapes only, with no child.
        case Matrix::Kind::Identity: return node("Identity", IdentityMatrixData{3});
        case Matrix::Kind::Zero: return node("Zero", ZeroMatrixData{2, 3});
        case Matrix::Kind::Diagonal: return node("Diagonal", DiagonalMatrixData{{c, c}});
        case Matrix::Kind::Scalar: return node("Scalar", ScalarMatrixData{3, c});
        // Size 2 with three stored entries. The symmetric case below uses the same shape.
        case Matrix::Kind::UpperTriangular: return node("UpperTriangular", UpperTriangularMatrixData{2, {c, c, c}});
        case Matrix::Kind::LowerTriangular: return node("LowerTriangular", LowerTriangularMatrixData{2, {c, c, c}});
        case Matrix::Kind::Symmetric: return node("Symmetric", SymmetricMatrixData{2, {c, c, c}});
        case Matrix::Kind::Permutation: return node("Permutation", PermutationMatrixData{{1, 0}});
    }
    return {"", c};
}

// Order of the list: each ExprKind, each calculus variant, one integral without bounds, each
// matrix storage variant, then every LaTeX own-form name with 1 to 4 arguments. Its length is
// therefore the count of ExprKinds plus calculus variants plus 1 plus matrix variants plus 4 times
// the number of names.
std::vector<Named> every_kind(const Expression& c) {
    std::vector<Named> nodes;
    // No upper bound: the loop ends only when node_of_kind returns nullopt past the last case.
    for (unsigned k = 0;; ++k) {
        std::optional<Named> node = node_of_kind(static_cast<ExprKind>(k), c);
        if (!node) break;
        nodes.push_back(std::move(*node));
    }
    // Counts the calculus kinds from the variant itself. Casting index k to Kind assumes Kind
    // lists the variants in the same order.
    constexpr std::size_t calculus_kinds = std::variant_size_v<decltype(CalculusData::value)>;
    for (std::size_t k = 0; k < calculus_kinds; ++k) {
        Named node = calculus_of_kind(static_cast<CalculusData::Kind>(k), c);
        nodes.push_back({"Calculus." + node.first, std::move(node.second)});
    }
    nodes.push_back({"Calculus.Integral without bounds",
                     Expression::calculus({CalculusData::Integral{c, Symbol::new_("x"), std::nullopt}})});
    // Same scheme over Matrix::Storage and Matrix::Kind.
    for (std::size_t k = 0; k < std::variant_size_v<Matrix::Storage>; ++k) {
        Named node = matrix_of_kind(static_cast<Matrix::Kind>(k), c);
        nodes.push_back({"Matrix." + node.first, std::move(node.second)});
    }
    // The calls that LaTeX writes in forms of their own, with each number of
    // arguments their forms tell apart.
    for (std::string_view name : latex::names_with_own_form())
        for (std::size_t n = 1; n <= 4; ++n)
            nodes.push_back({"call " + std::string(name) + "/" + std::to_string(n),
                             Expression::function(std::string(name), ExprList(n, c))});
    return nodes;
}

// _every_kind(child) -> [(name, expression), ...]
PyObject* every_kind_hook(PyObject*, PyObject* child_object) {
    // With METH_O, Python passes the single argument directly as child_object.
    return guarded([&]() -> PyObject* {
        std::optional<Expression> child = expression_argument(child_object, "child");
        if (!child) return nullptr;
        const std::vector<Named> nodes = every_kind(*child);
        // Each element is a (name, expression) tuple. Both OwnedRefs drop their references after
        // PyTuple_Pack has taken its own.
        return new_list(nodes.size(), [&](std::size_t i) -> PyObject* {
            OwnedRef name = OwnedRef::steal(new_str(nodes[i].first));
            if (!name) return nullptr;
            OwnedRef node = OwnedRef::steal(wrap_expression(nodes[i].second));
            if (!node) return nullptr;
            return PyTuple_Pack(2, name.get(), node.get());
        });
    });
}

// _text_sizes(e) -> {writer: least size}: what each measure gives.
PyObject* text_sizes_hook(PyObject*, PyObject* object) {
    return guarded([&]() -> PyObject* {
        std::optional<Expression> e = expression_argument(object, "e");
        if (!e) return nullptr;
        // One least size per writer. Only LaTeX takes an extra argument, latex::arguments_written.
        const std::pair<const char*, std::uint64_t> sizes[] = {
            {"latex", least_text_size(*e, OutputFormat::LaTeX, latex::arguments_written)},
            {"wolfram", least_text_size(*e, OutputFormat::Wolfram)},
            {"simple", least_text_size(*e, OutputFormat::Simple)},
            {"display", least_display_size(*e)},
            {"structural", least_structural_text_size(*e)},
        };
        // On any failure below, returning nullptr lets `result` release the partly filled dict.
        OwnedRef result = OwnedRef::steal(PyDict_New());
        if (!result) return nullptr;
        for (const auto& [writer, size] : sizes) {
            // Built from the uint64 directly, so large sizes are not truncated.
            OwnedRef value = OwnedRef::steal(PyLong_FromUnsignedLongLong(size));
            if (!value || PyDict_SetItemString(result.get(), writer, value.get()) != 0) return nullptr;
        }
        // release hands the dict's reference to the caller.
        return result.release();
    });
}

// _display(e) -> the plain display; _structural_text(e) -> the structural text.
PyObject* display_hook(PyObject*, PyObject* object) {
    return guarded([&]() -> PyObject* {
        std::optional<Expression> e = expression_argument(object, "e");
        if (!e) return nullptr;
        // The plain display as a Python string.
        return new_str(fmt_display(*e));
    });
}

PyObject* structural_text_hook(PyObject*, PyObject* object) {
    return guarded([&]() -> PyObject* {
        std::optional<Expression> e = expression_argument(object, "e");
        if (!e) return nullptr;
        // The structural text as a Python string.
        return new_str(structural_text(*e));
    });
}

// Each of these hooks takes one positional argument (METH_O).
PyMethodDef text_hooks[] = {
    {"_every_kind", every_kind_hook, METH_O,
     "Test only: a node of every kind, calculus form, matrix kind and LaTeX call form, around one child."},
    {"_text_sizes", text_sizes_hook, METH_O, "Test only: the least sizes the text measures give."},
    {"_display", display_hook, METH_O, "Test only: the plain display."},
    {"_structural_text", structural_text_hook, METH_O, "Test only: the structural text."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// PyModule_AddFunctions returns 0 on success, so any other result becomes false.
bool add_text_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, text_hooks) == 0; }

}  // namespace zentrope::py

#endif
