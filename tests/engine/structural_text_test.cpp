/*
 * Checks structural_text, the exact text each expression kind renders to, and the helpers for its
 * floats and quoted names. Fixed cases pin the text of every variant byte for byte. The other
 * tests hold the rest of the API to that text: same_structural_text and structure_hash,
 * compare_structural_texts, and stream_structural_text. They use seeded random trees, shared
 * nodes, long argument lists and chains 200000 levels deep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/expression/structural_text.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// X is how a scalar symbol x reads as an operand. XREC is the bare record, which appears where a
// field holds a Symbol rather than an Expression, such as a calculus variable.
const std::string X = "Symbol(Symbol { name: \"x\", symbol_type: Scalar })";
const std::string XREC = "Symbol { name: \"x\", symbol_type: Scalar }";

// label becomes the name of the instantiated test, e is the expression, and text is the exact
// string it must render to.
struct TextCase {
    const char* label;
    Expression e;
    std::string text;
};

class StructuralText : public ::testing::TestWithParam<TextCase> {};

// Compares the whole string, so one stray space or a missing ".0" fails the case.
TEST_P(StructuralText, IsExactToTheByte) { EXPECT_EQ(structural_text(GetParam().e), GetParam().text); }

// A second-order derivative of x in x. Its body renders wrapped as Symbol(...), while its variable
// renders as the bare XREC record.
CalculusData derivative() { return CalculusData{CalculusData::Derivative{sym("x"), Symbol::new_("x"), 2}}; }

// One case per variant, named by its label through the lambda below. The raw_ cases render their
// operands in the order given, and an empty sum still renders as Add([]). Undefined renders as a
// function named "undefined" with no arguments, and a float whose value is whole keeps its ".0".
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, StructuralText,
    ::testing::Values(
        TextCase{"integer", num(5), "Number(Integer(5))"},
        TextCase{"negative_integer", num(-42), "Number(Integer(-42))"},
        TextCase{"float", flt(5.0), "Number(Float(5.0))"},
        TextCase{"big", big("-12345678901234567890"), "Number(BigInteger(-12345678901234567890))"},
        TextCase{"rational", ratio(-3, 4), "Number(Rational(Ratio { numer: -3, denom: 4 }))"},
        TextCase{"symbol", sym("x"), X},
        TextCase{"typed_symbol", matrix_symbol("A"), "Symbol(Symbol { name: \"A\", symbol_type: Matrix })"},
        TextCase{"add", raw_add({num(1), sym("x")}), "Add([Number(Integer(1)), " + X + "])"},
        TextCase{"empty_add", raw_add({}), "Add([])"},
        TextCase{"mul", raw_mul({num(2), sym("x")}), "Mul([Number(Integer(2)), " + X + "])"},
        TextCase{"pow", raw_pow(sym("x"), num(2)), "Pow(" + X + ", Number(Integer(2)))"},
        TextCase{"function", fn("sin", {Expression::constant(MathConstant::Pi)}),
                 "Function { name: \"sin\", args: [Constant(Pi)] }"},
        TextCase{"undefined", Expression::undefined(), "Function { name: \"undefined\", args: [] }"},
        TextCase{"constant", Expression::constant(MathConstant::TribonacciConstant), "Constant(TribonacciConstant)"},
        TextCase{"set", Expression::make_set({num(1)}), "Set([Number(Integer(1))])"},
        TextCase{"complex", Expression::complex(num(1), num(2)),
                 "Complex(ComplexData { real: Number(Integer(1)), imag: Number(Integer(2)) })"},
        TextCase{"relation", Expression::relation(sym("x"), num(3), RelationType::LessEqual),
                 "Relation(RelationData { left: " + X + ", right: Number(Integer(3)), relation_type: LessEqual })"},
        TextCase{"piecewise",
                 Expression::piecewise(PiecewiseData{{{sym("x"), num(1)}}, std::nullopt}),
                 "Piecewise(PiecewiseData { pieces: [(" + X + ", Number(Integer(1)))], default: None })"},
        TextCase{"piecewise_default", Expression::piecewise(PiecewiseData{{}, num(0)}),
                 "Piecewise(PiecewiseData { pieces: [], default: Some(Number(Integer(0))) })"},
        TextCase{"interval", Expression::interval(num(0), num(1), true, false),
                 "Interval(IntervalData { start: Number(Integer(0)), end: Number(Integer(1)), "
                 "start_inclusive: true, end_inclusive: false })"},
        TextCase{"derivative", Expression::calculus(derivative()),
                 "Calculus(Derivative { expression: " + X + ", variable: " + XREC + ", order: 2 })"},
        TextCase{"integral",
                 Expression::calculus(CalculusData{CalculusData::Integral{sym("x"), Symbol::new_("x"), std::nullopt}}),
                 "Calculus(Integral { integrand: " + X + ", variable: " + XREC + ", bounds: None })"},
        TextCase{"definite_integral",
                 Expression::calculus(
                     CalculusData{CalculusData::Integral{sym("x"), Symbol::new_("x"), std::pair{num(0), num(1)}}}),
                 "Calculus(Integral { integrand: " + X + ", variable: " + XREC +
                     ", bounds: Some((Number(Integer(0)), Number(Integer(1)))) })"},
        TextCase{"limit",
                 Expression::calculus(
                     CalculusData{CalculusData::Limit{sym("x"), Symbol::new_("x"), num(0), LimitDirection::Right}}),
                 "Calculus(Limit { expression: " + X + ", variable: " + XREC +
                     ", point: Number(Integer(0)), direction: Right })"},
        TextCase{"sum",
                 Expression::calculus(CalculusData{CalculusData::Sum{sym("x"), Symbol::new_("x"), num(1), num(9)}}),
                 "Calculus(Sum { expression: " + X + ", variable: " + XREC +
                     ", start: Number(Integer(1)), end: Number(Integer(9)) })"},
        TextCase{"product",
                 Expression::calculus(CalculusData{CalculusData::Product{sym("x"), Symbol::new_("x"), num(1), num(9)}}),
                 "Calculus(Product { expression: " + X + ", variable: " + XREC +
                     ", start: Number(Integer(1)), end: Number(Integer(9)) })"},
        TextCase{"method_call", Expression::method_call(sym("A"), "det", {}),
                 "MethodCall(MethodCallData { object: Symbol(Symbol { name: \"A\", symbol_type: Scalar }), "
                 "method_name: \"det\", args: [] })"},
        TextCase{"dense", Expression::matrix(MatrixData{{{num(1), num(2)}, {num(3), num(4)}}}),
                 "Matrix(Dense(MatrixData { rows: [[Number(Integer(1)), Number(Integer(2))], "
                 "[Number(Integer(3)), Number(Integer(4))]] }))"},
        TextCase{"identity", Expression::matrix(IdentityMatrixData{2}), "Matrix(Identity(IdentityMatrixData { size: 2 }))"},
        TextCase{"zero", Expression::matrix(ZeroMatrixData{2, 3}), "Matrix(Zero(ZeroMatrixData { rows: 2, cols: 3 }))"},
        TextCase{"diagonal", Expression::matrix(DiagonalMatrixData{{num(1)}}),
                 "Matrix(Diagonal(DiagonalMatrixData { diagonal_elements: [Number(Integer(1))] }))"},
        TextCase{"scalar", Expression::matrix(ScalarMatrixData{2, sym("x")}),
                 "Matrix(Scalar(ScalarMatrixData { size: 2, scalar_value: " + X + " }))"},
        TextCase{"upper", Expression::matrix(UpperTriangularMatrixData{1, {num(7)}}),
                 "Matrix(UpperTriangular(UpperTriangularMatrixData { size: 1, elements: [Number(Integer(7))] }))"},
        TextCase{"lower", Expression::matrix(LowerTriangularMatrixData{1, {}}),
                 "Matrix(LowerTriangular(LowerTriangularMatrixData { size: 1, elements: [] }))"},
        TextCase{"symmetric", Expression::matrix(SymmetricMatrixData{0, {}}),
                 "Matrix(Symmetric(SymmetricMatrixData { size: 0, elements: [] }))"},
        TextCase{"permutation", Expression::matrix(PermutationMatrixData{{1, 0}}),
                 "Matrix(Permutation(PermutationMatrixData { permutation: [1, 0] }))"}),
    [](const auto& info) { return std::string(info.param.label); });

// Floats whose magnitude is below 1e16 are written plainly, so 1e15 becomes "1000000000000000.0"
// but 1e16 becomes "1e16". Small values switch at the same kind of edge: 0.0001 stays plain while
// 0.00009 becomes "9e-5". Digits are the fewest that give the value back, so 0.1 + 0.2 needs 17 of
// them. The sign of zero is kept, every NaN prints as "NaN", and an exponent has no plus sign or
// leading zeros.
TEST(StructuralTextFloats, ShortestDigitsInTheTwoForms) {
    struct Case {
        double value;
        const char* text;
    };
    for (auto [value, text] :
         {Case{1.0, "1.0"}, Case{1e16, "1e16"}, Case{9999999999999998.0, "9999999999999998.0"},
          Case{0.0001, "0.0001"}, Case{0.00009, "9e-5"}, Case{-0.0, "-0.0"}, Case{0.0, "0.0"}, Case{0.5, "0.5"},
          Case{100.0, "100.0"}, Case{1e15, "1000000000000000.0"}, Case{0.1 + 0.2, "0.30000000000000004"},
          Case{1.5e-7, "1.5e-7"}, Case{-2.5e20, "-2.5e20"}, Case{0.00001, "1e-5"}, Case{123.456, "123.456"},
          Case{5e-324, "5e-324"}, Case{1.7976931348623157e308, "1.7976931348623157e308"},
          Case{std::numeric_limits<double>::infinity(), "inf"}, Case{-std::numeric_limits<double>::infinity(), "-inf"},
          Case{std::numeric_limits<double>::quiet_NaN(), "NaN"}, Case{-std::numeric_limits<double>::quiet_NaN(), "NaN"}}) {
        // append_float_text appends to the string it is given, so starting from an empty string
        // leaves exactly the float's text. The value is streamed on failure so the case can be
        // told apart.
        std::string out;
        append_float_text(out, value);
        EXPECT_EQ(out, text) << value;
    }
}

TEST(StructuralTextNames, EscapesExactlyTheListedCharacters) {
    struct Case {
        const char* name;
        const char* quoted;
    };
    for (auto [name, quoted] : {Case{"a\"b", "\"a\\\"b\""}, Case{"a\\b", "\"a\\\\b\""}, Case{"it's", "\"it's\""},
                                Case{"\t\r\n", "\"\\t\\r\\n\""}, Case{"α", "\"α\""},
                                Case{"e\xCC\x81", "\"e\\u{301}\""},          // combining acute accent
                                Case{"\x7F", "\"\\u{7f}\""},                 // DEL (Cc)
                                Case{"\x01", "\"\\u{1}\""},                  // C0 control
                                Case{"a\xC2\xA0" "b", "\"a\\u{a0}b\""},       // no-break space (Zs)
                                Case{"\xE2\x80\x8B", "\"\\u{200b}\""},        // zero-width space (Cf)
                                Case{"\xE2\x80\xA8", "\"\\u{2028}\""},        // line separator
                                Case{"∑√", "\"∑√\""}}) {
        std::string out;
        append_quoted_text(out, name);
        EXPECT_EQ(out, quoted);
    }
    // The NUL name needs a string_view with an explicit length of 1. The literal on its own, read
    // as a C string, would end at the NUL and give an empty name.
    std::string nul;
    append_quoted_text(nul, std::string_view("\0", 1));
    EXPECT_EQ(nul, "\"\\0\"");
}

// The two zeros compare equal as values, yet "-0.0" and "0.0" are different keys.
TEST(StructuralTextKeys, SignedZeroAndNaNKeys) {
    // -0.0 equals 0.0 structurally but is a different key; every NaN shares one key.
    EXPECT_NE(structural_text(flt(-0.0)), structural_text(flt(0.0)));
    // nan("1") and -nan("2") differ in payload and sign, and both render as "NaN", so they share
    // one key.
    EXPECT_EQ(structural_text(flt(std::nan("1"))), structural_text(flt(-std::nan("2"))));
}

}  // namespace
}  // namespace zentrope

namespace zentrope {
namespace {
using namespace zentrope::testing;

// same_structural_text and structure_hash must agree with the rendered text,
// which is what like terms are grouped by.
TEST(StructuralTextKeys, HashAndTextEqualityFollowTheRenderedText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Samples come in near pairs that differ in a single detail. Integer 2 is set against float
    // 2.0 and big 2, the two zeros and the two NaN signs against each other, ratio(1, 2) against
    // ratio(2, 4), a scalar x against a matrix x, and a closed interval start against an open one.
    std::vector<Expression> samples{
        num(2), flt(2.0), flt(0.0), flt(-0.0), flt(nan), flt(-nan), ratio(1, 2), ratio(2, 4), big("2"),
        sym("x"), matrix_symbol("x"), raw_mul({num(2), sym("x")}), raw_mul({num(2), sym("y")}),
        raw_add({sym("x"), flt(nan)}), raw_add({sym("x"), flt(-nan)}), raw_pow(sym("x"), num(2)),
        raw_pow(num(2), sym("x")), fn("f", {sym("x")}), fn("g", {sym("x")}), fn("f", {}),
        Expression::matrix(IdentityMatrixData{2}), Expression::matrix(IdentityMatrixData{3}),
        Expression::interval(num(0), num(1), true, false), Expression::interval(num(0), num(1), false, false)};
    // Every ordered pair is checked, each sample against itself included. same_structural_text
    // must be true exactly when the texts are equal.
    for (const Expression& a : samples)
        for (const Expression& b : samples) {
            bool same_text = structural_text(a) == structural_text(b);
            EXPECT_EQ(same_structural_text(a, b), same_text) << structural_text(a) << " vs " << structural_text(b);
            if (same_text) {
                // Equal texts must give equal hashes. Unequal texts are allowed to collide, so
                // nothing is checked in that case.
                EXPECT_EQ(a.structure_hash(), b.structure_hash());
            }
        }
}

}  // namespace
}  // namespace zentrope

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Leaves whose texts differ late or around the bytes that close them:
// digits against ')', names against their closing quote ("x" against "x!",
// "x " and "x\"" sort around it), escaped and non-ASCII names, one kind
// word against another ("Constant" against "Complex", "Mul" against
// "MethodCall"), constant names that begin others ("E", "EulerGamma").
ExprList text_order_leaves() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // These 43 leaves are both the pool of the order test and the building blocks of the random
    // trees. The first three, num(2), num(10) and num(-1), are the ones children() reuses.
    return {num(2), num(10), num(-1), num(-12), num(0), flt(1.5), flt(1.55), flt(-0.0), flt(0.0), flt(nan),
            flt(1e20), big("123456789012345678901"), big("-123456789012345678901"), ratio(1, 2), ratio(-1, 12),
            ratio(10, 3), sym("x"), sym("x!"), sym("x "), sym("x\""), sym("xy"), sym("X"), sym("α"), sym("a\tb"),
            matrix_symbol("x"), typed("x", SymbolType::Operator), constant(MathConstant::E),
            constant(MathConstant::EulerGamma), constant(MathConstant::I), constant(MathConstant::Infinity),
            constant(MathConstant::Pi), Expression::undefined(), fn("f", {}), Expression::make_set({}), raw_add({}),
            raw_mul({}), Expression::matrix(IdentityMatrixData{2}), Expression::matrix(IdentityMatrixData{10}),
            relation(sym("x"), RelationType::Less, num(1)), relation(sym("x"), RelationType::LessEqual, num(1)),
            Expression::interval(num(0), num(1), true, false),
            Expression::method_call(sym("A"), "det", {}), Expression::complex(num(1), num(2))};
}

// Trees over those leaves in which lists of one kind often share a prefix,
// so that the order runs deep before it is decided.
class TextOrderTrees {
public:
    // The seed fixes the whole sequence of picks, so every run builds the same trees and a failure
    // repeats.
    explicit TextOrderTrees(unsigned seed) : rng_(seed), leaves_(text_order_leaves()) {}

    // At depth 0, or one time in three, the result is a leaf. Otherwise one of ten cases is
    // chosen, and picks 8 and 9 both fall to the default, so a call is twice as likely as each
    // other kind.
    Expression tree(int depth) {
        if (depth == 0 || pick(3) == 0) return leaves_[pick(static_cast<int>(leaves_.size()))];
        // The call names include pairs where one name begins another ("sin" and "sinh", "f" and
        // "f!"), plus a non-ASCII name and one that needs an escape.
        static const char* const names[] = {"f", "sin", "sinh", "f!", "α", "a\"b"};
        switch (pick(10)) {
            case 0: return Expression::make_add(children(depth));
            case 1: return Expression::make_mul(children(depth));
            case 2: return Expression::make_set(children(depth));
            case 3: return raw_pow(tree(depth - 1), tree(depth - 1));
            case 4: return Expression::complex(tree(depth - 1), tree(depth - 1));
            // Rarer kinds whose children are trees too, their texts between them.
            case 5:
                return relation(tree(depth - 1), pick(2) ? RelationType::Less : RelationType::LessEqual, tree(depth - 1));
            // The matrix has 1 or 2 rows, each with the same 1 or 2 columns, so its shape is
            // always rectangular.
            case 6: {
                const int columns = 1 + pick(2);
                std::vector<ExprList> rows(1 + pick(2));
                for (ExprList& row : rows)
                    for (int j = 0; j < columns; ++j) row.push_back(tree(depth - 1));
                return Expression::matrix(MatrixData{std::move(rows)});
            }
            case 7: return Expression::interval(tree(depth - 1), tree(depth - 1), pick(2) == 0, pick(2) == 0);
            default: return Expression::function(names[pick(6)], children(depth));
        }
    }

private:
    // Returns a uniform value in [0, n-1], so n must be at least 1. A fresh distribution is made
    // on each call; the only state kept is in rng_.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Makes 0 to 3 operands. Each one has an even chance of being among the first three leaves, so
    // sibling lists often begin alike and the comparison has to run past their shared prefix.
    ExprList children(int depth) {
        ExprList out;
        for (int i = pick(4); i > 0; --i) out.push_back(pick(2) ? leaves_[pick(3)] : tree(depth - 1));
        return out;
    }

    std::mt19937 rng_;
    ExprList leaves_;
};

// Turns the ordering into -1, 0 or 1, so it can be set against the sign of a plain string
// comparison.
int sign(std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

// The pool holds 43 leaves, 400 random trees and 160 near twins, so 603 squared ordered pairs are
// compared.
TEST(StructuralTextOrder, FollowsTheBytesOfTheRenderedTexts) {
    ExprList pool = text_order_leaves();
    TextOrderTrees trees(41);
    for (int i = 0; i < 400; ++i) pool.push_back(trees.tree(3));
    // Near twins: a tree beside itself with one operand list longer.
    for (int i = 0; i < 40; ++i) {
        const Expression t = trees.tree(2);
        pool.push_back(raw_pow(t, num(2)));
        pool.push_back(raw_pow(t, num(10)));
        pool.push_back(fn("f", {t}));
        pool.push_back(fn("f", {t, sym("x")}));
    }
    for (const Expression& a : pool) {
        const std::string a_text = structural_text(a);
        for (const Expression& b : pool) {
            const std::string b_text = structural_text(b);
            // std::string compares its chars as unsigned bytes, so the UTF-8 bytes of "α" sort
            // after every ASCII character.
            const int bytes = a_text < b_text ? -1 : a_text > b_text ? 1 : 0;
            // ASSERT stops at the first mismatch, so one fault does not print hundreds of
            // thousands of failures.
            ASSERT_EQ(sign(compare_structural_texts(a, b)), bytes) << a_text << "\n  against " << b_text;
        }
    }
}

// Written straight, handed over in pieces, or written inside a rarer kind
// (whose writer renders the whole subtree its own way), the text is one.
TEST(StructuralTextStream, PiecesJoinToTheText) {
    TextOrderTrees trees(43);
    ExprList samples = text_order_leaves();
    for (int i = 0; i < 300; ++i) samples.push_back(trees.tree(4));
    // With 400 arguments of depth 3, the call's text is long enough that streaming has to hand it
    // over in many pieces.
    ExprList wide;  // long enough for many pieces
    for (int i = 0; i < 400; ++i) wide.push_back(trees.tree(3));
    samples.push_back(Expression::function("f", wide));
    // Wrapping the wide call in a relation sends it through the relation's own writer. That writer
    // must produce the same bytes as the call written at the top level.
    samples.push_back(Expression::relation(Expression::function("f", wide), num(0), RelationType::Equal));
    for (const Expression& e : samples) {
        const std::string text = structural_text(e);
        std::string joined;
        std::size_t pieces = 0;
        stream_structural_text(e, [&](std::string_view piece) {
            joined += piece;
            ++pieces;
        });
        ASSERT_EQ(joined, text);
        // A text over 100000 bytes must arrive in more than 10 pieces, so the callback is not
        // handed one whole buffer.
        if (text.size() > 100000) {
            EXPECT_GT(pieces, 10u);
        }
        // Each sample, placed as the left side of a relation, must appear inside it unchanged.
        ASSERT_EQ(structural_text(Expression::relation(e, num(0), RelationType::Equal)),
                  "Relation(RelationData { left: " + text + ", right: Number(Integer(0)), relation_type: Equal })");
    }
}

// A node met again is written as its text the first time: whether it comes
// again at once, inside another shared node, across the pieces handed on or
// after the kept texts were dropped, the text is that of separate copies.
TEST(StructuralTextStream, SharedNodesWriteAsSeparateCopies) {
    // The 40 pool trees have their texts computed once, alone, so they are the text each shared
    // node must repeat wherever it appears again.
    TextOrderTrees trees(44);
    ExprList pool;
    std::vector<std::string> pool_texts;
    for (int i = 0; i < 40; ++i) {
        pool.push_back(trees.tree(4));
        pool_texts.push_back(structural_text(pool.back()));
    }
    ExprList wide;
    std::string expected = "Function { name: \"f\", args: [";
    // The index j = (i * 7 + i / 13) % 40 revisits pool trees in an irregular order; for example,
    // i = 13 gives (91 + 1) % 40 = 12. Every fifth argument is a new g node holding the same tree
    // twice, so a node comes back right next to itself.
    for (std::size_t i = 0; i < 6000; ++i) {
        const std::size_t j = (i * 7 + i / 13) % pool.size();
        if (i) expected += ", ";
        if (i % 5 == 0) {  // a new node holding the shared one twice
            wide.push_back(Expression::function("g", {pool[j], pool[j]}));
            expected += "Function { name: \"g\", args: [" + pool_texts[j] + ", " + pool_texts[j] + "] }";
        } else {
            wide.push_back(pool[j]);
            expected += pool_texts[j];
        }
    }
    expected += "] }";
    const Expression e = Expression::function("f", wide);
    // The size check ensures the expected text is large enough that streaming splits it, so
    // repeats fall across piece boundaries.
    ASSERT_GT(expected.size(), 100000u);
    EXPECT_EQ(structural_text(e), expected);
    std::string joined;
    stream_structural_text(e, [&](std::string_view piece) { joined += piece; });
    EXPECT_EQ(joined, expected);
}

// Symbols that come back in turn, more of them than are kept written, a
// name of two types and a name that needs escapes among them: each writes
// its own text.
TEST(StructuralTextStream, SymbolsInTurnWriteTheirOwnTexts) {
    // The list holds 15 symbols: a scalar A and a matrix A, which share a name but not a text, a
    // name with accents and a quote that must be escaped, and s0 to s11.
    ExprList symbols = {sym("A"), matrix_symbol("A"), sym("\u00e9t\u00e9\"q")};
    for (int i = 0; i < 12; ++i) symbols.push_back(sym("s" + std::to_string(i)));
    ExprList args;
    std::string expected = "Function { name: \"f\", args: [";
    for (std::size_t i = 0; i < 600; ++i) {
        // The order (i * 5 + i / 7) % 15 cycles through the symbols unevenly; for example, i = 7
        // gives (35 + 1) % 15 = 6. So each one returns after varying gaps.
        const Expression& s = symbols[(i * 5 + i / 7) % symbols.size()];
        args.push_back(s);
        if (i) expected += ", ";
        expected += "Symbol(" + structural_text(s.as_symbol()) + ")";
    }
    expected += "] }";
    EXPECT_EQ(structural_text(Expression::function("f", args)), expected);
}

// Each chain is 200000 powers deep. a and b first differ at their innermost names, "a" against
// "b", so the comparison has to descend through every level. The chain named twin is built
// separately and is equal all the way down.
TEST(StructuralTextOrder, DeepTreesCompareWithoutRecursion) {
    Expression a = sym("a"), twin = sym("a"), b = sym("b");
    for (int i = 0; i < 200000; ++i) {
        a = raw_pow(a, num(2));
        twin = raw_pow(twin, num(2));
        b = raw_pow(b, num(2));
    }
    EXPECT_TRUE(compare_structural_texts(a, b) < 0);
    EXPECT_TRUE(compare_structural_texts(a, twin) == 0);
}

}  // namespace
}  // namespace zentrope
