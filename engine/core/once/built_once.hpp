#pragma once
// A process-wide table built on first use, exactly once, and never freed.
//
// The first caller builds it; callers that arrive meanwhile wait until it is
// ready; every later read is one atomic load and takes no lock.  A build that
// throws (out of memory) leaves the table unbuilt, and the next caller tries
// again.  `is_built` lets a caller that must not block while holding
// something (the Python binding holds the interpreter lock) find out first
// whether `get` could wait, and step aside while it does.
//
// Instances are constant-initialised, so a `BuiltOnce` at namespace scope is
// ready before any code runs and no start-up order matters.

#include <atomic>
#include <mutex>

namespace zentrope {

template <typename T>
class BuiltOnce {
public:
    using Builder = T (*)();

    explicit constexpr BuiltOnce(Builder build) noexcept : build_(build) {}
    BuiltOnce(const BuiltOnce&) = delete;
    BuiltOnce& operator=(const BuiltOnce&) = delete;

    bool is_built() const noexcept { return value_.load(std::memory_order_acquire) != nullptr; }

    // The table, built by this call when no thread has built it yet.
    const T& get() {
        if (const T* value = value_.load(std::memory_order_acquire)) return *value;
        std::lock_guard<std::mutex> building(building_);
        if (!value_.load(std::memory_order_relaxed)) value_.store(new T(build_()), std::memory_order_release);
        return *value_.load(std::memory_order_relaxed);
    }

private:
    Builder build_;
    std::mutex building_;
    // Owned, and deliberately never deleted: readers may hold references
    // until the process ends.
    std::atomic<const T*> value_{nullptr};
};

}  // namespace zentrope
