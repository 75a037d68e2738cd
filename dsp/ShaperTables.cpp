// dsp/ShaperTables.cpp: builds the shaper's tables; the diode clipper is solved here, once.
#include "dsp/ShaperTables.h"

#include <algorithm>
#include <cmath>

#include "dsp/VectorUnit.h"

alignas(16) float TransistorTable::values[TransistorTable::kSize];
alignas(16) float DiodeTable::values[DiodeTable::kSize];
alignas(16) float SineShapeTable::values[SineShapeTable::kSize];

double DiodeTable::curve(double x) {
    // A diode with a series resistor: the drop across the resistor is the output. The two
    // halves use slightly different diodes, which makes the clipper asymmetric.
    const bool positive = x >= 0.0;
    const double v = 2.0 / 3.0 * std::fabs(x);
    const double thermal = positive ? 0.048 : 0.05;
    const double drop = positive ? 0.384 : 0.4;
    constexpr double kSaturation = 6e-9;
    constexpr double kSeries = 10000.0;

    // Newton's method on the loop equation, starting from the ideal diode's current.
    double current = std::max((v - drop) / kSeries, 1e-12);
    for (int step = 0; step < 12; ++step) {
        const double f = thermal * std::log((current + kSaturation) / kSaturation) + kSeries * current - v;
        const double slope = thermal / (current + kSaturation) + kSeries;
        const double next = std::max(current - f / slope, 1e-13);
        const bool settled = std::fabs(next - current) < 0.001 * next;
        current = next;
        if (settled) break;
    }
    return (positive ? 1.5 : -1.5) * (v - kSeries * current);
}

void buildShaperTables() {
    // A function-local static gives a once-only, thread-safe build.
    static const bool built = [] {
        for (int k = 0; k < TransistorTable::kSize; ++k)
            TransistorTable::values[k] = static_cast<float>(std::tanh((k - TransistorTable::kZero) / 128.0));
        for (int k = 0; k < DiodeTable::kSize; ++k)
            DiodeTable::values[k] = static_cast<float>(DiodeTable::curve((k - DiodeTable::kZero) / 128.0));
        const double pi = 3.1415927f;  // the single-precision pi, as the fold has always used
        for (int k = 0; k < SineShapeTable::kSize; ++k)
            SineShapeTable::values[k] = static_cast<float>(std::sin(k * 0.0078125 * pi));
        VectorUnit::available();  // detect now, not on the audio thread
        return true;
    }();
    (void)built;
}
