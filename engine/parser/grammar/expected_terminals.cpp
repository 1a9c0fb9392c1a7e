/*
 * Decides, terminal by terminal, whether the parser could accept that terminal from the current
 * state stack. It replays the reductions the tables prescribe on a SimulatedStack until the tables
 * say shift or error. expected_tokens asks this of every terminal number in turn and collects the
 * names of those that would shift. The real stack is only read.
 */
#include "parser/grammar/expected_terminals.hpp"

#include <cstdio>
#include <cstdlib>

#include "parser/lexer/token_vocabulary.hpp"

namespace zentrope::parsing {

namespace {

[[noreturn]] void machine_inconsistency(const char* what) {
    std::fprintf(stderr, "BUG: %s\n", what);
    std::abort();
}

// A copy of the state stack that shares its untouched bottom with the
// original, so that simulating a few reductions on a deep stack stays cheap.
class SimulatedStack {
public:
    // base_size_ counts how much of the original span is still on the simulated stack; states
    // pushed later live in pushed_.
    explicit SimulatedStack(std::span<const int> states) : base_(states), base_size_(states.size()) {}

    std::size_t size() const { return base_size_ + pushed_.size(); }
    int top() const { return pushed_.empty() ? base_[base_size_ - 1] : pushed_.back(); }
    void push(int state) { pushed_.push_back(state); }
    // Pushed states are popped first and the remainder shrinks the view of the base. With
    // base_size_ 5 and one pushed state, pop(3) empties pushed_ and leaves base_size_ at 3.
    void pop(std::size_t count) {
        for (; count > 0 && !pushed_.empty(); --count) pushed_.pop_back();
        base_size_ -= count;
    }

private:
    std::span<const int> base_;
    std::size_t base_size_;
    std::vector<int> pushed_;
};

}  // namespace

bool is_expected_terminal(const AutomatonTables& tables, std::span<const int> states, std::size_t terminal) {
    SimulatedStack stack(states);
    for (;;) {
        const TableAction action = tables.action(stack.top(), terminal);
        switch (action.kind) {
            case TableAction::Kind::Error:
                return false;
            case TableAction::Kind::Shift:
                return true;
            case TableAction::Kind::Reduce: {
                const std::size_t length = tables.rule_length(action.target);
                // Popping a whole stack would leave no state for state_after_reduction to read, so
                // at least one state must remain below the rule's symbols.
                if (length >= stack.size()) machine_inconsistency("empty state stack after a reduction");
                stack.pop(length);
                // The state now on top is the one that was uncovered by the pop, and the tables
                // pick the state to push from it and the rule.
                stack.push(tables.state_after_reduction(stack.top(), action.target));
                break;
            }
        }
    }
}

std::vector<std::string_view> expected_tokens(const AutomatonTables& tables, std::span<const int> states) {
    std::vector<std::string_view> expected;
    for (std::size_t terminal = 0; terminal < kTerminalCount; ++terminal)
        if (is_expected_terminal(tables, states, terminal)) expected.push_back(TERMINAL_NAMES[terminal]);
    return expected;
}

}  // namespace zentrope::parsing
