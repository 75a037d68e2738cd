// dsp/StaticTables.cpp: the once-per-process builder of the load-time tables.
#include "dsp/StaticTables.h"

#include "dsp/BlepRampTable.h"
#include "dsp/BlepStepTable.h"
#include "dsp/OscSineTable.h"

namespace {

bool buildAll() {
    BlepStepTable::build();
    BlepRampTable::build();
    OscSineTable::build();
    return true;
}

}  // namespace

void buildStaticTables() {
    // A function-local static is initialised exactly once, even with concurrent callers, so a
    // second load notification (or a test) never rewrites a table another thread is reading.
    static const bool built = buildAll();
    (void)built;
}
