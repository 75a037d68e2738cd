// dsp/TanhTable.cpp: the ladder filters' tanh table.
#include "dsp/TanhTable.h"

#include <cmath>

alignas(16) float TanhTable::values[TanhTable::kSize];
alignas(16) TanhTable::Segment TanhTable::segments[TanhTable::kSegments];
alignas(16) TanhTable::SegmentSingle TanhTable::segmentsSingle[TanhTable::kSegments];

void TanhTable::build() {
    // A function-local static gives a once-only, thread-safe build.
    static const bool built = [] {
        // Entry k is tanh((k - kZero) / 128), computed in double and rounded once to float.
        for (int k = 0; k < kSize; ++k)
            values[k] = static_cast<float>(std::tanh((k - kZero) / static_cast<double>(kUnitsPerOne)));
        for (int k = 0; k < kSegments; ++k) {
            // Segment k spans entries k and k + 1, so kSize - 1 segments end at the last entry.
            // The double slope comes from the float entries already stored.
            segments[k] = {values[k], static_cast<double>(values[k + 1]) - values[k]};
            segmentsSingle[k] = {values[k], values[k + 1] - values[k]};
        }
        return true;
    }();
    (void)built;
}
