#pragma once
// Big-integer operations that Ctrl-C can stop, whatever their size.
//
// One GMP call cannot be interrupted: a gcd of two numbers of ten million
// digits is six seconds of one call, a product of a billion digits a minute.
// These operations check the memory and the time of the work first
// (core/guard/big_number_memory.hpp: refused when it cannot fit, or takes
// longer than any use), then run a call estimated at more than
// kStoppableSeconds on a worker thread, on copies of its operands, while
// the caller waits and polls its stop request.  On a stop the caller
// unwinds at once with StopRequested and the worker finishes alone,
// freeing everything it made; the next long operation waits for it first
// (polling too), so at most one such call runs behind the caller's back.
// Shorter calls run in place, as GMP's own operators would.

#include <gmpxx.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/guard/big_number_memory.hpp"

namespace zentrope {

namespace detail {

// A computation that owns everything it reads and writes.
struct DetachableWork {
    virtual ~DetachableWork() = default;
    virtual void run() = 0;
};

// Runs work->run() on a worker thread while the calling thread polls its
// stop request; rethrows what run() threw.  Runs it in place when no thread
// can be started.
void run_on_worker(const std::shared_ptr<DetachableWork>& work);

template <typename F, typename... Args>
struct CallOnCopies final : DetachableWork {
    using Result = std::invoke_result_t<F&, const Args&...>;
    CallOnCopies(F f, const Args&... args) : f(std::move(f)), args(args...) {}
    void run() override {
        result.emplace(std::apply([this](const Args&... a) { return f(a...); }, args));
    }
    F f;
    std::tuple<Args...> args;
    std::optional<Result> result;
};

}  // namespace detail

// f(args...), a computation on big numbers estimated at `seconds`: in place
// below kStoppableSeconds, else on a worker thread on copies of `args`, so
// that a stop request ends the wait (StopRequested).  `f` must read nothing
// but its arguments.
template <typename F, typename... Args>
auto run_stoppably(double seconds, F f, const Args&... args) {
    if (seconds < kStoppableSeconds) return f(args...);
    auto work = std::make_shared<detail::CallOnCopies<F, Args...>>(std::move(f), args...);
    detail::run_on_worker(work);
    return std::move(*work->result);
}

// Checked (memory and time beyond any use, as the Refused of
// big_number_memory.hpp) and stoppable.
namespace big {

mpz_class product(const mpz_class& a, const mpz_class& b);
// Non-negative; gcd(0, 0) = 0.
mpz_class gcd(const mpz_class& a, const mpz_class& b);
// a / b rounded toward zero; b non-zero.
mpz_class quotient(const mpz_class& a, const mpz_class& b);
// a / b where b divides a.
mpz_class exact_quotient(const mpz_class& a, const mpz_class& b);
// value in lowest terms with a positive denominator (non-zero).
mpq_class canonical(mpq_class value);
// base^k.
mpz_class power(const mpz_class& base, unsigned long k);
// The q-th root of n >= 0 (q >= 1) when n is a perfect q-th power.
std::optional<mpz_class> exact_root(const mpz_class& n, unsigned long q);
// n! and n!! (n·(n−2)···).
mpz_class factorial(unsigned long n);
mpz_class double_factorial(unsigned long n);

// Decimal text: written with a leading "-" for negative values; read from
// one or more ASCII digits.
std::string decimal_text(const mpz_class& value);
mpz_class decimal_value(std::string_view digits);

}  // namespace big

}  // namespace zentrope
