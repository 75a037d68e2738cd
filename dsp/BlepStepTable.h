// dsp/BlepStepTable.h: band-limited step correction, 129 rows x 16 taps, built at library load.
// Row r holds the step at k - 8 + (r + 0.5) / 128 samples from the discontinuity, k = 0..15.
#pragma once

#include "dsp/BlepRows.h"

class BlepStepTable : public BlepRows<BlepStepTable> {
public:
    // Fills the table; buildStaticTables() calls it once before any reader exists.
    static void build();
};
