// dsp/ShaperTables.h: the shaper's curves as process-wide tables, built once at the first voice
// construction by buildShaperTables and read-only afterwards. The warm amplifier also reads
// TransistorTable.
#pragma once

// tanh in table units: entry k = tanh((k - 2048) / 128). Its own copy, apart from TanhTable.
struct TransistorTable {
    static constexpr int kSize = 4100;
    static constexpr int kZero = 2048;
    alignas(16) static float values[kSize];
};

// The asymmetric diode clipper: entry k = DiodeTable::curve((k - 1024) / 128).
struct DiodeTable {
    static constexpr int kSize = 2050;
    static constexpr int kZero = 1024;
    alignas(16) static float values[kSize];
    // The clipper's transfer curve, solved by Newton's method (double precision).
    static double curve(double x);
};

// Sine fold: entry k = sin(k * pi / 128) with single-precision pi; one period is 256 entries.
struct SineShapeTable {
    static constexpr int kSize = 2050;
    static constexpr int kPeriod = 256;
    static constexpr int kZero = 1024;  // the scalar path reads around this entry
    alignas(16) static float values[kSize];
};

// Any thread. Builds the three tables and detects the vector unit on the first call; later and
// concurrent calls wait for that build and return.
void buildShaperTables();
