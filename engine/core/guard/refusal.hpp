#pragma once
// Work whose size is known before it starts, and which is out of reach, is
// refused at once: before anything is allocated or changed, instead of
// failing halfway through (or running for hours, or being killed by the
// system).  A size is out of reach when it needs more memory than the
// process can still allocate (memory_headroom), or when it passes one of
// the fixed caps that keep a single step short enough for Ctrl-C, or a
// text that would take too long to write.
//
// A refusal is a std::bad_alloc, so it unwinds like running out of memory
// and is MemoryError at the Python edge, whose message is the refusal's: the
// work refused, the size it asked for, and the bound it passed.  See
// docs/big-numbers-and-memory.md.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace zentrope {

class Refused : public std::bad_alloc {
public:
    explicit Refused(std::string message) : message_(std::make_shared<const std::string>(std::move(message))) {}
    const char* what() const noexcept override { return message_->c_str(); }

private:
    std::shared_ptr<const std::string> message_;  // shared: copying an exception must not throw
};

// A size in bytes as messages write it: "512 bytes", "64 MiB", "1.3 GiB".
std::string byte_text(double bytes);
// A need and the smaller room it was refused against, as messages write
// them: as byte_text does, or, where that would show the same size for both
// (9.4 and 9.1 MiB both "9 MiB"), with the decimals that show the need
// larger ("9.4 MiB", "9.1 MiB").
std::pair<std::string, std::string> byte_texts_apart(double need, double room);
// A whole count in decimal, also one beyond 64 bits (to double precision).
std::string count_text(double count);

// Buffers below this size do not ask the system (asking costs about 10 µs);
// the memory they need is simply allocated, and a failure is MemoryError
// all the same.
inline constexpr double kAskedBytes = double(std::uint64_t{64} << 20);

namespace detail {
// Throws Refused "<work> needs about <bytes>, more than the <room> this
// process can still allocate" when `bytes` exceed memory_headroom().
void refuse_unless_room(double bytes, const std::string& work);
}  // namespace detail

// Throws Refused "<operation> needs <what>: at least <bytes>, more than the
// <room> this process can still allocate" when `bytes` exceed
// memory_headroom(); for results whose size is a lower bound (`what` names
// the thing measured: "the structural text", "a list of up to 10 terms").
void ensure_memory_for(std::string_view operation, std::string_view what, double bytes);

// Throws Refused "<work> needs about <bytes> <what>, more than the <room>
// this process can still allocate" when `bytes` exceed memory_headroom();
// returns that room otherwise.  For work whose memory is forecast from what
// it has built so far (`what`: "more for its entries (16 MiB after 2 of 40
// pivot steps)").
double ensure_room_for_more(std::string_view work, double bytes, std::string_view what);

// Throws Refused "<work> needs more <what> than the <room> this process can
// still allocate: memory ran out <when>", for work that ran out of memory
// where no forecast refused it ("for its entries", "after 2 of 40 pivot
// steps").  To be called once what the work built is released: the room is
// read then, and the message is made in the memory that freed.
[[noreturn]] void refuse_as_run_out_of_memory(std::string_view work, std::string_view what, std::string_view when);

// Texts read as they are written and never held (the structural text that a
// hash reads) are bounded by time, not memory: writing more than this many
// bytes of text takes longer than about a second on a loaded machine, on a
// machine of any size.
inline constexpr double kLongestStreamedText = double(std::uint64_t{256} << 20);

// Throws Refused "<operation> needs <what>: at least <bytes>, more than the
// 256 MiB of text that can be written in about a second" when `bytes`
// exceed kLongestStreamedText.
void ensure_time_for_text(std::string_view operation, std::string_view what, double bytes);

// Before allocating about `bytes` for some work: throws Refused when they do
// not fit in what the process can still allocate.  `describe()` names the
// work for the message ("NTT product of 10 by 20 coefficients"); it is
// called only for sizes that ask.
template <typename Describe>
void ensure_room_for_bytes(double bytes, Describe&& describe) {
    if (bytes < kAskedBytes) return;
    detail::refuse_unless_room(bytes, describe());
}

}  // namespace zentrope
