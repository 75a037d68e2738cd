// dsp/BlepStepTable.h: band-limited step correction, 129 rows x 16 taps, built at library load.
// Row r holds the step at k - 8 + (r + 0.5) / 128 samples from the discontinuity, k = 0..15.
#pragma once

#include "dsp/BlepPrototypes.h"

class BlepStepTable {
public:
    static constexpr int kRows = kBlepRows;
    static constexpr int kTaps = kBlepTaps;

    // Fills the table; buildStaticTables() calls it once before any reader exists.
    static void build();

    // Any thread, after build. The 16 taps of row r; r is clamped to 0..128.
    static const float* row(int r) noexcept {
        return rows[r < 0 ? 0 : (r > kRows - 1 ? kRows - 1 : r)];
    }
    static float at(int r, int k) noexcept { return row(r)[k < 0 ? 0 : (k > kTaps - 1 ? kTaps - 1 : k)]; }

private:
    alignas(16) static inline float rows[kRows][kTaps] = {};
};
