// Parser throughput: a 10 000-term polynomial and a batch of short formulas,
// in tokens per second.  Each workload is timed three ways: the lexer alone,
// the implicit-multiplication pass alone, and Parser::parse end to end (which
// includes the simplifier run by every reduce action).
//
//   cmake -DZENTROPE_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release ... && ./parser_bench [terms]
//
// The polynomial's end-to-end time is dominated by the sum simplifier.  The
// parsed polynomial is read (its structure hash) inside the timed region: a
// sum grown one term at a time makes its operand list only when something
// reads it, and that work belongs to the parse.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "parser/lexer/implicit_multiplication.hpp"
#include "parser/lexer/lexer.hpp"
#include "parser/parser.hpp"

namespace {

using zentrope::Parser;
using zentrope::ParserConfig;
using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping a read whose value nothing else uses.
volatile std::uint64_t sink = 0;

std::size_t count_tokens(std::string_view text) {
    zentrope::parsing::Lexer lexer = zentrope::parsing::build_lexer(text);
    std::size_t count = 0;
    while (std::holds_alternative<zentrope::parsing::Token>(lexer.next())) ++count;
    return count;
}

// "3x^10000 - 7x^9999 + ... + 5", written the way a user types it.
std::string polynomial_text(int terms) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coefficient(1, 99);
    std::string text;
    for (int power = terms; power >= 1; --power) {
        if (power != terms) text += (random() % 3 == 0) ? " - " : " + ";
        text += std::to_string(coefficient(random)) + "x^" + std::to_string(power);
    }
    return text;
}

const std::vector<std::string> kShortFormulas = {
    "x^2 + 2x + 1",
    "\\frac{a}{b} + \\frac{c}{q}",  // "d" is the differential, never a name
    "sin(x)cos(y)",
    "2\\pi r",
    "(x+1)(x-1)",
    "a*b - b*a",
    "x_1 + x_2 + x_3",
    "\\mathbf{A} \\cdot \\mathbf{B}",
    "|x - |y||",
    "x -> 0",
    "a ≤ b",
    "3.14159 * r^2",
    "\\vec{v} + \\hat{p}",
    "-x^2 + 4x - 4",
    "α + β²",
    "12345678901234567890 * 2",
    "\\sqrt{x^2 + 1} + \\binom{n}{k}",
    "\\sin^{-1}(x) + Cos[x]",
    "J_0(x) + BesselJ[1, x]",
    "{1, 2, 3} ∪ [0, 1) ∪ \\{x\\}",
    "∇ · F + ∇^2 f",
    "∑_{k=1}^{n} k + Plus[a, b, c]",
};

template <typename F>
double seconds_for(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* workload, const char* stage, std::size_t tokens, double seconds) {
    std::printf("%-22s %-26s %10zu tokens %10.3f ms %14.0f tokens/s\n", workload, stage, tokens, seconds * 1e3,
                static_cast<double>(tokens) / seconds);
}

void bench_polynomial(int terms) {
    const std::string input = polynomial_text(terms);
    const std::string rewritten = zentrope::parsing::insert_implicit_multiplication(input);
    const std::size_t tokens = count_tokens(rewritten);

    const std::string workload = "polynomial " + std::to_string(terms) + " terms";
    report(workload.c_str(), "lexer", tokens, seconds_for([&] { count_tokens(rewritten); }));
    report(workload.c_str(), "implicit multiplication", tokens,
           seconds_for([&] { zentrope::parsing::insert_implicit_multiplication(input); }));
    bool ok = true;
    const double parse_seconds = seconds_for([&] {
        auto parsed = Parser::parse(input, ParserConfig{true});
        ok = std::holds_alternative<zentrope::Expression>(parsed);
        if (ok) sink = sink + std::get<zentrope::Expression>(parsed).structure_hash();
    });
    report(workload.c_str(), ok ? "Parser::parse" : "Parser::parse (FAILED)", tokens, parse_seconds);
}

void bench_short_formulas() {
    constexpr int kRounds = 2000;
    std::vector<std::string> rewritten;
    std::size_t tokens_per_round = 0;
    for (const std::string& formula : kShortFormulas) {
        rewritten.push_back(zentrope::parsing::insert_implicit_multiplication(formula));
        tokens_per_round += count_tokens(rewritten.back());
    }
    const std::size_t tokens = tokens_per_round * kRounds;
    const std::string workload = std::to_string(kShortFormulas.size() * kRounds) + " short formulas";

    report(workload.c_str(), "lexer", tokens, seconds_for([&] {
               for (int round = 0; round < kRounds; ++round)
                   for (const std::string& text : rewritten) count_tokens(text);
           }));
    std::size_t failures = 0;
    const double parse_seconds = seconds_for([&] {
        for (int round = 0; round < kRounds; ++round)
            for (const std::string& formula : kShortFormulas)
                if (!std::holds_alternative<zentrope::Expression>(Parser::parse(formula, ParserConfig{true})))
                    ++failures;
    });
    report(workload.c_str(), "Parser::parse", tokens, parse_seconds);
    if (failures > 0) std::printf("  (%zu formulas failed to parse)\n", failures / kRounds);
}

}  // namespace

int main(int argc, char** argv) {
    bench_polynomial(argc > 1 ? std::atoi(argv[1]) : 10000);
    bench_short_formulas();
}
