#pragma once
// How much more memory this process can allocate before an allocation fails
// or the system steps in: the least of what its address-space and data-size
// limits leave (RLIMIT_AS, RLIMIT_DATA), what the machine has available
// (MemAvailable plus free swap) and what its container's memory limit
// leaves (cgroup v2 or v1, as seen from inside the container).
//
// Reading it costs a few system calls, so the big-number checks ask only
// before large operations.

#include <cstdint>

namespace zentrope {

// Bytes; UINT64_MAX when nothing limits the process (or nothing can be read).
std::uint64_t memory_headroom();

}  // namespace zentrope
