// Stack use of the recursive walks, for sizing the depth guard's reserve
// (core/guard/depth_guard.cpp) and for spotting a walk whose frames grew.
//
// Every run happens on a thread of its own whose stack is painted with a
// pattern first; the lowest overwritten byte shows the peak.  Three tables:
//  1. bytes per level of each walk on each shape of tree (the slope between
//     two depths), and for the formatters the stack a tree at their depth
//     limit takes: it must stay well inside a 512 KiB stack less the reserve;
//  2. how far below the guard's floor each walk reaches when the guard stops
//     it on a 128 KiB stack: it must stay inside the reserve;
//  3. what GMP takes for one operation on big numbers (its temporaries live
//     on the stack), the largest leaf work between two checks.
#include <sys/mman.h>

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/expression/expression.hpp"
#include "core/expression/structural_text.hpp"
#include "core/expression/substitution.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/compiled_evaluation.hpp"
#include "evaluation/eval_numeric.hpp"
#include "formatter/latex/expressions.hpp"
#include "formatter/simple.hpp"
#include "formatter/wolfram.hpp"
#include "pattern/matching/engine/replacement.hpp"

using namespace zentrope;

namespace {

constexpr unsigned char kPaint = 0xA5;

struct StackUse {
    long peak = 0;             // bytes from the top of the stack
    long below_floor = 0;      // bytes used below the guard's floor
    bool stopped = false;      // the guard stopped the work
};

struct Run {
    const std::function<void()>* work;
    std::uintptr_t floor = 0;
    bool stopped = false;
};

void* run_work(void* arg) {
    auto* run = static_cast<Run*>(arg);
    run->floor = detail::stack_floor();
    try {
        (*run->work)();
    } catch (const DepthLimitExceeded&) {
        run->stopped = true;
    }
    return nullptr;
}

StackUse measure_stack(const std::function<void()>& work, std::size_t stack_bytes = 32 * 1024 * 1024) {
    void* stack = mmap(nullptr, stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) return {};
    std::memset(stack, kPaint, stack_bytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, stack_bytes);
    Run run{&work};
    pthread_t thread;
    pthread_create(&thread, &attr, run_work, &run);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    const auto* bytes = static_cast<const unsigned char*>(stack);
    std::size_t untouched = 0;
    while (untouched < stack_bytes && bytes[untouched] == kPaint) ++untouched;
    munmap(stack, stack_bytes);
    const auto lowest = reinterpret_cast<std::uintptr_t>(stack) + untouched;
    return {static_cast<long>(stack_bytes - untouched), static_cast<long>(run.floor) - static_cast<long>(lowest),
            run.stopped};
}

Expression x() { return Expression::symbol("x"); }
Expression one() { return Expression::integer(1); }
Symbol t() { return Symbol::new_("t"); }
Expression t_symbol() { return Expression::symbol(t()); }

// Shapes, each adding one level per step, built raw so that no constructor
// reshapes them: one per kind of node, and the forms the formatters treat
// apart (differences, quotients, powers of calls, logarithms to a base).
using Shape = std::function<Expression(Expression)>;

const std::pair<const char*, Shape> kShapes[] = {
    {"sin(e)", [](Expression e) { return Expression::function("sin", {std::move(e)}); }},
    {"sin(e)^2",
     [](Expression e) {
         return Expression::make_pow(Expression::function("sin", {std::move(e)}), Expression::integer(2));
     }},
    {"log(e, 2)", [](Expression e) { return Expression::function("log", {std::move(e), Expression::integer(2)}); }},
    {"e + 1", [](Expression e) { return Expression::make_add({std::move(e), one()}); }},
    {"1 - e",
     [](Expression e) {
         return Expression::make_add({one(), Expression::make_mul({Expression::integer(-1), std::move(e)})});
     }},
    {"2 * e", [](Expression e) { return Expression::make_mul({Expression::integer(2), std::move(e)}); }},
    {"e^2", [](Expression e) { return Expression::make_pow(std::move(e), Expression::integer(2)); }},
    {"x^e", [](Expression e) { return Expression::make_pow(x(), std::move(e)); }},
    {"1/e",
     [](Expression e) {
         return Expression::make_mul({one(), Expression::make_pow(std::move(e), Expression::integer(-1))});
     }},
    {"e = 1", [](Expression e) { return Expression::relation(std::move(e), one(), RelationType::Equal); }},
    {"{e}", [](Expression e) { return Expression::make_set({std::move(e)}); }},
    {"1 + e i", [](Expression e) { return Expression::complex(one(), std::move(e)); }},
    {"[e, 1]", [](Expression e) { return Expression::interval(std::move(e), one(), true, true); }},
    {"e if x", [](Expression e) { return Expression::piecewise(PiecewiseData{{{x(), std::move(e)}}, one()}); }},
    {"e.f(1)", [](Expression e) { return Expression::method_call(std::move(e), "f", {one()}); }},
    {"d/dt e",
     [](Expression e) { return Expression::calculus(CalculusData{CalculusData::Derivative{std::move(e), t(), 1}}); }},
    {"lim e",
     [](Expression e) {
         return Expression::calculus(CalculusData{CalculusData::Limit{std::move(e), t(), one(), LimitDirection::Both}});
     }},
    {"sum e",
     [](Expression e) { return Expression::calculus(CalculusData{CalculusData::Sum{std::move(e), t(), one(), x()}}); }},
};

Expression nested(const Shape& shape, int depth) {
    Expression e = x();
    for (int i = 0; i < depth; ++i) e = shape(std::move(e));
    return e;
}

using Walk = std::function<void(const Expression&)>;

const std::pair<const char*, Walk> kWalks[] = {
    {"simple text", [](const Expression& e) { (void)to_simple(e); }},
    {"LaTeX", [](const Expression& e) { (void)to_latex(e); }},
    {"Wolfram", [](const Expression& e) { (void)to_wolfram(e); }},
    {"structural text", [](const Expression& e) { (void)structural_text(e); }},
    {"simplify", [](const Expression& e) { (void)e.simplify(); }},
    {"evaluate", [](const Expression& e) { (void)evaluate_to_f64(e); }},
    {"substitute",
     [](const Expression& e) {
         SubstitutionMap values;
         values.emplace("x", Expression::float_value(0.5));
         (void)substitute(e, values);
     }},
    {"replace", [](const Expression& e) { (void)replace_all(e, Pattern::exact(t_symbol()), Pattern::exact(x())); }},
    {"compile", [](const Expression& e) { (void)CompiledFunction(e, {"x"})(0.5); }},
};

// Whether the formatter renders the tree (false: its depth limit stopped it).
using Renders = std::function<bool(const Expression&)>;

const Renders* formatter(std::string_view walk_name) {
    static const std::pair<std::string_view, Renders> formatters[] = {
        {"simple text", [](const Expression& e) { return std::holds_alternative<std::string>(to_simple(e)); }},
        {"LaTeX", [](const Expression& e) { return std::holds_alternative<std::string>(to_latex(e)); }},
        {"Wolfram", [](const Expression& e) { return std::holds_alternative<std::string>(to_wolfram(e)); }},
    };
    for (const auto& [name, renders] : formatters)
        if (name == walk_name) return &renders;
    return nullptr;
}

// Depths below the formatters' limit, so that every walk runs to the end.
constexpr int kShallow = 200;
constexpr int kDeep = 450;

void per_level(const char* walk_name, const Walk& walk, const char* shape_name, const Shape& shape) {
    Expression shallow = nested(shape, kShallow);
    Expression deep = nested(shape, kDeep);
    StackUse low = measure_stack([&] { walk(shallow); });
    StackUse high = measure_stack([&] { walk(deep); });
    if (low.stopped || high.stopped) {
        std::printf("%-16s %-10s stopped by the guard\n", walk_name, shape_name);
        return;
    }
    const double slope = static_cast<double>(high.peak - low.peak) / (kDeep - kShallow);
    std::printf("%-16s %-10s %6.0f B/level", walk_name, shape_name, slope);
    if (const Renders* renders = formatter(walk_name)) {
        int accepted = 0;  // the deepest nesting the formatter renders
        for (int step = 1024; step > 0; step /= 2)
            if ((*renders)(nested(shape, accepted + step))) accepted += step;
        Expression at_limit = nested(shape, accepted);
        std::printf("   at the depth limit (%4d levels): %4ld KiB", accepted,
                    measure_stack([&] { walk(at_limit); }).peak / 1024);
    }
    std::printf("\n");
}

// Deep enough to reach the floor of a 128 KiB stack for every walk.
constexpr int kBeyondAnyStack = 20000;

void below_floor(const char* walk_name, const Walk& walk, const char* shape_name, const Shape& shape) {
    Expression deep = nested(shape, kBeyondAnyStack);
    StackUse use = measure_stack([&] { walk(deep); }, 128 * 1024);
    if (use.stopped) std::printf("%-16s %-10s %6ld B below the floor\n", walk_name, shape_name, use.below_floor);
}

// Leaf work that runs between two checks: big-number arithmetic and text.
void gmp_leaves() {
    for (int digits : {1000, 4000, 10000, 20000, 30000, 50000, 100000, 1000000, 10000000}) {
        mpz_class a;
        mpz_ui_pow_ui(a.get_mpz_t(), 7, static_cast<unsigned long>(digits * 1.1833));  // about `digits` digits
        mpz_class b = a / 3 + 1;
        long text = measure_stack([&] { (void)a.get_str(); }).peak;
        long product = measure_stack([&] { mpz_class c = a * b; }).peak;
        long quotient = measure_stack([&] { mpz_class c = a / (b / 1000); }).peak;
        long gcd = measure_stack([&] {
                       mpz_class c;
                       mpz_gcd(c.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
                   }).peak;
        std::printf("GMP %8d digits: get_str %6ld B, mul %6ld B, div %6ld B, gcd %6ld B\n", digits, text, product,
                    quotient, gcd);
    }
}

}  // namespace

int main() {
    std::printf("Thread entry alone: %ld B\n\n", measure_stack([] {}).peak);
    for (const auto& [walk_name, walk] : kWalks)
        for (const auto& [shape_name, shape] : kShapes) per_level(walk_name, walk, shape_name, shape);
    std::printf("\nStopped by the guard on a 128 KiB stack (reserve 32 KiB):\n");
    for (const auto& [walk_name, walk] : kWalks)
        for (const auto& [shape_name, shape] : kShapes) below_floor(walk_name, walk, shape_name, shape);
    std::printf("\n");
    gmp_leaves();
}
