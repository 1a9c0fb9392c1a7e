#pragma once
// A process-wide value built on first use, exactly once: the first thread
// that asks builds it, threads that ask meanwhile wait until it is ready, and
// everyone afterwards reads it without a lock.  It is never freed.
//
// The engine never touches Python, but a Python thread must not wait for a
// build while holding the interpreter lock (another Python thread could be
// kept from running for the whole build).  So the binding layer asks
// `is_ready()` first and, when the value is missing, calls `get()` with the
// lock released; see python/kit/interpreter_lock.hpp.

#include <atomic>
#include <mutex>

namespace zentrope {

template <typename T>
class OnceValue {
public:
    using Builder = T (*)();

    explicit constexpr OnceValue(Builder build) noexcept : build_(build) {}
    OnceValue(const OnceValue&) = delete;
    OnceValue& operator=(const OnceValue&) = delete;

    // Whether `get()` would return at once, without building or waiting.
    bool is_ready() const noexcept { return value_.load(std::memory_order_acquire) != nullptr; }

    // The value; builds it or waits for the thread that is building it.  A
    // build that throws leaves nothing behind, and the next caller retries.
    const T& get() {
        if (const T* value = value_.load(std::memory_order_acquire)) return *value;
        std::lock_guard<std::mutex> building(mutex_);
        if (const T* value = value_.load(std::memory_order_relaxed)) return *value;
        const T* built = new T(build_());
        value_.store(built, std::memory_order_release);
        return *built;
    }

private:
    Builder build_;
    std::mutex mutex_;
    std::atomic<const T*> value_{nullptr};
};

}  // namespace zentrope
