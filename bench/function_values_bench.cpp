// Throughput of evaluate_function on float points: gamma, zeta, erf, erfc,
// J_2 and polygamma of order 3 at positive and at negative arguments.
// Prints one line per family: name, points, seconds (the best of three runs)
// and failures (points whose value is no Float).
//
//   build/bench/function_values_bench [points]   random points on fixed ranges
//   build/bench/function_values_bench -          the points read from stdin
//
// With "-", stdin holds for each function a line "name count" followed by
// count numbers: function_values_bench.py passes the very points it gives
// SciPy, so that both loops do the same work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "functions/evaluate_function.hpp"

using namespace zentrope;

namespace {

struct Family {
    std::string name;
    std::vector<double> points;
};

// The families of function_values_bench.py: the function each one calls and
// the integer first argument (an order) that some take before the point.
struct Range {
    const char* name;
    const char* function;
    int order;  // -1: none
    double low, high;
};
constexpr Range kRanges[] = {
    {"gamma", "gamma", -1, 0.1, 50.0},
    {"zeta", "zeta", -1, 1.1, 20.0},
    {"erf", "erf", -1, -5.0, 5.0},
    {"erfc", "erfc", -1, 0.0, 26.0},
    {"bessel_j", "bessel_j", 2, 0.1, 100.0},
    {"polygamma", "polygamma", 3, 0.1, 50.0},
    {"polygamma_negative", "polygamma", 3, -30.0, -0.1},
};

const Range* range_named(const std::string& name) {
    for (const Range& r : kRanges)
        if (name == r.name) return &r;
    return nullptr;
}

struct Timing {
    double seconds;
    std::size_t failures;
};

Timing time_family(const Family& f) {
    const Range* range = range_named(f.name);
    if (!range) {
        std::fprintf(stderr, "unknown family %s\n", f.name.c_str());
        std::exit(2);
    }
    double checksum = 0;
    std::size_t failures = 0;
    auto start = std::chrono::steady_clock::now();
    for (double x : f.points) {
        ExprList args;
        if (range->order >= 0) args.push_back(Expression::integer(range->order));
        args.push_back(Expression::float_value(x));
        std::optional<Expression> value = evaluate_function(range->function, args);
        if (value && value->is_number() && value->as_number().is_float())
            checksum += value->as_number().as_float();
        else
            ++failures;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (checksum == 42.0) std::puts("");  // keep the loop
    return {seconds, failures};
}

std::vector<Family> random_families(std::size_t points) {
    std::vector<Family> families;
    for (const Range& r : kRanges) {
        std::mt19937_64 random(12345);
        std::uniform_real_distribution<double> uniform(r.low, r.high);
        Family f{r.name, std::vector<double>(points)};
        for (double& x : f.points) x = uniform(random);
        families.push_back(std::move(f));
    }
    return families;
}

std::vector<Family> families_from_stdin() {
    std::vector<Family> families;
    Family f;
    std::size_t count = 0;
    while (std::cin >> f.name >> count) {
        f.points.resize(count);
        for (double& x : f.points) std::cin >> x;
        families.push_back(f);
    }
    return families;
}

}  // namespace

int main(int argc, char** argv) {
    const bool from_stdin = argc > 1 && std::strcmp(argv[1], "-") == 0;
    std::vector<Family> families =
        from_stdin ? families_from_stdin() : random_families(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000);
    // The best of three runs: the least disturbed by the rest of the machine.
    for (const Family& f : families) {
        Timing best = time_family(f);
        for (int run = 1; run < 3; ++run) best.seconds = std::min(best.seconds, time_family(f).seconds);
        std::printf("%s %zu %.6f %zu\n", f.name.c_str(), f.points.size(), best.seconds, best.failures);
    }
}
