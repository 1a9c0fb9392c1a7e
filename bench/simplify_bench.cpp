// Times the canonical simplifier on the shapes that used to make it slow:
// a Horner-form polynomial, where every level holds the level below as a
// sum inside a product, and one long sum with like terms to merge.  Every
// timed result is read (its structure hash) inside the timed region: a sum
// grown one term at a time makes its operand list only when something reads
// it, and that work belongs to the row.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/expression/expression.hpp"

using namespace zentrope;

namespace {

double best_of(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

Expression coefficient(int k, bool symbolic) {
    return symbolic ? Expression::symbol("a" + std::to_string(k)) : Expression::integer(k + 1);
}

// a0 + x·(a1 + x·(a2 + … + x·(a_depth + x))).  Through the constructors, as
// the parser builds it; otherwise as raw nodes, simplified at the end.
Expression horner(int depth, bool symbolic, bool through_constructors) {
    Expression x = Expression::symbol("x");
    Expression p = through_constructors ? Expression::add({coefficient(depth, symbolic), x})
                                        : Expression::make_add({coefficient(depth, symbolic), x});
    for (int k = depth - 1; k >= 0; --k)
        p = through_constructors ? Expression::add({coefficient(k, symbolic), Expression::mul({x, p})})
                                 : Expression::make_add({coefficient(k, symbolic), Expression::make_mul({x, p})});
    return p;
}

// k·x^(k mod 40)·y^(k mod 7) + s_(k mod 500): many like terms, numbers,
// powers and symbols to sort.
ExprList many_terms(int count) {
    ExprList terms;
    terms.reserve(count);
    Expression x = Expression::symbol("x"), y = Expression::symbol("y");
    for (int k = 0; k < count; ++k) {
        if (k % 2 == 0) {
            terms.push_back(Expression::make_mul({Expression::integer(k % 13 - 6),
                                                  Expression::make_pow(x, Expression::integer(k % 40)),
                                                  Expression::make_pow(y, Expression::integer(k % 7))}));
        } else {
            terms.push_back(Expression::symbol("s" + std::to_string(k % 500)));
        }
    }
    return terms;
}

void report(const char* what, double ms) { std::printf("%-58s %9.2f ms\n", what, ms); }

// Reads the result so that deferred work is done; the sink keeps the
// compiler from dropping the read.
volatile std::uint64_t sink = 0;
void force(const Expression& e) { sink = sink + e.structure_hash(); }

}  // namespace

int main() {
    constexpr int kDepth = 25;
    constexpr int kTerms = 10000;
    constexpr int kRuns = 5;
    for (bool symbolic : {false, true}) {
        const char* kind = symbolic ? "symbolic" : "numeric";
        std::string label = std::string("Horner depth 25, ") + kind + " coefficients, built by constructors";
        report(label.c_str(), best_of(kRuns, [&] { force(horner(kDepth, symbolic, true)); }));
        // A fresh tree each run: simplify() remembers its result on the node.
        std::vector<Expression> raws;
        for (int run = 0; run < kRuns; ++run) raws.push_back(horner(kDepth, symbolic, false));
        label = std::string("Horner depth 25, ") + kind + " coefficients, raw tree simplified";
        report(label.c_str(), best_of(kRuns, [&] {
                   force(raws.back().simplify());
                   raws.pop_back();
               }));
    }
    ExprList terms = many_terms(kTerms);
    report("sum of 10000 terms through Expression::add", best_of(kRuns, [&] { force(Expression::add(terms)); }));
    std::vector<Expression> raw_sums;
    for (int run = 0; run < kRuns; ++run) raw_sums.push_back(Expression::make_add(many_terms(kTerms)));
    report("sum of 10000 terms, raw tree simplified", best_of(kRuns, [&] {
               force(raw_sums.back().simplify());
               raw_sums.pop_back();
           }));
    // The parser's shape: a left fold, one binary Expression::add per term.
    for (int count : {2000, 10000}) {
        ExprList some = many_terms(count);
        std::string label = "sum of " + std::to_string(count) + " terms, added one at a time";
        report(label.c_str(), best_of(1, [&] {
                   Expression sum = some.front();
                   for (std::size_t k = 1; k < some.size(); ++k) sum = Expression::add({sum, some[k]});
                   force(sum);
               }));
    }
    return 0;
}
