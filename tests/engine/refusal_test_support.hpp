#pragma once
// The message of a refusal, for the tests of work refused before or while
// it runs.

#include <string>

#include "core/guard/refusal.hpp"

namespace zentrope::testing {

// The message of the Refused that `work` throws; empty when it throws none.
template <typename Work>
std::string refusal_of(Work work) {
    try {
        work();
    } catch (const Refused& refused) {
        return refused.what();
    }
    return "";
}

}  // namespace zentrope::testing
