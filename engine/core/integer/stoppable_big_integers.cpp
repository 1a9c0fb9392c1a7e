#include "core/integer/stoppable_big_integers.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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
// Counts the forks that made this process (in the child: one more than in
// its parent), so that a caller sees a fork made while it waited.
std::atomic<unsigned> forks_seen{0};

LeftRunning& left_running() {
    // A child made by fork has no worker threads: it starts with none left
    // running (and a mutex no thread of its own holds).
    static const bool registered = [] {
        left_running_calls = new LeftRunning;
        pthread_atfork(nullptr, nullptr, [] {
            left_running_calls = new LeftRunning;
            forks_seen.fetch_add(1);
        });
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
// A fork made by the poll gives a child with none.
void wait_for_calls_left_running() {
    for (;;) {
        LeftRunning& calls = left_running();
        std::unique_lock lock(calls.mutex);
        if (calls.count == 0) return;
        calls.ended.wait_for(lock, kPollInterval);
        lock.unlock();
        ask_stop_request();
    }
}

// Every signal blocked on the calling thread while it lives: a thread
// started meanwhile starts with them blocked.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

// A worker thread for `call`, with every signal blocked: signals are for
// the thread that waits.  Nothing when no thread can be started.
bool start_worker(const std::shared_ptr<WorkerCall>& call) {
    AllSignalsBlocked blocked;
    try {
        std::thread([call] { run_call(call); }).detach();
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A call whose worker is a thread of the parent process, seen by a child
// forked while its caller waited.  Its lock and its work may be in any
// state the parent's worker left them in: they are kept, untouched, as
// long as the process lives.
void keep_parents_call(std::shared_ptr<WorkerCall> call) {
    static auto* kept = new std::vector<std::shared_ptr<WorkerCall>>;
    kept->push_back(std::move(call));
}

enum class Wait : std::uint8_t { Ended, Forked };

// Waits for `call`, polling the stop request; on a stop the call is left
// behind.  Forked: this process is a child made by the poll.
Wait wait_for(const std::shared_ptr<WorkerCall>& call, unsigned forks_before) {
    const auto forked = [&] { return forks_seen.load() != forks_before; };
    std::unique_lock lock(call->mutex);
    while (!call->ended.wait_for(lock, kPollInterval, [&] { return call->done; })) {
        lock.unlock();
        try {
            ask_stop_request();
        } catch (...) {
            if (forked()) {
                keep_parents_call(call);
                throw;
            }
            lock.lock();
            if (!call->done) {
                call->left_behind = true;
                LeftRunning& calls = left_running();
                std::lock_guard count_lock(calls.mutex);
                ++calls.count;
            }
            throw;
        }
        if (forked()) {
            keep_parents_call(call);
            return Wait::Forked;
        }
        lock.lock();
    }
    if (call->error) std::rethrow_exception(call->error);
    return Wait::Ended;
}

}  // namespace

void run_on_worker(std::shared_ptr<DetachableWork>& work) {
    for (;;) {
        wait_for_calls_left_running();
        const unsigned forks_before = forks_seen.load();
        auto call = std::make_shared<WorkerCall>(work);
        if (!start_worker(call)) {
            // Ctrl-C cannot stop it here: only what it may wait for runs.
            check_work_slowly(work->size, true);
            work->run();
            return;
        }
        if (wait_for(call, forks_before) == Wait::Ended) return;
        work = work->fresh_copy();
    }
}

}  // namespace detail

namespace big {
namespace {

// Below this many bits in all the operation is short and its memory is
// covered by the reserve: it runs in place without asking.
constexpr double kUncheckedBits = kUnaskedBits / kGmpWorkspaceFactor;

int cmpabs_ui(const mpz_class& v, unsigned long u) { return mpz_cmpabs_ui(v.get_mpz_t(), u); }

// log2 of |v| (v non-zero).
double log2_of_magnitude(const mpz_class& v) {
    long exponent = 0;
    const double mantissa = std::fabs(mpz_get_d_2exp(&exponent, v.get_mpz_t()));
    return static_cast<double>(exponent) + std::log2(mantissa);
}

// log2 of n! by Stirling's formula (an upper estimate for n >= 1).
double factorial_bits(double n) { return n <= 1 ? 1 : (n + 0.5) * std::log2(n) - n / std::log(2.0) + 2; }

mpz_ptr gmp_pointer(mpz_class& v) { return v.get_mpz_t(); }
mpz_srcptr gmp_pointer(const mpz_class& v) { return v.get_mpz_t(); }
mpq_ptr gmp_pointer(mpq_class& v) { return v.get_mpq_t(); }
mpq_srcptr gmp_pointer(const mpq_class& v) { return v.get_mpq_t(); }

// A GMP function of two numbers, as a step into its output.
template <typename Number, auto Function>
void gmp_of_two(Number& out, const Number& x, const Number& y) {
    Function(gmp_pointer(out), gmp_pointer(x), gmp_pointer(y));
}

// Function(a, b), in place when short; otherwise checked, and stoppable.
// Of rationals, GMP reduces the result by gcds of the operands' parts, the
// dearest of the work (BigWork::Any).
template <typename Number, auto Function>
Number binary_operation(BigWork work, const Number& a, const Number& b) {
    const double a_bits = bits_of(a), b_bits = bits_of(b);
    if (a_bits + b_bits < kUncheckedBits) {
        Number out;
        gmp_of_two<Number, Function>(out, a, b);
        return out;
    }
    const auto blank = [](const Number&, const Number&) { return detail::blank_output<Number>(); };
    return run_stoppably({work, a_bits, b_bits}, blank, gmp_of_two<Number, Function>, a, b);
}

// A number made from small arguments, of about `result_bits`: in place when
// short; otherwise checked, and stoppable.
template <typename Step, typename... Arguments>
mpz_class sized_by_result(double result_bits, Step step, const Arguments&... arguments) {
    if (result_bits < kUncheckedBits) {
        mpz_class out;
        step(out, arguments...);
        return out;
    }
    return run_stoppably({BigWork::Power, result_bits}, [](const auto&...) { return detail::blank_output<mpz_class>(); },
                         step, arguments...);
}

// An integer root and whether it is exact.
struct Root {
    mpz_class root;
    int exact = 0;
};
void drop_freed_blocks(Root& r) { detail::drop_freed_blocks(r.root); }

}  // namespace

mpz_class product(const mpz_class& a, const mpz_class& b) {
    return binary_operation<mpz_class, mpz_mul>(BigWork::Product, a, b);
}

mpz_class gcd(const mpz_class& a, const mpz_class& b) { return binary_operation<mpz_class, mpz_gcd>(BigWork::Gcd, a, b); }

mpz_class quotient(const mpz_class& a, const mpz_class& b) {
    return binary_operation<mpz_class, mpz_tdiv_q>(BigWork::Quotient, a, b);
}

mpz_class exact_quotient(const mpz_class& a, const mpz_class& b) {
    return binary_operation<mpz_class, mpz_divexact>(BigWork::Quotient, a, b);
}

mpq_class canonical(mpq_class value) {
    if (value.get_den() == 1) return value;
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

mpq_class sum(const mpq_class& a, const mpq_class& b) { return binary_operation<mpq_class, mpq_add>(BigWork::Any, a, b); }

mpq_class product(const mpq_class& a, const mpq_class& b) {
    return binary_operation<mpq_class, mpq_mul>(BigWork::Any, a, b);
}

mpq_class quotient(const mpq_class& a, const mpq_class& b) {
    return binary_operation<mpq_class, mpq_div>(BigWork::Any, a, b);
}

mpz_class power(const mpz_class& base, unsigned long k) {
    auto step = [](mpz_class& out, const mpz_class& b, unsigned long e) {
        mpz_pow_ui(out.get_mpz_t(), b.get_mpz_t(), e);
    };
    // 0, 1 and -1 stay as small as they are.
    const double result_bits = cmpabs_ui(base, 1) <= 0 ? 1 : log2_of_magnitude(base) * static_cast<double>(k) + 1;
    return sized_by_result(result_bits, step, base, k);
}

std::optional<mpz_class> exact_root(const mpz_class& n, unsigned long q) {
    auto step = [](Root& out, const mpz_class& m, unsigned long degree) {
        out.exact = mpz_root(out.root.get_mpz_t(), m.get_mpz_t(), degree);
    };
    const double bits = bits_of(n);
    Root found;
    if (bits < kUncheckedBits)
        step(found, n, q);
    else
        found = run_stoppably({BigWork::Root, bits}, [](const auto&...) { return Root(); }, step, n, q);
    return found.exact ? std::optional<mpz_class>(std::move(found.root)) : std::nullopt;
}

mpz_class factorial(unsigned long n) {
    auto step = [](mpz_class& out, unsigned long m) { mpz_fac_ui(out.get_mpz_t(), m); };
    return sized_by_result(factorial_bits(static_cast<double>(n)), step, n);
}

mpz_class double_factorial(unsigned long n) {
    auto step = [](mpz_class& out, unsigned long m) { mpz_2fac_ui(out.get_mpz_t(), m); };
    // n!! is about the square root of n!.
    return sized_by_result(factorial_bits(static_cast<double>(n)) / 2 + 64, step, n);
}

std::string decimal_text(const mpz_class& value) {
    const double bits = bits_of(value);
    if (bits < kUncheckedBits / 8) return value.get_str();
    // Room for the digits, a sign and the terminating zero, made before the
    // call: GMP writes into it.
    auto make = [](const mpz_class& v) { return std::string(mpz_sizeinbase(v.get_mpz_t(), 10) + 2, '\0'); };
    auto step = [](std::string& out, const mpz_class& v) { mpz_get_str(out.data(), 10, v.get_mpz_t()); };
    std::string text = run_stoppably({BigWork::DecimalText, bits}, make, step, value);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

mpz_class decimal_value(std::string_view digits) {
    const double count = static_cast<double>(digits.size());
    if (count < kUncheckedBits / 32) return mpz_class(std::string(digits), 10);
    auto step = [](mpz_class& out, const std::string& text) { mpz_set_str(out.get_mpz_t(), text.c_str(), 10); };
    return run_stoppably({BigWork::DecimalRead, 3.33 * count},
                         [](const std::string&) { return detail::blank_output<mpz_class>(); }, step, std::string(digits));
}

}  // namespace big
}  // namespace zentrope
