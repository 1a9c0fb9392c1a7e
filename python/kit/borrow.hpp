#pragma once
// The borrow counter every object of the module carries.
//
// 0 means free, n > 0 means n shared borrows, -1 one exclusive borrow.  A
// method takes a shared borrow of each of its objects for the whole call; a
// method that changes its receiver takes an exclusive one.  The counter is
// atomic so the protocol also holds when objects pass between threads.

#include <atomic>
#include <cstdint>

#include "kit/python.hpp"

namespace zentrope::py {

class BorrowCounter {
public:
    // Takes a shared borrow; refused while an exclusive borrow is held.
    bool try_share() noexcept {
        std::int64_t current = count_.load(std::memory_order_relaxed);
        do {
            if (current == kExclusive) return false;
        } while (!count_.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                               std::memory_order_relaxed));
        return true;
    }
    void release_shared() noexcept { count_.fetch_sub(1, std::memory_order_release); }

    // Takes the exclusive borrow; refused while any other borrow is held.
    bool try_exclusive() noexcept {
        std::int64_t expected = 0;
        return count_.compare_exchange_strong(expected, kExclusive, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }
    void release_exclusive() noexcept { count_.store(0, std::memory_order_release); }

private:
    static constexpr std::int64_t kExclusive = -1;
    std::atomic<std::int64_t> count_{0};
};

// A shared borrow held for a scope.  Check `held()`: when the borrow was
// refused, RuntimeError "Already mutably borrowed" is set.
class SharedBorrow {
public:
    explicit SharedBorrow(BorrowCounter& counter) noexcept : counter_(&counter) {
        if (!counter.try_share()) {
            counter_ = nullptr;
            PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
        }
    }
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;
    ~SharedBorrow() {
        if (counter_) counter_->release_shared();
    }
    bool held() const noexcept { return counter_ != nullptr; }

private:
    BorrowCounter* counter_;
};

// The exclusive counterpart; refused with RuntimeError "Already borrowed".
class ExclusiveBorrow {
public:
    explicit ExclusiveBorrow(BorrowCounter& counter) noexcept : counter_(&counter) {
        if (!counter.try_exclusive()) {
            counter_ = nullptr;
            PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
        }
    }
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
    ~ExclusiveBorrow() {
        if (counter_) counter_->release_exclusive();
    }
    bool held() const noexcept { return counter_ != nullptr; }

private:
    BorrowCounter* counter_;
};

}  // namespace zentrope::py
