/*
 * Holds each thread's poll countdown and installed request, and asks that request whenever a
 * countdown runs out.
 */
#include "core/guard/stop_request.hpp"

namespace zentrope::detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local StopPolling stop_polling;

void ask_stop_request() {
    stop_polling.countdown = kPollsPerQuestion;
    const StopRequest* request = stop_polling.request;
    if (request && stop_requested(*request)) throw StopRequested();
}

}  // namespace zentrope::detail
