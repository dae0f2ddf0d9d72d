// Per-call times of one side of a comparison, kept in storage reserved up
// front so that taking a sample allocates nothing.
#ifndef SEVRINPORT_BENCH_SAMPLES_H
#define SEVRINPORT_BENCH_SAMPLES_H

#include <algorithm>
#include <vector>

class Samples {
public:
    explicit Samples(size_t capacity) { values_.reserve(capacity); }
    void Add(double value) { values_.push_back(value); }
    size_t Size() const { return values_.size(); }
    // Median of what was added (0 when nothing was); reorders the samples.
    double Median() {
        if (values_.empty()) return 0;
        const size_t mid = values_.size() / 2;
        std::nth_element(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(mid), values_.end());
        double upper = values_[mid];
        if (values_.size() % 2 != 0) return upper;
        double lower = *std::max_element(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(mid));
        return (lower + upper) / 2;
    }

private:
    std::vector<double> values_;
};

#endif
