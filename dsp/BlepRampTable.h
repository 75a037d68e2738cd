// dsp/BlepRampTable.h: band-limited ramp (slope-change) correction, 129 rows x 16 taps.
// Same layout as BlepStepTable; values are in samples and return to 0 at both ends.
#pragma once

#include "dsp/BlepPrototypes.h"

class BlepRampTable {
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
