// dsp/BlepPrototypes.h: the 2048-entry step and ramp kernel prototypes and their row layout.
// The prototypes are generated constant data (tools/blepgen); the tables the oscillators read
// are converted from them once at library load.
#pragma once

constexpr int kBlepPrototypeSize = 2048;
constexpr int kBlepRows = 129;  // fraction rows 0..128, in 1/128 of a sample
constexpr int kBlepTaps = 16;   // taps per row, 8 before and 8 after the discontinuity

// Band-limited unit step: rises from 0 to 1, crossing 0.5 between entries 1023 and 1024.
extern const double kBlepStepPrototype[kBlepPrototypeSize];
// Band-limited ramp residual (running integral of the step minus the ideal step), in samples.
extern const double kBlepRampPrototype[kBlepPrototypeSize];

// rows[j][k] = prototype[k * 128 + j], rounded to float; the one position past the prototype
// (row 128, tap 15) reads as 0.
inline void fillBlepRows(const double* prototype, float (*rows)[kBlepTaps]) {
    for (int j = 0; j < kBlepRows; ++j) {
        for (int k = 0; k < kBlepTaps; ++k) {
            const int i = k * (kBlepRows - 1) + j;
            rows[j][k] = i < kBlepPrototypeSize ? static_cast<float>(prototype[i]) : 0.0f;
        }
    }
}
