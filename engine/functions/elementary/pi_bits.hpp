#pragma once
// π to as many bits as a computation needs, as a big integer.
//
// The periodic functions of an exact number reduce it by multiples of π/2,
// which takes as many bits of π as the number has before its point, and
// more: no fixed constant serves every argument.  π is computed with GMP
// integers by the Chudnovsky series (about 47 bits a term, the terms
// combined by binary splitting) and kept, so that a later call at no more
// bits only shifts it.

#include <gmpxx.h>

#include <cstdint>

namespace zentrope::functions {

// π·2^bits to within two units (an integer).  The first call at a given
// size computes π to somewhat more bits than asked and keeps it for every
// thread; the computation polls the stop request, and its big products
// are the checked ones of core/integer/stoppable_big_integers.hpp (it may
// throw StopRequested or Refused, and keeps nothing then).
mpz_class pi_scaled(std::uint64_t bits);

}  // namespace zentrope::functions
