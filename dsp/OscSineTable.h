// dsp/OscSineTable.h: the sine oscillator's 256-point cycle plus 4 guard entries, built at load.
// Entry i = sin(i * 6.28318 / 256): the constant is 6.28318, not 2 pi, so entry 256 is -5.3e-6.
#pragma once

#include <cstdint>

class OscSineTable {
public:
    static constexpr int kSize = 256;
    static constexpr int kGuard = 4;
    static constexpr int kEntries = kSize + kGuard;

    // Fills the table; buildStaticTables() calls it once before any reader exists.
    static void build();

    // Any thread, after build. Entry i, clamped to 0..259.
    static float at(int i) noexcept { return entries[i < 0 ? 0 : (i > kEntries - 1 ? kEntries - 1 : i)]; }
    static const float* data() noexcept { return entries; }

    // Linear interpolation at a phase (one cycle = 2^32): top 8 bits index, low 24 the fraction.
    static float interpolate(uint32_t phase) noexcept {
        const uint32_t j = phase >> 24;
        const float f = static_cast<float>(phase & 0xFFFFFFu) * (1.0f / 16777216.0f);
        return entries[j] + f * (entries[j + 1] - entries[j]);
    }

private:
    alignas(16) static inline float entries[kEntries] = {};
};
