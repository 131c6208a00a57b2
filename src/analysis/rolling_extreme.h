#pragma once
// Highest or lowest value of a sliding window in amortised constant time per bar: a monotonic queue of
// indexes into the caller's array, kept in a ring whose size is a power of two at least the window.
// The front is always the extreme of the indexes pushed and not yet dropped.
#include <cstddef>
#include <vector>

template <bool kHighest>
class RollingExtreme {
public:
    explicit RollingExtreme(size_t window) {
        size_t capacity = 1;
        while (capacity < window) capacity <<= 1;
        ring_.resize(capacity);
        mask_ = capacity - 1;
    }

    // Forgets every index below first. Call before Push so that at most `window` indexes are held.
    void DropBefore(size_t first) {
        while (head_ != tail_ && ring_[head_ & mask_] < first) ++head_;
    }

    // Adds values[index]; index must be greater than every index pushed before.
    void Push(const double* values, size_t index) {
        const double v = values[index];
        while (head_ != tail_ && Dominated(values[ring_[(tail_ - 1) & mask_]], v)) --tail_;
        ring_[tail_ & mask_] = index;
        ++tail_;
    }

    size_t Front() const { return ring_[head_ & mask_]; }
    bool Empty() const { return head_ == tail_; }

private:
    // An older value that the newer one equals or beats can never be the extreme again.
    static bool Dominated(double older, double newer) { return kHighest ? older <= newer : older >= newer; }

    std::vector<size_t> ring_;
    size_t mask_ = 0;
    size_t head_ = 0;
    size_t tail_ = 0;
};
