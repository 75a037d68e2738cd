// dsp/TanhTable.h: tanh in "table units" for the ladder filters: entry k = tanh((k - 2048) / 128).
// Built by the first LadderFilter::init and read-only afterwards.
#pragma once

struct TanhTable {
    static constexpr int kSize = 4100;
    static constexpr int kZero = 2048;             // index that stands for argument 0
    static constexpr float kUnitsPerOne = 128.0f;  // one index step is 1/128

    // Any thread. Fills the table on the first call; later and concurrent calls wait for that
    // build and return without touching it.
    static void build();

    alignas(16) static float values[kSize];

    // The same entries as segments: {values[k], values[k + 1] - values[k]}. Adjacent entries are
    // close enough that the difference is exact in single precision, so base + slope * f is
    // the interpolation over `values` bit for bit, in any rounding mode, with one load and no
    // subtraction on the filter's dependency chain. Double for the single-voice kernel, single
    // for the voice pair.
    struct Segment {
        double base, slope;
    };
    struct SegmentSingle {
        float base, slope;
    };
    static constexpr int kSegments = kSize - 1;
    alignas(16) static Segment segments[kSegments];
    alignas(16) static SegmentSingle segmentsSingle[kSegments];
};
