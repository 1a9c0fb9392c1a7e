#pragma once
// How much more memory this process can allocate before an allocation fails
// or the system steps in: the least of what its address-space and data-size
// limits leave (RLIMIT_AS, RLIMIT_DATA), what the machine has available
// (MemAvailable plus free swap) and what its container's memory limit
// leaves (cgroup v2 or v1: the least that the limits of the process's own
// group and of every group above it leave, so that a systemd MemoryMax or a
// container's limit is met as MemoryError rather than by the OOM killer),
// plus the memory freed inside the allocator that it keeps for reuse.
//
// Reading it costs a few system calls, so the big-number checks ask only
// before large operations.

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrope {

// Bytes; UINT64_MAX when nothing limits the process (or nothing can be read).
std::uint64_t memory_headroom();

// memory_headroom() where only whether `bytes` fit matters: the memory free
// inside the allocator, whose count walks the allocator's free blocks
// (milliseconds when hundreds of thousands of small blocks are free), is
// counted only when the rest falls short of `bytes`.
std::uint64_t memory_headroom_for(double bytes);

// memory_headroom_for(bytes) for one block of `bytes`, as one big number
// takes: the memory free inside the allocator lies in pieces, and a block
// larger than the largest of them needs new memory all the same.  Where
// only that memory would make the block fit, whether it does is asked by
// allocating the block and freeing it again; when it does not, the room is
// what the system alone leaves.
std::uint64_t memory_headroom_for_block(double bytes);

// The cgroups' part of it, read from the given places: `self_cgroup` is the
// text of /proc/self/cgroup, `unified_root` where the v2 hierarchy is
// mounted (memory.max, memory.current), `memory_root` where v1's memory
// controller is (memory.limit_in_bytes, memory.usage_in_bytes).  Bytes;
// UINT64_MAX when no group has a limit.
std::uint64_t cgroup_headroom_from(std::string_view self_cgroup, const std::string& unified_root,
                                   const std::string& memory_root);

}  // namespace zentrope
