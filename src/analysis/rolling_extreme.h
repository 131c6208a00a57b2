#pragma once
// Highest or lowest value of a sliding window, bar by bar, in constant time per bar without data-
// dependent branches (van Herk / Gil-Werman). The values are cut into blocks as long as the window. A
// window ending inside block k covers the tail of block k - 1 and the head of block k, so its extreme
// is the extreme of two precomputed parts: the suffix extremes of block k - 1 (computed once per block,
// backwards) and the running extreme of block k. Windows at the very start are clipped at the first
// value. The result is the extreme of exactly the window's values, as a scan of the window would give.
//
// Values is anything indexable by bar number that yields a double: a pointer into a series, or a view
// of one field of bar records.
#include <cstddef>
#include <limits>
#include <vector>

template <bool kHighest, typename Values = const double*>
class RollingExtreme {
public:
    // values must stay valid while bars are read; width >= 1.
    RollingExtreme(Values values, size_t width)
        : values_(values), width_(width), suffix_(width + 1, kIdentity) {}

    // Extreme of values[max(0, i - width + 1)] ... values[i] for i = 0, 1, 2, ... on successive calls.
    double Next() {
        if (pos_ == width_) StartBlock();
        running_ = Better(running_, values_[index_]);
        // suffix_[width] stays the identity, and so does all of suffix_ while the first block runs.
        const double out = Better(suffix_[pos_ + 1], running_);
        ++pos_;
        ++index_;
        return out;
    }

private:
    // The value that never wins: the extreme of it and x is x.
    static constexpr double kIdentity =
        kHighest ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    static double Better(double a, double b) {
        if constexpr (kHighest) {
            return a > b ? a : b;
        } else {
            return a < b ? a : b;
        }
    }

    // Suffix extremes of the block just finished: suffix_[j] = extreme of its values j ... width - 1.
    void StartBlock() {
        const size_t first = index_ - width_;
        double acc = values_[first + width_ - 1];
        suffix_[width_ - 1] = acc;
        for (size_t j = width_ - 1; j-- > 0;) {
            acc = Better(values_[first + j], acc);
            suffix_[j] = acc;
        }
        pos_ = 0;
        running_ = kIdentity;
    }

    Values values_;
    size_t width_;
    std::vector<double> suffix_;
    size_t index_ = 0;  // next value to read
    size_t pos_ = 0;    // its position inside the current block
    double running_ = kIdentity;
};
