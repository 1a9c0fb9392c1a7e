// Times the message registry: building it (once per process in real use) and
// making a step from a template, which costs one lookup and one replace-all
// pass over the content per parameter.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "educational/message_builder.hpp"

using namespace zentrope;

namespace {

double best_of(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main() {
    std::size_t size = 0;
    double build = best_of(50, [&] { size = init_message_registry().size(); });
    std::printf("init_message_registry (%zu templates): %.1f us\n", size, build);

    constexpr int kSteps = 100000;
    std::size_t characters = 0;
    double steps = best_of(5, [&] {
        for (int i = 0; i < kSteps; ++i) {
            std::optional<Step> step =
                MessageBuilder::new_(MessageCategory::PolynomialEquation, MessageType::RationalRootTheorem, 1)
                    .with_param("variable", "x")
                    .with_param("candidate", "-3")
                    .with_param("equation", "x^3 - 6*x^2 + 11*x - 6")
                    .with_param("evaluation", "-120")
                    .with_param("result", "(not a root)")
                    .build();
            characters += step->description.size();
        }
    });
    std::printf("MessageBuilder with 5 parameters: %.3f us per step (%zu characters)\n", steps / kSteps,
                characters / 5 / kSteps);
}
