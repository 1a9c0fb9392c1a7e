#pragma once
// Work whose result is known to be too large for memory is refused before
// it starts, with a message that says what was refused, the size it asked
// for and the bound it exceeds.  A MemoryRefusal is a std::bad_alloc, so it
// unwinds like any failed allocation (nothing is changed) and the Python
// edge raises MemoryError with its message.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace zentrope {

class MemoryRefusal : public std::bad_alloc {
public:
    explicit MemoryRefusal(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// "13.2 GB", "512 bytes": a byte count as people read it.
std::string byte_count_text(std::uint64_t bytes);

// Throws MemoryRefusal unless `bytes` fit in what the process can still
// allocate (memory_headroom).  The message reads "<operation> needs <what>:
// at least <size>, more than the <bound> that memory can still hold", so
// `what` names the thing measured ("the structural text", "a list of up to
// 2092278988800 terms").
void ensure_memory_for(std::string_view operation, std::string_view what, std::uint64_t bytes);

}  // namespace zentrope
