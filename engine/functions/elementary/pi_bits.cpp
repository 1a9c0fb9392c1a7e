#include "functions/elementary/pi_bits.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"

namespace zentrope::functions {
namespace {

// π = 426880·√10005 / Σ_k (-1)^k (6k)! (13591409 + 545140134·k) /
// ((3k)! (k!)^3 640320^(3k)).  The sums of terms a to b - 1 over the
// common denominator, by binary splitting: p and q are the products of
// the ratios of successive terms' numerators and denominators, t the sum.
struct Split {
    mpz_class p, q, t;
};

constexpr unsigned long kLinearA = 13591409;
constexpr unsigned long kLinearB = 545140134;
constexpr double kBitsPerTerm = 47.11;  // log2(640320^3 / 1728)

Split term(unsigned long k) {
    static const mpz_class kCubeOver24("10939058860032000");  // 640320^3 / 24
    Split s;
    s.p = 6 * k - 5;
    s.p *= 2 * k - 1;
    s.p *= 6 * k - 1;
    s.q = k;
    s.q *= k;
    s.q *= k;
    s.q *= kCubeOver24;
    s.t = s.p * (kLinearA + kLinearB * k);
    if (k % 2 == 1) s.t = -s.t;
    return s;
}

// The terms a to b - 1 (a >= 1).
Split split(unsigned long a, unsigned long b) {
    if (b - a == 1) return term(a);
    const unsigned long m = a + (b - a) / 2;
    Split left = split(a, m);
    Split right = split(m, b);
    // Counted by the operands' size, so that the products near the root,
    // which take milliseconds, are polled as often as the short ones below.
    poll_stop_request_for_bits(bits_of(left.p) + bits_of(left.q) + bits_of(left.t) + bits_of(right.q) + bits_of(right.t));
    Split s;
    s.p = big::product(left.p, right.p);
    s.q = big::product(left.q, right.q);
    s.t = big::product(right.q, left.t) + big::product(left.p, right.t);
    return s;
}

// floor(sqrt(v)) for v >= 0, stoppable where it is long.
mpz_class square_root(const mpz_class& v) {
    auto step = [](mpz_class& out, const mpz_class& x) { mpz_sqrt(out.get_mpz_t(), x.get_mpz_t()); };
    const auto blank = [](const mpz_class&) { return detail::blank_output<mpz_class>(); };
    return run_stoppably({BigWork::Root, bits_of(v)}, blank, step, v);
}

// π·2^bits to within two units: the series to 2^-(bits + 64), every
// rounding below a unit of 2^-(bits + 32), the guard bits cut off last.
mpz_class computed_pi(std::uint64_t bits) {
    constexpr std::uint64_t kGuard = 32;
    const std::uint64_t precision = bits + kGuard;
    const auto terms = static_cast<unsigned long>(static_cast<double>(precision + 32) / kBitsPerTerm) + 2;
    Split s = split(1, terms);
    // Only the ratio t/q counts: both are cut to the bits it needs.
    const auto q_bits = static_cast<std::uint64_t>(bit_length(s.q));
    if (q_bits > precision + 64) {
        const mp_bitcnt_t cut = q_bits - (precision + 64);
        mpz_tdiv_q_2exp(s.q.get_mpz_t(), s.q.get_mpz_t(), cut);
        mpz_tdiv_q_2exp(s.t.get_mpz_t(), s.t.get_mpz_t(), cut);
    }
    ensure_room_for_bits(kGmpWorkspaceFactor * 4.0 * static_cast<double>(precision));
    mpz_class radicand = 10005;
    radicand <<= 2 * precision;
    const mpz_class root = square_root(radicand);  // √10005·2^precision
    const mpz_class numerator = big::product(mpz_class(root * 426880), s.q);
    const mpz_class denominator = s.q * kLinearA + s.t;
    mpz_class pi = big::quotient(numerator, denominator);
    pi >>= kGuard;
    return pi;
}

// The most precise π computed so far, shared by every thread: computed
// outside the lock, so that no thread waits through another's computation
// (two may compute it at once; the more precise is kept), and read under
// it as one pointer.  Never destroyed: a thread may read it while the
// process exits.
struct KeptPi {
    std::mutex mutex;
    std::shared_ptr<const mpz_class> value;  // π·2^bits
    std::uint64_t bits = 0;
};

KeptPi& kept_pi() {
    static KeptPi* const kept = new KeptPi;
    return *kept;
}

}  // namespace

mpz_class pi_scaled(std::uint64_t bits) {
    KeptPi& kept = kept_pi();
    std::shared_ptr<const mpz_class> value;
    std::uint64_t value_bits = 0;
    {
        std::lock_guard lock(kept.mutex);
        value = kept.value;
        value_bits = kept.bits;
    }
    if (!value || value_bits < bits) {
        // A quarter more than asked, so that arguments growing a little at a
        // time do not compute π again at every call.
        value_bits = std::max<std::uint64_t>(1024, (bits + bits / 4 + 63) / 64 * 64);
        value = std::make_shared<const mpz_class>(computed_pi(value_bits));
        std::lock_guard lock(kept.mutex);
        if (kept.bits < value_bits) {
            kept.value = value;
            kept.bits = value_bits;
        }
    }
    mpz_class scaled;
    mpz_tdiv_q_2exp(scaled.get_mpz_t(), value->get_mpz_t(), value_bits - bits);
    return scaled;
}

}  // namespace zentrope::functions
