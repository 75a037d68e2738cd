// dsp/BlepRows.h: the 129 x 16 row layout the oscillators read both correction tables in.
// Each table derives from it once (the template gives each its own storage).
#pragma once

#include "dsp/BlepPrototypes.h"

template <class Table>
class BlepRows {
public:
    static constexpr int kRows = kBlepRows;
    static constexpr int kTaps = kBlepTaps;

    // Any thread, after the table is built. The 16 taps of row r; r is clamped to 0..128.
    static const float* row(int r) noexcept { return rows[r < 0 ? 0 : (r > kRows - 1 ? kRows - 1 : r)]; }
    static float at(int r, int k) noexcept { return row(r)[k < 0 ? 0 : (k > kTaps - 1 ? kTaps - 1 : k)]; }

protected:
    // Fills the rows from a prototype; called once before any reader exists.
    static void fillFrom(const double* prototype) { fillBlepRows(prototype, rows); }

private:
    alignas(16) static inline float rows[kRows][kTaps] = {};
};
