#pragma once
// A stack whose first few entries live inside it: the explicit stacks of the
// iterative tree walks that run for almost every comparison (canonical
// order, structural text order) are a level or two deep nearly always, and
// then allocate nothing.

#include <cstddef>
#include <vector>

namespace zentrope {

template <typename T, std::size_t Inline>
class InlineStack {
public:
    bool empty() const { return size_ == 0; }
    T& back() { return size_ <= Inline ? inline_[size_ - 1] : spill_.back(); }
    void push(const T& item) {
        if (size_ < Inline)
            inline_[size_] = item;
        else
            spill_.push_back(item);
        ++size_;
    }
    void pop() {
        if (size_ > Inline) spill_.pop_back();
        --size_;
    }

private:
    T inline_[Inline];
    std::vector<T> spill_;
    std::size_t size_ = 0;
};

}  // namespace zentrope
