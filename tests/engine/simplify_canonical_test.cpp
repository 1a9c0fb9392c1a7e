// The Canonical mark: it saves the repeated work and never changes a result.
// Also: deep trees stop cleanly at the depth guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "calculus/derivatives/derivative.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/canonical.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Random raw trees over the cases that stress the rules: mixed number
// kinds, tiny floats, floats and exact numbers near the edges of the double
// range, undefined values, values without bound, squares of
// sin and cos, noncommutative symbols, sums inside products inside sums.
class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : rng_(seed) {}

    Expression tree(int depth) {
        if (depth == 0 || pick(4) == 0) return leaf();
        switch (pick(7)) {
            case 0:
            case 1: return Expression::make_add(children(depth, 2 + pick(3)));
            case 2:
            case 3: return Expression::make_mul(children(depth, 2 + pick(2)));
            case 4: return raw_pow(tree(depth - 1), exponent());
            case 5: return fn(pick(2) ? "sin" : "cos", {tree(depth - 1)});
            default: return raw_pow(fn(pick(2) ? "sin" : "cos", {leaf()}), num(2));
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    ExprList children(int depth, int count) {
        ExprList out;
        for (int i = 0; i < count; ++i) out.push_back(tree(depth - 1));
        return out;
    }

    Expression exponent() {
        switch (pick(7)) {
            case 6: return ratio(4, 3);
            case 0: return num(-1);
            case 1: return ratio(1, 2);
            case 2: return sym("n");
            case 3: return num(3);
            default: return num(2);
        }
    }

    Expression leaf() {
        // Undefined values absorb whatever holds them: keep them rare.
        if (pick(12) == 0) {
            switch (pick(3)) {
                case 0: return nan_float();
                case 1: return undefined_call();
                default: return constant(MathConstant::Undefined);
            }
        }
        switch (pick(21)) {
            // Numbers whose sums and products leave the double range.
            case 18: return flt(1e300);
            case 19: return flt(-1e-300);
            case 20: return two_to(1100);
            case 0: return num(0);
            case 1: return num(1);
            case 2: return num(-1);
            case 3: return num(2);
            case 4: return ratio(1, 2);
            case 5: return ratio(4, 2);
            case 6: return flt(0.5);
            case 7: return flt(1.0);
            case 8: return flt(1e-11);
            case 9: return two_to(70);
            case 10: return constant(MathConstant::Infinity);
            case 11: return raw_pow(num(0), num(-2));
            case 12: return matrix_symbol("A");
            case 13: return pi();
            case 14: return sym("y");
            default: return sym("x");
        }
    }

    std::mt19937 rng_;
};

std::string text(const Expression& e) { return structural_text(e); }

Expression simplify_in_full(const Expression& e) {
    detail::FullSimplificationScope full;
    return e.simplify();
}

TEST(CanonicalMark, NeverChangesAResult) {
    RandomTrees trees(20240601);
    for (int i = 0; i < 3000; ++i) {
        Expression input = trees.tree(4);
        Expression fast = input.simplify();
        Expression full = simplify_in_full(input);
        ASSERT_TRUE(detail::identical(fast, full)) << text(input) << "\n fast: " << text(fast) << "\n full: " << text(full);
        // A marked result is one that simplifying again returns unchanged.
        if (fast.has_flag(Expression::Canonical)) {
            ASSERT_TRUE(detail::identical(simplify_in_full(fast), fast)) << text(fast);
        }
    }
}

// Every result is canonical: simplifying it again gives it back.
TEST(CanonicalForm, EveryResultIsAFixedPoint) {
    RandomTrees trees(99);
    for (int i = 0; i < 3000; ++i) {
        Expression input = trees.tree(4);
        Expression once = simplify_in_full(input);
        Expression twice = simplify_in_full(once);
        ASSERT_TRUE(detail::identical(once, twice)) << text(input) << "\n once: " << text(once) << "\n twice: " << text(twice);
    }
}

// The parser builds bottom-up through the constructors, which simplify
// their operands again at every level.
TEST(CanonicalMark, NeverChangesAResultBuiltThroughTheConstructors) {
    RandomTrees trees(7);
    auto build = [&](auto& self, const Expression& raw) -> Expression {
        auto operands = [&](const ExprList& list) {
            ExprList out;
            for (const Expression& e : list) out.push_back(self(self, e));
            return out;
        };
        switch (raw.kind()) {
            case ExprKind::Add: return Expression::add(operands(raw.operands()));
            case ExprKind::Mul: return Expression::mul(operands(raw.operands()));
            case ExprKind::Pow: return Expression::pow(self(self, raw.base()), self(self, raw.exponent()));
            default: return raw;
        }
    };
    for (int i = 0; i < 1000; ++i) {
        Expression raw = trees.tree(4);
        Expression fast = build(build, raw);
        Expression full = [&] {
            detail::FullSimplificationScope scope;
            return build(build, raw);
        }();
        ASSERT_TRUE(detail::identical(fast, full)) << text(raw) << "\n fast: " << text(fast) << "\n full: " << text(full);
    }
}

// Every part of `e` that carries a mark keeps its promise: a part marked
// canonical is what simplifying it in full gives back, and a nested product
// [c, [f1, f2, …]] marked as grouping as itself simplifies to c·f1·f2·….
void expect_marks_kept(const Expression& e) {
    std::vector<Expression> pending{e};
    while (!pending.empty()) {
        const Expression part = pending.back();
        pending.pop_back();
        if (part.has_flag(Expression::Canonical)) {
            ASSERT_TRUE(detail::identical(simplify_in_full(part), part)) << text(part) << "\n in " << text(e);
        }
        if (part.has_flag(Expression::GroupsAsItself)) {
            ExprList flat{part.operands()[0]};
            for (const Expression& f : part.operands()[1].operands()) flat.push_back(f);
            ASSERT_TRUE(detail::identical(simplify_in_full(part), Expression::make_mul(flat))) << text(part);
        }
        for_each_child(part, [&](const Expression& child) { pending.push_back(child); });
    }
}

// A lone operand comes back as it is, raw or not: marked only when it is
// what simplifying it gives.
TEST(CanonicalMark, ALoneRawOperandIsMarkedOnlyWhenCanonical) {
    const Expression x = sym("x"), y = sym("y");
    for (const Expression& raw : {raw_mul({y, x}), raw_mul({x, x}), raw_mul({x, raw_pow(x, num(2))}), raw_mul({num(2), num(3), x}),
                                  raw_mul({x, num(2)}), raw_mul({num(1), x}), raw_mul({x, raw_mul({y, num(2)})}),
                                  raw_mul({num(2), x}), raw_add({y, x}), raw_add({x, x}), raw_add({x, num(1)})}) {
        expect_marks_kept(simplify_multiplication({raw}));
        expect_marks_kept(simplify_addition({raw}));
    }
}

TEST(CanonicalMark, EveryMarkedPartKeepsItsPromise) {
    RandomTrees trees(424242);
    for (int i = 0; i < 2000; ++i) {
        Expression input = trees.tree(4);
        expect_marks_kept(input.simplify());
        expect_marks_kept(Expression::add({input, trees.tree(3)}));
        expect_marks_kept(Expression::mul({input, trees.tree(3)}));
        // A lone operand is returned as it is, raw or not.
        expect_marks_kept(simplify_multiplication({input}));
        expect_marks_kept(simplify_addition({input}));
    }
}

// Derivatives build products of factors that are canonical already and sums
// of such products: every one of them is what the full step makes.
TEST(CanonicalMark, DerivativesMatchTheFullStep) {
    const Symbol x = Symbol::new_("x");
    ExprList inputs;
    RandomTrees trees(1234);
    for (int i = 0; i < 1500; ++i) inputs.push_back(trees.tree(3));
    // Σ sin(k·x)·e^(x^k)·ln(1 + k·x): products of calls whose derivatives
    // carry coefficients, summed into one long sum.
    ExprList terms;
    for (int k = 1; k <= 24; ++k) {
        const Expression kx = raw_mul({num(k), sym("x")});
        terms.push_back(raw_mul({fn("sin", {kx}), fn("exp", {raw_pow(sym("x"), num(k))}), fn("ln", {raw_add({num(1), kx})})}));
    }
    inputs.push_back(Expression::make_add(terms));
    for (const Expression& input : inputs) {
        Expression fast = derivative(input.simplify(), x);
        Expression full = [&] {
            detail::FullSimplificationScope scope;
            return derivative(input.simplify(), x);
        }();
        ASSERT_TRUE(detail::identical(fast, full)) << text(input) << "\n fast: " << text(fast) << "\n full: " << text(full);
        expect_marks_kept(fast);
    }
}

// "t1 + t2 + …" as the parser and Python chains build it: one binary sum per
// term, which takes the shortcut for a new term with no like term.
TEST(CanonicalMark, SumsGrownOneTermAtATimeMatchTheFullStep) {
    RandomTrees trees(11);
    const Expression x = sym("x");
    ExprList pool{num(3), ratio(1, 2), flt(2.5), sym("a"), sym("b"), x, raw_mul({num(2), x}),
                  raw_mul({num(-1), sym("a")}), raw_pow(x, num(2)), raw_mul({num(5), raw_pow(x, num(3))}),
                  raw_mul({num(2), x, sym("y")}), raw_mul({num(3), x, raw_pow(sym("y"), num(2))}),
                  raw_mul({num(-2), sym("a"), sym("b"), x}), raw_mul({ratio(1, 2), x, sym("b")}), fn("sin", {x}), raw_pow(fn("sin", {x}), num(2)),
                  raw_pow(fn("cos", {x}), num(2)), raw_add({x, num(1)}), raw_mul({num(2), raw_add({x, sym("b")})}),
                  nan_float(), matrix_symbol("A"),
                  // Terms of numbers that a float part rounds in or keeps, merged as like terms.
                  flt(1.0), raw_pow(flt(0.5), num(60)), raw_mul({flt(0.1), raw_pow(flt(0.3), num(2))}),
                  raw_mul({num(3), raw_pow(flt(0.3), num(2))})};
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        ExprList terms;
        for (int k = 0; k < 12; ++k)
            terms.push_back(random() % 4 == 0 ? trees.tree(2) : pool[random() % pool.size()].simplify());
        auto grow = [&](bool new_term_first) {
            Expression sum = terms.front();
            for (std::size_t k = 1; k < terms.size(); ++k)
                sum = new_term_first ? Expression::add({terms[k], sum}) : Expression::add({sum, terms[k]});
            return sum;
        };
        for (bool new_term_first : {false, true}) {
            Expression fast = grow(new_term_first);
            Expression full = [&] {
                detail::FullSimplificationScope scope;
                return grow(new_term_first);
            }();
            ASSERT_TRUE(detail::identical(fast, full)) << "fast: " << text(fast) << "\n full: " << text(full);
        }
    }
}

// Long chains grow through a shared log whose operand lists are made on
// first use; a version that grows after a later one did starts its own log.
// Every version, read in any order, is what the full step makes.
class LongChains : public ::testing::Test {
protected:
    // Mostly new terms, some like terms, numbers and the odd special term.
    Expression term(std::mt19937& random) {
        const int k = static_cast<int>(random() % 60);
        const Expression x = sym("x");
        switch (random() % 10) {
            case 0: return num(k - 30);
            case 1: return raw_mul({num(k + 2), raw_pow(x, num(k % 7))}).simplify();
            case 2: return raw_mul({num(3), x, sym("v" + std::to_string(k))}).simplify();
            case 3: return raw_pow(fn(k % 2 ? "sin" : "cos", {x}), num(2));
            case 4: return trees_.tree(2).simplify();
            default: return raw_mul({num(k % 5 + 1), sym("v" + std::to_string(k))}).simplify();
        }
    }

    template <typename Combine>
    static void expect_same_as_full(const ExprList& terms, Combine combine, std::size_t branch_at) {
        auto grow = [&](std::size_t from, Expression sum, std::vector<Expression>& versions) {
            for (std::size_t k = from; k < terms.size(); ++k) {
                sum = combine(sum, terms[k]);
                versions.push_back(sum);
            }
        };
        std::vector<Expression> fast, full;
        grow(1, terms.front(), fast);
        // A second branch from an early version, grown after the first.
        std::vector<Expression> fast_branch;
        grow(branch_at, fast[branch_at - 2], fast_branch);
        {
            detail::FullSimplificationScope scope;
            grow(1, terms.front(), full);
        }
        // Read the versions newest first, so older ones are made later.
        for (std::size_t k = fast.size(); k-- > 0;) {
            ASSERT_TRUE(detail::identical(fast[k], full[k])) << k << "\n fast: " << text(fast[k]) << "\n full: " << text(full[k]);
            // A version marked canonical is one that simplifying again returns unchanged.
            if (fast[k].has_flag(Expression::Canonical)) {
                ASSERT_TRUE(detail::identical(simplify_in_full(fast[k]), fast[k])) << k << "\n " << text(fast[k]);
            }
        }
        for (std::size_t k = 0; k < fast_branch.size(); ++k)
            ASSERT_TRUE(detail::identical(fast_branch[k], full[branch_at - 1 + k])) << k;
    }

    static void expect_sums_same_as_full(const ExprList& terms, std::size_t branch_at) {
        expect_same_as_full(terms, [](const Expression& s, const Expression& t) { return Expression::add({s, t}); }, branch_at);
        expect_same_as_full(terms, [](const Expression& s, const Expression& t) { return Expression::add({t, s}); }, branch_at);
    }

    static void expect_products_same_as_full(const ExprList& factors, std::size_t branch_at) {
        expect_same_as_full(factors, [](const Expression& p, const Expression& f) { return Expression::mul({p, f}); }, branch_at);
        expect_same_as_full(factors, [](const Expression& p, const Expression& f) { return Expression::mul({f, p}); }, branch_at);
    }

    // v0, v1, …: distinct symbols that make a list long before the operands
    // that merge come.
    static ExprList distinct_symbols(int count) {
        ExprList out;
        for (int k = 0; k < count; ++k) out.push_back(sym("v" + std::to_string(k)));
        return out;
    }

    RandomTrees trees_{3};
};

TEST_F(LongChains, SumsMatchTheFullStep) {
    std::mt19937 random(17);
    for (int round = 0; round < 40; ++round) {
        ExprList terms;
        for (int k = 0; k < 80; ++k) terms.push_back(term(random));
        expect_sums_same_as_full(terms, 40);
    }
}

TEST_F(LongChains, ProductsMatchTheFullStep) {
    std::mt19937 random(23);
    auto factor = [&]() -> Expression {
        const int k = static_cast<int>(random() % 60);
        const Expression v = sym("v" + std::to_string(k));
        switch (random() % 12) {
            case 0: return k % 3 ? num(k % 7 - 3 + (k % 7 == 3 && k > 5 ? 5 : 0)) : ratio(k + 1, 3);
            case 1: return raw_pow(v, num(k % 5 - 2)).simplify();
            case 2: return raw_pow(num(2), ratio(1, 2)).simplify();
            case 3: return raw_pow(num(k % 3 + 2), num(-1)).simplify();
            case 4: return raw_add({v, num(1)}).simplify();
            case 5: return fn("f", {num(k % 4)});
            case 6: return trees_.tree(2).simplify();
            case 7: return flt(0.5 * (k % 4 + (k > 2 ? 1 : 0)));
            default: return v;
        }
    };
    for (int round = 0; round < 40; ++round) {
        ExprList factors;
        for (int k = 0; k < 80; ++k) factors.push_back(factor());
        expect_products_same_as_full(factors, 40);
    }
}

// New terms that meet like terms already in the sum: merged in place, the
// merged term moving where the full step's sort puts it; coefficients that
// add up to exactly zero (exact or float) drop the term, to exactly 1 leave
// the base alone (a product base unnested), to 1.0 keep a float coefficient;
// exact, big and float coefficients mixed; numbers fold into the sum's number.
TEST_F(LongChains, LikeTermsMergeAsTheFullStepMergesThem) {
    std::mt19937 random(29);
    const Expression x = sym("x");
    const Expression y = sym("y");
    const ExprList bases{x, y, raw_pow(x, num(2)), fn("sin", {x}), raw_mul({x, y}), raw_mul({x, raw_pow(y, num(2)), sym("z")}),
                         pi(), fn("f", {flt(2.0)}), fn("f", {num(2)}), raw_pow(flt(0.3), num(2)),
                         raw_mul({raw_pow(flt(0.3), num(2)), raw_pow(flt(0.7), num(3))})};
    const ExprList coefficients{num(1),      num(-1),     num(2),    num(-2),    num(3),    ratio(1, 2), ratio(-1, 2),
                                flt(0.5),    flt(-0.5),   flt(1.5),  flt(-1.0),  two_to(70), raw_mul({num(-1), two_to(70)}).simplify()};
    auto pick = [&](const ExprList& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 12; ++round) {
        ExprList terms = distinct_symbols(20);
        for (int k = 0; k < 150; ++k)
            terms.push_back(random() % 8 == 0 ? pick(coefficients) : raw_mul({pick(coefficients), pick(bases)}).simplify());
        std::shuffle(terms.begin() + 1, terms.begin() + 60, random);  // like terms also while the sum is short
        expect_sums_same_as_full(terms, 70);
    }
}

// Equal bases merged in place: exponents that add up to 1 leave the base,
// to 0 drop the factor, a power of a number that becomes a number folds into
// the coefficient.
TEST_F(LongChains, EqualBasesMergeAsTheFullStepMergesThem) {
    std::mt19937 random(31);
    const Expression x = sym("x");
    const ExprList bases{x, sym("y"), fn("sin", {x}), raw_add({x, num(1)}).simplify(), num(2), num(3), pi()};
    const ExprList exponents{num(1), num(-1), num(2), num(-2), ratio(1, 2), ratio(-1, 2), ratio(3, 2), sym("n"), flt(0.5)};
    const ExprList numbers{num(2), ratio(1, 2), flt(0.5), num(-1), num(3), flt(4.0)};
    auto pick = [&](const ExprList& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 12; ++round) {
        ExprList factors = distinct_symbols(20);
        for (int k = 0; k < 150; ++k)
            factors.push_back(random() % 8 == 0 ? pick(numbers) : raw_pow(pick(bases), pick(exponents)).simplify());
        std::shuffle(factors.begin() + 1, factors.begin() + 60, random);
        expect_products_same_as_full(factors, 70);
    }
}

// Every term of a long sum taken away again, every factor of a long product
// divided out: the list shrinks to one operand and then to 0 or 1.
TEST_F(LongChains, ListsCancelledOperandByOperandMatchTheFullStep) {
    ExprList terms = distinct_symbols(24);
    ExprList factors = distinct_symbols(24);
    for (int k = 0; k < 24; ++k) {
        terms.push_back(raw_mul({num(-1), sym("v" + std::to_string(k))}).simplify());
        factors.push_back(raw_pow(sym("v" + std::to_string(k)), num(-1)).simplify());
    }
    expect_sums_same_as_full(terms, 30);
    expect_products_same_as_full(factors, 30);
    EXPECT_SAME_TREE(Expression::add(ExprList(terms)), num(0));
}

// Terms merged over and over into the same few: the log starts anew now and
// then, so that it holds changes in proportion to the list, and every
// version stays the full step's.
TEST_F(LongChains, OperandsMergedOverAndOverMatchTheFullStep) {
    ExprList terms = distinct_symbols(20);
    ExprList factors = distinct_symbols(20);
    for (int k = 0; k < 400; ++k) {
        const Expression v = sym("v" + std::to_string(k % 4));
        terms.push_back(raw_mul({num(k % 3 + 1), v}).simplify());
        factors.push_back(raw_pow(v, num(k % 2 ? -1 : 2)).simplify());
    }
    expect_sums_same_as_full(terms, 150);
    expect_products_same_as_full(factors, 150);
    Expression sum = terms.front();
    for (std::size_t k = 1; k < terms.size(); ++k) sum = Expression::add({sum, terms[k]});
    ASSERT_NE(sum.pending_operands(), nullptr);
    EXPECT_LT(sum.pending_operands()->count, 200u);
}

TEST_F(LongChains, GrownSumsInsideOtherExpressionsCompareAsTheirFullForm) {
    Expression sum = sym("a");
    for (int k = 0; k < 50; ++k) sum = Expression::add({sum, raw_mul({num(k + 2), sym("v" + std::to_string(k))}).simplify()});
    Expression full = [&] {
        detail::FullSimplificationScope scope;
        Expression s = sym("a");
        for (int k = 0; k < 50; ++k) s = Expression::add({s, raw_mul({num(k + 2), sym("v" + std::to_string(k))})});
        return s;
    }();
    ASSERT_NE(sum.pending_operands(), nullptr);  // grown through a log, not made yet
    // Built into a parent before its operand list was read.
    Expression call = fn("f", {sum});
    EXPECT_EQ(call.structure_hash(), fn("f", {full}).structure_hash());
    EXPECT_TRUE(call == fn("f", {full}));
    EXPECT_SAME_TREE(Expression::mul({sum, sym("y")}), Expression::mul({full, sym("y")}));
}

TEST_F(LongChains, VersionsGrownFromSeveralThreadsMatchTheFullStep) {
    Expression shared = sym("a");
    for (int k = 0; k < 30; ++k) shared = Expression::add({shared, sym("v" + std::to_string(k))});
    // New terms, and every third one a like term of a term already there
    // (shared or the thread's own) that doubles it or takes it away.
    auto term = [](int t, int k) {
        if (k % 3 != 2) return sym("w" + std::to_string(t) + "_" + std::to_string(k));
        return raw_mul({num(k % 2 ? -1 : 1), sym(k % 4 < 2 ? "v" + std::to_string(k % 30) : "w" + std::to_string(t) + "_" + std::to_string(k - 2))}).simplify();
    };
    auto grow = [&](int t) {
        Expression s = shared;
        for (int k = 0; k < 200; ++k) s = Expression::add({s, term(t, k)});
        return s;
    };
    std::vector<std::optional<Expression>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { results[t] = grow(t); });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) {
        detail::FullSimplificationScope scope;
        EXPECT_TRUE(detail::identical(*results[t], grow(t))) << t;
    }
}

// Every pair from a pool of operands, raw and canonical, summed and
// multiplied in both orders: the shortcuts for two operands give what the
// full step gives.
TEST(CanonicalMark, PairsOfOperandsMatchTheFullStep) {
    const Expression x = sym("x");
    const Expression y = sym("y");
    const ExprList raw{num(0), num(1), num(-1), num(2), num(-2), ratio(1, 2), ratio(-3, 4), flt(0.0), flt(-0.0),
                       flt(1.0), flt(2.5), flt(1e-11), two_to(70), x, y, sym("a"), pi(),
                       constant(MathConstant::Infinity), raw_mul({num(2), x}), raw_mul({num(-2), x}),
                       raw_mul({flt(0.5), x}), raw_mul({num(2), x, y}), raw_mul({num(-2), x, y}),
                       raw_mul({ratio(1, 2), y, x}), raw_mul({x, y}), raw_pow(x, num(2)), raw_pow(x, num(-1)),
                       raw_pow(x, ratio(1, 2)), raw_pow(num(2), ratio(1, 2)), raw_pow(num(3), num(-1)),
                       raw_pow(fn("sin", {x}), num(2)), raw_pow(fn("cos", {x}), num(2)), fn("sin", {x}),
                       raw_add({x, num(1)}), raw_add({x, y}), raw_mul({num(2), raw_add({x, y})}),
                       raw_add({num(1), raw_mul({num(3), x, y})}), raw_add({x, raw_mul({num(3), x, y})}),
                       undefined_call(), nan_float(), matrix_symbol("A"), constant(MathConstant::Undefined),
                       // Terms of numbers beside a float part, which takes them in or keeps them.
                       raw_pow(flt(0.5), num(60)), raw_pow(flt(0.3), num(2)), raw_mul({flt(0.1), raw_pow(flt(0.3), num(2))}),
                       raw_add({flt(1.0), raw_pow(flt(0.5), num(49))}), raw_add({flt(0.7), raw_mul({num(3), raw_pow(flt(0.3), num(2))})}),
                       raw_add({flt(5e-324), raw_pow(flt(0.5), num(1076))})};
    // As written (the full step reads their values) and simplified.
    ExprList pool = raw;
    for (const Expression& e : raw) pool.push_back(e.simplify());
    auto full = [](auto combine) {
        detail::FullSimplificationScope scope;
        return combine();
    };
    for (const Expression& a : pool) {
        for (const Expression& b : pool) {
            auto sum = [&] { return Expression::add({a, b}); };
            auto product = [&] { return Expression::mul({a, b}); };
            ASSERT_TRUE(detail::identical(sum(), full(sum))) << text(a) << " + " << text(b) << "\n fast: " << text(sum())
                                                             << "\n full: " << text(full(sum));
            ASSERT_TRUE(detail::identical(product(), full(product)))
                << text(a) << " * " << text(b) << "\n fast: " << text(product()) << "\n full: " << text(full(product));
            // A third operand meets the result as the parser's next step would.
            for (const Expression& c : {x, num(3), raw_mul({num(5), x, y}).simplify()}) {
                auto longer_sum = [&] { return Expression::add({sum(), c}); };
                auto longer_product = [&] { return Expression::mul({product(), c}); };
                ASSERT_TRUE(detail::identical(longer_sum(), full(longer_sum))) << text(a) << " + " << text(b) << " + " << text(c);
                ASSERT_TRUE(detail::identical(longer_product(), full(longer_product)))
                    << text(a) << " * " << text(b) << " * " << text(c);
            }
        }
    }
}

// Three to six operands at once, as the product and sum rules of derivatives
// give them: canonical sums and products, lone terms that grouping nests,
// numbers of every kind to fold, and the operands that the full step treats
// its own way (like terms, equal bases, sin² + cos², number·sum, undefined
// values, NaN, matrices, raw sums and products).
TEST(CanonicalMark, ListsOfOperandsMatchTheFullStep) {
    const Expression x = sym("x");
    const Expression y = sym("y");
    const Expression sin_x = fn("sin", {x});
    const ExprList raw{num(2), num(-3), ratio(1, 2), flt(0.5), flt(3.0), two_to(70), x, y, sym("a"), pi(),
                       raw_mul({num(3), x, y}), raw_mul({num(-2), y, sin_x}), raw_mul({flt(1.5), x, fn("cos", {y})}),
                       raw_mul({x, y}), raw_mul({num(5), raw_pow(x, num(2)), fn("exp", {x})}), raw_pow(x, num(2)),
                       raw_pow(x, num(-1)), raw_pow(y, ratio(1, 2)), sin_x, raw_pow(sin_x, num(2)),
                       raw_pow(fn("cos", {x}), num(2)), raw_add({x, num(1)}), raw_add({num(2), x, y}),
                       raw_add({raw_mul({num(2), x, y}), sym("a")}), raw_add({num(1), raw_mul({num(3), x, sin_x})}),
                       raw_add({x, raw_pow(sin_x, num(2))}), raw_add({y, raw_pow(fn("cos", {x}), num(2))}),
                       raw_mul({num(2), raw_add({x, y})}), undefined_call(),
                       nan_float(), matrix_symbol("A"), constant(MathConstant::Infinity), flt(1.0),
                       raw_pow(flt(0.3), num(2)), raw_mul({flt(0.1), raw_pow(flt(0.3), num(2))}),
                       raw_add({flt(1.0), raw_pow(flt(0.5), num(49))}), raw_add({num(2), raw_pow(flt(0.5), num(60))})};
    ExprList pool = raw;
    for (const Expression& e : raw) pool.push_back(e.simplify());
    std::mt19937 random(8);
    for (int round = 0; round < 4000; ++round) {
        ExprList operands;
        for (std::size_t k = 3 + random() % 4; k > 0; --k) operands.push_back(pool[random() % pool.size()]);
        for (bool product : {false, true}) {
            auto combine = [&] { return product ? simplify_multiplication(operands) : simplify_addition(operands); };
            Expression fast = combine();
            Expression full = [&] {
                detail::FullSimplificationScope scope;
                return combine();
            }();
            ASSERT_TRUE(detail::identical(fast, full)) << (product ? "product" : "sum") << " of " << text(Expression::make_set(operands))
                                                       << "\n fast: " << text(fast) << "\n full: " << text(full);
            expect_marks_kept(fast);
        }
    }
}

TEST(CanonicalMark, AMarkedResultIsReturnedAsItIs) {
    Expression result = raw_add({sym("y"), sym("x"), sym("x")}).simplify();
    ASSERT_TRUE(result.has_flag(Expression::Canonical));
    EXPECT_EQ(result.simplify().identity(), result.identity());
}

TEST(CanonicalMark, IdenticalTellsNaNAndSignedZeroApart) {
    Expression nan = nan_float();
    EXPECT_TRUE(detail::identical(raw_add({nan, sym("x")}), raw_add({nan_float(), sym("x")})));
    EXPECT_FALSE(detail::identical(flt(0.0), flt(-0.0)));
    EXPECT_FALSE(detail::identical(ratio(1, 2), ratio(2, 4)));
    EXPECT_FALSE(detail::identical(num(2), ratio(2, 1)));
}

// a0 + x·(a1 + x·(a2 + …)): every level holds the level below as a sum
// inside a product, which each level simplifies again.
Expression horner(int depth, bool symbolic_coefficients, bool through_constructors) {
    auto coefficient = [&](int k) { return symbolic_coefficients ? sym("a" + std::to_string(k)) : num(k + 1); };
    Expression p = raw_add({coefficient(depth), sym("x")});
    for (int k = depth - 1; k >= 0; --k) {
        p = through_constructors ? Expression::add({coefficient(k), Expression::mul({sym("x"), p})})
                                 : raw_add({coefficient(k), raw_mul({sym("x"), p})});
    }
    return p;
}

TEST(CanonicalMark, DeepHornerPolynomialsStayAsWritten) {
    for (bool symbolic : {false, true}) {
        Expression raw = horner(40, symbolic, false);
        EXPECT_SAME_TREE(raw.simplify(), raw);
        EXPECT_SAME_TREE(horner(40, symbolic, true), raw);
    }
}

// ---- Deep trees ----

constexpr int kDeep = 100000;

TEST(SimplifyDepth, DeepNestingStopsAtTheGuard) {
    Expression calls = sym("x");
    Expression powers = sym("x");
    Expression mixed = sym("x");
    for (int i = 0; i < kDeep; ++i) {
        calls = fn("f", {std::move(calls)});
        powers = raw_pow(std::move(powers), sym("n"));
        mixed = i % 2 ? raw_add({std::move(mixed), sym("y")}) : raw_mul({std::move(mixed), num(2), sym("y")});
    }
    EXPECT_THROW(calls.simplify(), DepthLimitExceeded);
    EXPECT_THROW(powers.simplify(), DepthLimitExceeded);
    EXPECT_THROW(mixed.simplify(), DepthLimitExceeded);
    EXPECT_THROW(Expression::pow(powers, num(2)), DepthLimitExceeded);
}

// Sums in sums and products in products are spliced in without recursing.
TEST(SimplifyDepth, LongLeftNestedChainsFlattenWithoutRecursion) {
    Expression sum = sym("x");
    Expression product = sym("x");
    for (int i = 0; i < kDeep; ++i) {
        sum = raw_add({std::move(sum), num(1)});
        product = raw_mul({std::move(product), sym("x")});
    }
    EXPECT_SAME_TREE(sum.simplify(), raw_add({num(kDeep), sym("x")}));
    EXPECT_SAME_TREE(product.simplify(), raw_pow(sym("x"), num(kDeep + 1)));
}

}  // namespace
}  // namespace zentrope
