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
//
// What the worker's call needs it may not get: once its caller is stopped
// the program goes on and may take the memory.  So the call is abandoned
// when an allocation fails inside it (core/guard/abandonable_gmp_call.hpp):
// its blocks are freed and a caller still waiting gets MemoryError naming
// the size.  Where no thread can be started, the call runs in place if
// Ctrl-C may wait for it (longest_uninterrupted_seconds()), and is refused
// otherwise.  A process forked while its caller waits has no worker: the
// child runs the call again on a worker of its own.

#include <gmpxx.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/guard/abandonable_gmp_call.hpp"
#include "core/guard/big_number_memory.hpp"

namespace zentrope {

namespace detail {

// A computation that owns everything it reads and writes.
struct DetachableWork {
    explicit DetachableWork(BigWorkSize size) : size(size) {}
    virtual ~DetachableWork() = default;
    // Throws the Refused of running out of memory inside it.
    virtual void run() = 0;
    // The same computation not yet run, from the operands alone.
    virtual std::shared_ptr<DetachableWork> fresh_copy() const = 0;
    const BigWorkSize size;
};

// Runs work->run() on a worker thread while the calling thread polls its
// stop request; rethrows what run() threw.  In a child forked during the
// wait, `work` is replaced by its fresh copy, run there.  Runs it in place
// when no thread can be started, or refuses it.
void run_on_worker(std::shared_ptr<DetachableWork>& work);

// After an abandoned call, the numbers it wrote point to blocks freed with
// the call's: they are set up afresh, holding none.
inline void drop_freed_blocks(mpz_class& v) { mpz_init(v.get_mpz_t()); }
inline void drop_freed_blocks(mpq_class& v) {
    mpz_init(v.get_num_mpz_t());
    mpz_init(v.get_den_mpz_t());
}
inline void drop_freed_blocks(std::string&) {}

// step(out, args...) on copies of the arguments, into an output that
// make(args...) prepares before the call: it holds no GMP block, so that
// the call can be abandoned.
template <typename Make, typename Step, typename... Args>
struct CallOnCopies final : DetachableWork {
    using Out = std::invoke_result_t<Make&, const Args&...>;
    CallOnCopies(BigWorkSize size, Make make, Step step, const Args&... args)
        : DetachableWork(size), make(make), step(step), args(args...), out(make(args...)) {}
    void run() override {
        const std::size_t failed_bytes = run_abandonably(&step_on_copies, this);
        if (failed_bytes == 0) return;
        drop_freed_blocks(out);
        refuse_after_running_out(size, static_cast<double>(failed_bytes));
    }
    std::shared_ptr<DetachableWork> fresh_copy() const override {
        return std::apply([this](const Args&... a) { return std::make_shared<CallOnCopies>(size, make, step, a...); },
                          args);
    }
    // Only the step runs between the jump out of GMP and its target: no
    // frame here holds anything to destroy.
    static void step_on_copies(void* self) {
        auto& call = *static_cast<CallOnCopies*>(self);
        std::apply([&call](const Args&... a) { call.step(call.out, a...); }, call.args);
    }
    Make make;
    Step step;
    std::tuple<Args...> args;
    Out out;
};

// An output of one GMP call that holds no block yet.
template <typename Number>
Number blank_output() {
    Number out;
    if constexpr (std::is_same_v<Number, mpq_class>) {
        mpz_clear(out.get_den_mpz_t());  // mpq_init gives the denominator a block
        mpz_init(out.get_den_mpz_t());
    }
    return out;
}

}  // namespace detail

// step(out, args...) into out = make(args...), an operation of `size`:
// refused when it does not fit or takes longer than any use; in place
// below kStoppableSeconds, else on a worker thread on copies of `args`, so
// that a stop request ends the wait (StopRequested).  `step` runs GMP
// functions on the numbers it is given, reads nothing else and holds
// nothing to destroy in its own frame, since the call may be abandoned
// from inside GMP (core/guard/abandonable_gmp_call.hpp); `make` prepares
// an output that holds no GMP block (blank_output).
template <typename Make, typename Step, typename... Args>
auto run_stoppably(const BigWorkSize& size, Make make, Step step, const Args&... args) {
    if (detail::check_work_slowly(size, false) < kStoppableSeconds) {
        auto out = make(args...);
        step(out, args...);
        return out;
    }
    using Call = detail::CallOnCopies<Make, Step, Args...>;
    std::shared_ptr<detail::DetachableWork> work = std::make_shared<Call>(size, make, step, args...);
    detail::run_on_worker(work);
    return std::move(static_cast<Call&>(*work).out);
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
// Sums, products and quotients (b non-zero) of canonical rationals, in
// lowest terms.
mpq_class sum(const mpq_class& a, const mpq_class& b);
mpq_class product(const mpq_class& a, const mpq_class& b);
mpq_class quotient(const mpq_class& a, const mpq_class& b);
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
