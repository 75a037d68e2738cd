// dsp/BlepRampTable.h: band-limited ramp (slope-change) correction, 129 rows x 16 taps.
// Same layout as BlepStepTable; values are in samples and return to 0 at both ends.
#pragma once

#include "dsp/BlepRows.h"

class BlepRampTable : public BlepRows<BlepRampTable> {
public:
    // Fills the table; buildStaticTables() calls it once before any reader exists.
    static void build();
};
