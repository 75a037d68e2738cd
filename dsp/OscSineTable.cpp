// dsp/OscSineTable.cpp: fills the sine table in double precision, rounded once to float.
#include "dsp/OscSineTable.h"

#include <cmath>

void OscSineTable::build() {
    for (int i = 0; i < kEntries; ++i) entries[i] = static_cast<float>(std::sin(i * 6.28318 / kSize));
}
