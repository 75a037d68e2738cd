// dsp/TanhTable.cpp: the ladder filters' tanh table.
#include "dsp/TanhTable.h"

#include <cmath>

alignas(16) float TanhTable::values[TanhTable::kSize];

void TanhTable::build() {
    // A function-local static gives a once-only, thread-safe build.
    static const bool built = [] {
        for (int k = 0; k < kSize; ++k)
            values[k] = static_cast<float>(std::tanh((k - kZero) / static_cast<double>(kUnitsPerOne)));
        return true;
    }();
    (void)built;
}
