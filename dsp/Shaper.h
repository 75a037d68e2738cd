// dsp/Shaper.h: the voice's memoryless waveshaper (DistMode curves, DistDrive gain).
#pragma once

#include <cstdint>

#include "dsp/ShaperTables.h"

class Shaper {
public:
    // Curves (the DistMode values).
    enum Mode : std::int32_t { kOff = 0, kTransistor = 1, kDiode = 2, kClip = 3, kSine = 4, kRectified = 5 };

    // Audio thread. Shapes in place; count may be 0. Values of mode outside 0..5 are clamped.
    // Needs buildShaperTables. Takes the vector path when VectorUnit::available().
    void processBlock(float* buffer, int count) const noexcept;
    // The same with a forced path (tests and benchmarks compare them).
    void processScalar(float* buffer, int count) const noexcept;
    void processVector(float* buffer, int count) const noexcept;

    std::int32_t mode = kOff;  // curve, assigned by the engine once per block
    float drive = 1.0f;        // linear input gain, 10^DistDrive
};
