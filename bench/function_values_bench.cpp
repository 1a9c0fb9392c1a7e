// Throughput of evaluate_function on float points: gamma, zeta, erf and J_2.
// Prints one line per function: name, points, seconds (read by
// function_values_bench.py, which times SciPy and mpmath beside it).
//
//   build/bench/function_values_bench [points]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "functions/evaluate_function.hpp"

using namespace zentrope;

namespace {

struct Family {
    const char* name;
    double low, high;
    bool order_two;  // J_2: the order 2 as first argument
};

double time_family(const Family& f, std::size_t points) {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> uniform(f.low, f.high);
    std::vector<double> xs(points);
    for (double& x : xs) x = uniform(random);
    double checksum = 0;
    auto start = std::chrono::steady_clock::now();
    for (double x : xs) {
        ExprList args;
        if (f.order_two) args.push_back(Expression::integer(2));
        args.push_back(Expression::float_value(x));
        std::optional<Expression> value = evaluate_function(f.name, args);
        checksum += value->as_number().as_float();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (checksum == 42.0) std::puts("");  // keep the loop
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t points = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    // The ranges of function_values_bench.py.
    const Family families[] = {
        {"gamma", 0.1, 50.0, false},
        {"zeta", 1.1, 20.0, false},
        {"erf", -5.0, 5.0, false},
        {"bessel_j", 0.1, 100.0, true},
    };
    // The best of three runs: the least disturbed by the rest of the machine.
    for (const Family& f : families) {
        double best = time_family(f, points);
        for (int run = 1; run < 3; ++run) best = std::min(best, time_family(f, points));
        std::printf("%s %zu %.6f\n", f.name, points, best);
    }
}
