// Memory for expression nodes.  Simplification builds and drops nodes by the
// thousand (intermediate sums and products, numbers folded away), so each
// thread keeps the memory of the nodes it freed on a stack of its own and
// builds its next nodes there: a push and a pop instead of the general
// allocator's bookkeeping.  The stack is bounded, and given back when the
// thread ends.  A node freed on another thread than the one that built it
// simply joins that thread's stack (all of it is general-allocator memory).
// Under AddressSanitizer every node goes to the general allocator, so that
// the sanitizer sees each one freed.

#include <cstdint>
#include <new>

#include "core/expression/expression.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ZENTROPE_CACHE_NODES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTROPE_CACHE_NODES 0
#endif
#endif
#ifndef ZENTROPE_CACHE_NODES
#define ZENTROPE_CACHE_NODES 1
#endif

namespace zentrope::detail {
namespace {

// About 400 KiB of nodes at most per thread.
constexpr std::uint32_t kCachedNodes = 4096;

struct FreeNode {
    FreeNode* next;
};

struct NodeCache {
    FreeNode* top = nullptr;
    std::uint32_t count = 0;
    bool closed = false;  // the thread is ending: no more caching
};

// Initial-exec: a push or pop reads it with one instruction, also from the
// dynamically loaded module (a few bytes of static TLS).
[[gnu::tls_model("initial-exec")]] constinit thread_local NodeCache node_cache;

// Gives the cached memory back when its thread ends.  Constructed (and its
// destructor registered) on the first node a thread caches.
struct CacheRelease {
    bool registered = true;
    ~CacheRelease() {
        node_cache.closed = true;
        while (FreeNode* node = node_cache.top) {
            node_cache.top = node->next;
            ::operator delete(node, sizeof(Node));
        }
        node_cache.count = 0;
    }
};
thread_local CacheRelease cache_release;

// Reading cache_release constructs it on the thread's first read, which
// registers its destructor: then the cache is given back at the thread's end.
bool release_registered() { return cache_release.registered; }

}  // namespace

void* Node::operator new(std::size_t size) {
    if (ZENTROPE_CACHE_NODES && size == sizeof(Node) && node_cache.top) {
        FreeNode* node = node_cache.top;
        node_cache.top = node->next;
        --node_cache.count;
        return node;
    }
    return ::operator new(size);
}

void Node::operator delete(void* memory, std::size_t size) noexcept {
    NodeCache& cache = node_cache;
    if (ZENTROPE_CACHE_NODES && size == sizeof(Node) && cache.count < kCachedNodes && !cache.closed) {
        if (cache.count == 0 && !release_registered()) return ::operator delete(memory, size);
        auto* node = static_cast<FreeNode*>(memory);
        node->next = cache.top;
        cache.top = node;
        ++cache.count;
        return;
    }
    ::operator delete(memory, size);
}

}  // namespace zentrope::detail
