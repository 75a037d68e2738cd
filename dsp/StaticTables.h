// dsp/StaticTables.h: builds the process-wide tables the oscillators read (BlepStepTable,
// BlepRampTable, OscSineTable). The library's load notification calls it before any plug-in
// object exists.
#pragma once

// Any thread. Builds the tables on the first call; later and concurrent calls wait for that
// build and return without touching the tables.
void buildStaticTables();
