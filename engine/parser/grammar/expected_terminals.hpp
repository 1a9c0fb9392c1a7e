#pragma once
// The terminals an error message offers in place of the one that failed.  A
// terminal is expected when, from the current state stack, the machine would
// shift it after the reductions its tables prescribe for it.  The simulation
// runs those reductions on a copy of the stack and builds nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zentrope::parsing {

struct TableAction {
    enum class Kind : std::uint8_t { Shift, Reduce, Error };
    Kind kind;
    int target;  // the state to shift to, or the rule to reduce by
};

// The automaton's tables, as the simulation reads them.
class AutomatonTables {
public:
    virtual TableAction action(int state, std::size_t terminal) const = 0;
    virtual std::size_t rule_length(int rule) const = 0;
    // The state pushed after reducing by `rule` once `state` is on top again.
    virtual int state_after_reduction(int state, int rule) const = 0;

protected:
    ~AutomatonTables() = default;
};

// `states` runs from the bottom (the initial state) to the top.
bool is_expected_terminal(const AutomatonTables& tables, std::span<const int> states, std::size_t terminal);

// The names of the expected terminals, in terminal-number order.
std::vector<std::string_view> expected_tokens(const AutomatonTables& tables, std::span<const int> states);

}  // namespace zentrope::parsing
