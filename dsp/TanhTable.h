// dsp/TanhTable.h: tanh in "table units" for the ladder filters: entry k = tanh((k - 2048) / 128).
// Built by the first LadderFilter::init and read-only afterwards.
#pragma once

struct TanhTable {
    static constexpr int kSize = 4100;
    static constexpr int kZero = 2048;           // index that stands for argument 0
    static constexpr float kUnitsPerOne = 128.0f; // one index step is 1/128

    // Any thread. Fills the table on the first call; later and concurrent calls wait for that
    // build and return without touching it.
    static void build();

    alignas(16) static float values[kSize];
};
