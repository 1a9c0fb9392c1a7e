#include "core/integer/stoppable_big_integers.hpp"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/guard/stop_request.hpp"

namespace zentrope {

namespace detail {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The calls left running after their caller was stopped.  Never destroyed:
// such a call may still end while the process exits.
struct LeftRunning {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

LeftRunning* left_running_calls = nullptr;

LeftRunning& left_running() {
    // A child made by fork has no worker threads: it starts with none left
    // running (and a mutex no thread of its own holds).
    static const bool registered = [] {
        left_running_calls = new LeftRunning;
        pthread_atfork(nullptr, nullptr, [] { left_running_calls = new LeftRunning; });
        return true;
    }();
    (void)registered;
    return *left_running_calls;
}

// One call on a worker and its caller's wait for it.
struct WorkerCall {
    explicit WorkerCall(std::shared_ptr<DetachableWork> work) : work(std::move(work)) {}
    std::shared_ptr<DetachableWork> work;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool left_behind = false;  // its caller was stopped and no longer waits
};

void run_call(const std::shared_ptr<WorkerCall>& call) {
    try {
        call->work->run();
    } catch (...) {
        call->error = std::current_exception();
    }
    std::lock_guard lock(call->mutex);
    call->done = true;
    if (call->left_behind) {
        LeftRunning& calls = left_running();
        std::lock_guard count_lock(calls.mutex);
        --calls.count;
        calls.ended.notify_all();
    }
    call->ended.notify_all();
}

// Waits, polling the stop request, while a call left behind by an earlier
// stop still runs: its memory and its core are not free before it ends.
void wait_for_calls_left_running() {
    LeftRunning& calls = left_running();
    std::unique_lock lock(calls.mutex);
    while (calls.count > 0) {
        calls.ended.wait_for(lock, kPollInterval);
        lock.unlock();
        ask_stop_request();
        lock.lock();
    }
}

// A worker thread for `call`, with every signal blocked: signals are for
// the thread that waits.  Nothing when no thread can be started.
bool start_worker(const std::shared_ptr<WorkerCall>& call) {
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    bool started = true;
    try {
        std::thread([call] { run_call(call); }).detach();
    } catch (const std::system_error&) {
        started = false;
    } catch (const std::bad_alloc&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

}  // namespace

void run_on_worker(const std::shared_ptr<DetachableWork>& work) {
    wait_for_calls_left_running();
    auto call = std::make_shared<WorkerCall>(work);
    if (!start_worker(call)) {
        work->run();
        return;
    }
    std::unique_lock lock(call->mutex);
    while (!call->ended.wait_for(lock, kPollInterval, [&] { return call->done; })) {
        lock.unlock();
        try {
            ask_stop_request();
        } catch (...) {
            lock.lock();
            if (!call->done) {
                call->left_behind = true;
                LeftRunning& calls = left_running();
                std::lock_guard count_lock(calls.mutex);
                ++calls.count;
            }
            throw;
        }
        lock.lock();
    }
    if (call->error) std::rethrow_exception(call->error);
}

}  // namespace detail

namespace big {
namespace {

// Below this many bits in all the operation is short and its memory is
// covered by the reserve: it runs in place without asking.
constexpr double kUncheckedBits = kUnaskedBits / kGmpWorkspaceFactor;

// Refuses work beyond memory or beyond any use (the working space counted
// covers the copies a worker makes); returns the estimated seconds.
double checked_seconds(BigWork work, double a_bits, double b_bits) {
    detail::check_operation_slowly(work, a_bits, b_bits, false);
    return estimated_seconds(work, a_bits, b_bits);
}

double checked_result_seconds(double result_bits) {
    detail::check_result_slowly(result_bits, false);
    return estimated_seconds(BigWork::Power, result_bits);
}

int cmpabs_ui(const mpz_class& v, unsigned long u) { return mpz_cmpabs_ui(v.get_mpz_t(), u); }

// log2 of |v| (v non-zero).
double log2_of_magnitude(const mpz_class& v) {
    long exponent = 0;
    const double mantissa = std::fabs(mpz_get_d_2exp(&exponent, v.get_mpz_t()));
    return static_cast<double>(exponent) + std::log2(mantissa);
}

// log2 of n! by Stirling's formula (an upper estimate for n >= 1).
double factorial_bits(double n) { return n <= 1 ? 1 : (n + 0.5) * std::log2(n) - n / std::log(2.0) + 2; }

// A GMP function of two integers, as a call that returns its result.
template <void (*Function)(mpz_ptr, mpz_srcptr, mpz_srcptr)>
mpz_class gmp_of_two(const mpz_class& x, const mpz_class& y) {
    mpz_class result;
    Function(result.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
    return result;
}

// call(a, b), in place when short; otherwise checked, and stoppable.
template <typename Call>
mpz_class binary_operation(BigWork work, const mpz_class& a, const mpz_class& b, Call call) {
    const double a_bits = bits_of(a), b_bits = bits_of(b);
    if (a_bits + b_bits < kUncheckedBits) return call(a, b);
    return run_stoppably(checked_seconds(work, a_bits, b_bits), call, a, b);
}

// call(arguments...) for a result of about `result_bits`, in place when
// short; otherwise checked, and stoppable.
template <typename Call, typename... Arguments>
auto sized_by_result(double result_bits, Call call, const Arguments&... arguments) {
    if (result_bits < kUncheckedBits) return call(arguments...);
    return run_stoppably(checked_result_seconds(result_bits), call, arguments...);
}

}  // namespace

mpz_class product(const mpz_class& a, const mpz_class& b) {
    return binary_operation(BigWork::Product, a, b, gmp_of_two<mpz_mul>);
}

mpz_class gcd(const mpz_class& a, const mpz_class& b) {
    return binary_operation(BigWork::Gcd, a, b, gmp_of_two<mpz_gcd>);
}

mpz_class quotient(const mpz_class& a, const mpz_class& b) {
    return binary_operation(BigWork::Quotient, a, b, gmp_of_two<mpz_tdiv_q>);
}

mpz_class exact_quotient(const mpz_class& a, const mpz_class& b) {
    return binary_operation(BigWork::Quotient, a, b, gmp_of_two<mpz_divexact>);
}

mpq_class canonical(mpq_class value) {
    const double bits = bits_of(value);
    if (bits < kUncheckedBits) {
        value.canonicalize();
        return value;
    }
    const mpz_class divisor = gcd(value.get_num(), value.get_den());
    if (divisor != 1) {
        value.get_num() = exact_quotient(value.get_num(), divisor);
        value.get_den() = exact_quotient(value.get_den(), divisor);
    }
    if (sgn(value.get_den()) < 0) {
        value.get_num() = -value.get_num();
        value.get_den() = -value.get_den();
    }
    return value;
}

mpz_class power(const mpz_class& base, unsigned long k) {
    auto call = [](const mpz_class& b, unsigned long e) {
        mpz_class p;
        mpz_pow_ui(p.get_mpz_t(), b.get_mpz_t(), e);
        return p;
    };
    // 0, 1 and -1 stay as small as they are.
    const double result_bits = cmpabs_ui(base, 1) <= 0 ? 1 : log2_of_magnitude(base) * static_cast<double>(k) + 1;
    return sized_by_result(result_bits, call, base, k);
}

std::optional<mpz_class> exact_root(const mpz_class& n, unsigned long q) {
    auto call = [](const mpz_class& m, unsigned long degree) {
        mpz_class root;
        const bool exact = mpz_root(root.get_mpz_t(), m.get_mpz_t(), degree) != 0;
        return exact ? std::optional<mpz_class>(std::move(root)) : std::nullopt;
    };
    const double bits = bits_of(n);
    if (bits < kUncheckedBits) return call(n, q);
    return run_stoppably(checked_seconds(BigWork::Root, bits, 0), call, n, q);
}

mpz_class factorial(unsigned long n) {
    auto call = [](unsigned long m) {
        mpz_class f;
        mpz_fac_ui(f.get_mpz_t(), m);
        return f;
    };
    const double result_bits = factorial_bits(static_cast<double>(n));
    return sized_by_result(result_bits, call, n);
}

mpz_class double_factorial(unsigned long n) {
    auto call = [](unsigned long m) {
        mpz_class f;
        mpz_2fac_ui(f.get_mpz_t(), m);
        return f;
    };
    // n!! is about the square root of n!.
    const double result_bits = factorial_bits(static_cast<double>(n)) / 2 + 64;
    return sized_by_result(result_bits, call, n);
}

std::string decimal_text(const mpz_class& value) {
    auto call = [](const mpz_class& v) { return v.get_str(); };
    const double bits = bits_of(value);
    if (bits < kUncheckedBits / 8) return call(value);
    detail::check_decimal_slowly(bits / 3.32, BigWork::DecimalText, false);
    return run_stoppably(estimated_seconds(BigWork::DecimalText, bits), call, value);
}

mpz_class decimal_value(std::string_view digits) {
    auto call = [](const std::string& text) { return mpz_class(text, 10); };
    const double count = static_cast<double>(digits.size());
    if (count < kUncheckedBits / 32) return call(std::string(digits));
    detail::check_decimal_slowly(count, BigWork::DecimalRead, false);
    return run_stoppably(estimated_seconds(BigWork::DecimalRead, 3.33 * count), call, std::string(digits));
}

}  // namespace big
}  // namespace zentrope
