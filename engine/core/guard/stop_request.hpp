#pragma once
// How a long computation learns that its caller wants it to stop.
//
// The engine never looks at Python; a computation that may run for a long
// time polls a StopRequest now and then (once per unit of its own work) and,
// when it answers true, stops and reports that it was stopped.  The Python
// edge fills it with a check for pending signals, so Ctrl-C gets through.
// An empty StopRequest never asks to stop.
//
// Two ways to poll.  A computation that reports being stopped as a value of
// its own (the Gröbner basis) takes a StopRequest argument.  Every other
// loop or walk that can run long calls `poll_stop_request()`, which asks the
// request installed for the calling thread by a `StopRequestScope` (the
// Python edge installs one for each call) and unwinds with the exception
// `StopRequested` when it answers true: like running out of stack, a stop
// can strike in any operation, so it is no operation's expected failure.
// Engine code is exception-safe (RAII only), so nothing is left half-changed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

namespace zentrope {

using StopRequest = std::function<bool()>;

inline bool stop_requested(const StopRequest& request) { return request && request(); }

class StopRequested : public std::runtime_error {
public:
    StopRequested() : std::runtime_error("Computation stopped on request") {}
};

namespace detail {

// Polls between two questions to the thread's request.  A poll marks a unit
// of work of a microsecond or less, so the request is asked at least every
// few milliseconds, while a poll costs one decrement of a thread-local
// counter (the question itself, a signal check, costs tens of nanoseconds).
inline constexpr std::uint32_t kPollsPerQuestion = 1024;

struct StopPolling {
    std::uint32_t countdown = kPollsPerQuestion;
    const StopRequest* request = nullptr;  // the innermost scope's, or none
};

// Initial-exec: a poll reads it with one instruction, also from the
// dynamically loaded module (the variable is a few bytes of static TLS).
[[gnu::tls_model("initial-exec")]] extern constinit thread_local StopPolling stop_polling;

// Restarts the countdown and asks the installed request; throws
// StopRequested when it answers true.
void ask_stop_request();

}  // namespace detail

// Call once per unit of work (a microsecond or less) in every loop or walk
// that can run long.
inline void poll_stop_request() {
    if (--detail::stop_polling.countdown == 0) [[unlikely]]
        detail::ask_stop_request();
}

// The same for a step worth `units` units of work, so that a loop whose
// steps grow (a row of an elimination, a coefficient of a long product) is
// asked as often as one of small steps.
inline void poll_stop_request(std::size_t units) {
    if (detail::stop_polling.countdown <= units) [[unlikely]]
        detail::ask_stop_request();
    else
        detail::stop_polling.countdown -= static_cast<std::uint32_t>(units);
}

// The same for an operation on big numbers of `bits` bits in all: a unit
// per 4 096 bits, about what one GMP operation on numbers of that size
// takes in a microsecond.
inline void poll_stop_request_for_bits(double bits) {
    poll_stop_request(1 + static_cast<std::size_t>(bits / 4096));
}

// Installs `request` as the calling thread's stop request for the lifetime
// of the scope; the previous one comes back at its end, so scopes nest.  A
// null request (or an empty one) installs "never stop", for work that runs
// where the outer request must not be asked.  The request must outlive the
// scope.
class StopRequestScope {
public:
    explicit StopRequestScope(const StopRequest* request) noexcept
        : previous_(std::exchange(detail::stop_polling.request, request)) {}
    StopRequestScope(const StopRequestScope&) = delete;
    StopRequestScope& operator=(const StopRequestScope&) = delete;
    ~StopRequestScope() { detail::stop_polling.request = previous_; }

private:
    const StopRequest* previous_;
};

}  // namespace zentrope
