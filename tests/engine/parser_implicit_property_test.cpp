// The implicit-multiplication pass never breaks the grammar: texts generated
// from the whole grammar, with an explicit operator wherever two operands
// meet, parse to the same expression with the pass as without it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parser_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Writes random texts of the grammar.  Operands never stand side by side,
// and no name is a short run of lower-case letters, which the pass splits
// by design; everything else of the notation may occur.
class GrammarTexts {
public:
    // Seeded mt19937, so a seed always yields the same sequence of texts; the test's fixed seed
    // makes a failure reproducible.
    explicit GrammarTexts(unsigned seed) : rng_(seed) {}

    // The top of the grammar: one text in four gets a relation and a second side. There is never a
    // second relation, which matches the rejection of "a = b = c".
    std::string relation(int depth) {
        std::string text = arrow(depth);
        if (pick(4) == 0) text += any_of({" = ", " \\leq ", " ≤ ", " \\neq ", " \\approx ", " \\sim ", " \\propto ",
                                          " \\equiv ", "<", " >= ", " ≈ "}) + arrow(depth);
        return text;
    }

private:
    std::mt19937 rng_;

    // Returns a value in [0, n); n must be at least 1.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    // Chooses an option by its index, and copies it into a string for concatenation.
    std::string any_of(std::initializer_list<const char*> options) {
        return *(options.begin() + pick(static_cast<int>(options.size())));
    }
    // Spacing is optional around some operators, so both the spaced and the packed forms are
    // produced.
    std::string space() { return pick(2) ? " " : ""; }

    // One text in six gets an arrow; arrows are never chained here.
    std::string arrow(int depth) {
        std::string text = additive(depth);
        if (pick(6) == 0)
            text += any_of({" \\to ", "->", " \\rightarrow ", " ↦ ", " \\leftarrow ", " → ", " \\leftrightarrow "}) +
                    additive(depth);
        return text;
    }

    // pick(3) / 2 is 1 only when pick returns 2, so the loop runs zero times or once: one sum in
    // three has a second term, and never a third.
    std::string additive(int depth) {
        std::string text = multiplicative(depth);
        for (int n = pick(3) / 2; n > 0; --n)
            text += any_of({"+", " - ", " \\pm ", "±", " \\mp "}) + multiplicative(depth);
        return text;
    }

    // Same one-in-three rule as the sums. The command spellings carry their own trailing space, so
    // an empty space() after them never joins the next letter onto the command name.
    std::string multiplicative(int depth) {
        std::string text = unary(depth);
        for (int n = pick(3) / 2; n > 0; --n)
            text += space() +
                    any_of({"*", "/", "\\cdot ", "\\times ", "×", "÷", "·", "⊗", "\\circ ", "∪", "\\bmod ", "\\div ",
                            "\\ast ", "∘", "\\otimes "}) +
                    space() + unary(depth);
        return text;
    }

    // Chooses minus with 1/8, negation with 1/8, and otherwise a power. Prefixes recurse at the
    // same depth, and each level adds another prefix only one time in four, so the chain ends.
    std::string unary(int depth) {
        switch (pick(8)) {
            case 0: return "-" + unary(depth);
            case 1: return any_of({"¬", "\\lnot "}) + unary(depth);
            default: return power(depth);
        }
    }

    // A caret exponent uses depth - 1, either as a unary or as a braced relation. A superscript is
    // added to the base one time in six, and is never followed by another superscript or a caret,
    // which the grammar rejects.
    std::string power(int depth) {
        std::string text = postfix(depth);
        switch (pick(6)) {
            case 0: return text + "^" + (pick(2) ? unary(depth - 1) : "{" + relation(depth - 1) + "}");
            case 1: return text + any_of({"²", "³", "ⁿ"});
            default: return text;
        }
    }

    // One atom in eight gets ! or !!.
    std::string postfix(int depth) { return atom(depth) + (pick(8) == 0 ? any_of({"!", "!!"}) : ""); }

    // Multi-letter lower-case names appear only where the pass keeps them whole, such as the
    // subscript in x_ab and the contents of \text and \mathbb; velocity, theta and the other
    // spelled names are kept in the generator as well.
    std::string leaf() {
        return any_of({"2",     "15",     "0.5",   "1e3",     "2.5E-2",  "x",      "y",       "z",        "t",
                       "A",     "AB",     "x_1",   "x_ab",    "alpha2",  "velocity", "theta", "omega",    "pi",
                       "\\pi",  "π",      "e",     "E",       "i",       "\\infty", "∞",       "Pi",       "ℝ",
                       "\\gamma", "\\alpha", "α",  "\\[Beta]", "\\varphi", "\\emptyset", "\\mathbf{v}", "\\hat{p}",
                       "\\text{ab}", "\\mathcal{L}", "\\mathbb{R}", "\\mathbb{R}{xy}", "A.det()", "undefined"});
    }

    // At depth 0, or one time in three, the atom is a leaf. Otherwise each construct recurses at
    // depth - 1: relation(2) reaches atom(2), then relation(1), then relation(0), whose atoms are
    // always leaves. Cases 9 to 11 all go to named_call, so a quarter of compound atoms come from
    // it.
    std::string atom(int depth) {
        if (depth <= 0 || pick(3) == 0) return leaf();
        const int d = depth - 1;
        switch (pick(12)) {
            case 0: return pick(2) ? "\\left(" + relation(d) + "\\right)" : "(" + relation(d) + ")";
            case 1: return bars(d);
            case 2: return fraction_or_root(d);
            case 3: return latex_call(d);
            case 4: return wolfram_call(d);
            case 5: return indexed_call(d);
            case 6: return big_operator(d);
            case 7: return nabla(d);
            case 8: return collection(d);
            default: return named_call(d);
        }
    }

    // Four pairs of delimiters, each around a whole relation.
    std::string bars(int d) {
        switch (pick(4)) {
            case 0: return "|" + relation(d) + "|";
            case 1: return "\\left|" + relation(d) + "\\right|";
            case 2: return "⟨" + relation(d) + "⟩";
            default: return "\\left[" + relation(d) + "\\right]";
        }
    }

    // Two-argument forms (\frac, \binom, \choose), the root forms and the accents each enclose
    // relations.
    std::string fraction_or_root(int d) {
        switch (pick(5)) {
            case 0: return "\\frac{" + relation(d) + "}{" + relation(d) + "}";
            case 1: return "\\sqrt{" + relation(d) + "}";
            case 2: return any_of({"√(", "∛(", "∜("}) + relation(d) + ")";
            case 3: return any_of({"\\binom{", "\\choose{"}) + relation(d) + "}{" + relation(d) + "}";
            default: return any_of({"\\vec{", "\\overline{", "\\bar{", "\\tilde{"}) + relation(d) + "}";
        }
    }

    // LaTeX calls with parentheses or braces, including powered names like \sin^{-1}( and names
    // spaced from their parenthesis like "δ (".
    std::string latex_call(int d) {
        switch (pick(5)) {
            case 0: return any_of({"\\sin(", "\\ln(", "\\max(", "\\arctan(", "\\cosh("}) + relation(d) + ")";
            case 1: return any_of({"\\sin{", "\\log{", "\\tan{"}) + relation(d) + "}";
            case 2: return any_of({"\\pi(", "π(", "\\zeta(", "μ(", "\\Gamma(", "δ (", "\\mu ("}) + relation(d) + ")";
            case 3: return any_of({"\\sin^{-1}(", "\\cosh^{-2}("}) + relation(d) + ")";
            default: return "\\text{f}(" + relation(d) + ")";
        }
    }

    // Bracketed calls with one argument or, half the time, two.
    std::string wolfram_call(int d) {
        return any_of({"Sin[", "Log[", "Plus[", "BesselJ[", "Abs[", "MyFunc[", "Cos["}) + relation(d) +
               (pick(2) ? ", " + relation(d) : "") + "]";
    }

    // Subscripted, super-and-subscripted and dotted calls, with the spacing around the underscore
    // varied.
    std::string indexed_call(int d) {
        switch (pick(6)) {
            case 0: return any_of({"J_n(", "J_0(", "P_k(", "J_ n(", "J _ n(", "Y_ m("}) + relation(d) + ")";
            case 1: return "P _{" + relation(d) + "}(" + relation(d) + ")";
            case 2: return "P _{" + relation(d) + "}^{" + relation(d) + "}(" + relation(d) + ")";
            case 3: return "f _{" + relation(d) + "}(" + relation(d) + ")";
            case 4: return "A.solve(" + relation(d) + ")";
            default: return "\\mathbb{R}(" + relation(d) + ")";
        }
    }

    // Integrals, sums, products and limits take an atom rather than a relation as their operand;
    // the integrals end with a differential written with a space, as in " d x".
    std::string big_operator(int d) {
        switch (pick(7)) {
            case 0: return "\\int " + atom(d) + " d x";
            case 1: return "∫" + space() + atom(d) + " d t";
            case 2: return "\\int_{" + relation(d) + "}^{" + relation(d) + "}" + space() + atom(d) + " d x";
            case 3: return any_of({"\\oint ", "∮ "}) + atom(d) + " d x";
            case 4: return any_of({"\\sum_{k=1}^{", "∑_{k=1}^{", "\\prod_{k=1}^{"}) + relation(d) + "}" + space() + atom(d);
            case 5: return "\\lim_{x}" + space() + atom(d);
            default: return "\\lim_{(x \\to 0)} " + atom(d);
        }
    }

    // The operand is either a leaf or a construct that is delimited by its own braces or
    // parentheses.
    std::string nabla(int d) {
        std::string operand = pick(2) ? leaf() : fraction_or_root(d);
        return any_of({"\\nabla ", "∇ ", "\\nabla^2 ", "∇^{3} ", "\\nabla \\times ", "∇ · ", "\\nabla \\cdot ",
                       "∇^2"}) + operand;
    }

    // Two-element collections; case 2 picks its opening and closing brackets independently, so
    // "[a, b)" can occur.
    std::string collection(int d) {
        switch (pick(4)) {
            case 0: return "\\{" + relation(d) + ", " + relation(d) + "\\}";
            case 1: return "{" + relation(d) + ", " + relation(d) + "}";
            case 2: return any_of({"[", "("}) + relation(d) + ", " + relation(d) + any_of({"]", ")"});
            default: return "\\left{" + relation(d) + "\\right}";
        }
    }

    // Calls by plain function name, or a bare parenthesised or braced group.
    std::string named_call(int d) {
        switch (pick(3)) {
            case 0: return any_of({"sin(", "cos(", "sqrt(", "exp(", "arctan(", "log(", "factorial("}) + relation(d) + ")";
            case 1: return "(" + relation(d) + ")";
            default: return "{" + relation(d) + "}";
        }
    }
};

// Each of 4000 texts at depth 2 is parsed twice. A text that fails without the pass is skipped,
// since the property concerns only texts of the grammar.
TEST(ImplicitMultiplicationProperty, LeavesEveryTextOfTheGrammarAsItParses) {
    GrammarTexts texts(2024);
    int parsed = 0;
    for (int k = 0; k < 4000; ++k) {
        const std::string text = texts.relation(2);
        const ParseResult explicit_only = Parser::parse(text, ParserConfig{false});
        if (!std::holds_alternative<Expression>(explicit_only)) continue;
        ++parsed;
        // With the pass on, the text must give the same printed form as the parse without it.
        EXPECT_TRUE(parse_text(text, true) == describe(explicit_only)) << text;
    }
    // The generator must mostly write texts of the grammar.
    EXPECT_GT(parsed, 3000);
}

}  // namespace
}  // namespace zentrope
