// engine/Lfo.cpp: the six LFO waves.
#include "engine/Lfo.h"

#include <algorithm>
#include <cmath>

#include "engine/RandomSource.h"

void Lfo::setRate(int rateHz) noexcept {
    rate = rateHz > 0 ? rateHz : 1;
    tickPeriod = static_cast<float>(step) / static_cast<float>(rate);
}

void Lfo::setFrequency(float hz) noexcept {
    frequency = hz;
    // Cycles per tick in 32-bit phase units; a step beyond one cycle wraps like the phase.
    const double units = std::trunc(65536.0 * static_cast<double>(hz * tickPeriod * 65536.0f));
    double wrapped = std::fmod(units, 4294967296.0);
    if (!(wrapped >= 0.0)) wrapped = wrapped < 0.0 ? wrapped + 4294967296.0 : 0.0;
    increment = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wrapped));
}

float Lfo::randomValue() noexcept {
    const float u1 = random->nextUnit();
    const float u2 = random->nextUnit();
    return (2.0f * u1 - 1.0f) + (2.0f * u2 - 1.0f);
}

float Lfo::tick() noexcept {
    phase += increment;
    const float u = static_cast<float>(phase) * (1.0f / 4294967296.0f);
    switch (wave) {
        case kSine: out = std::sin(2.0f * 3.141593f * u); break;
        case kTriangle: out = u > 0.75f ? 4.0f - 4.0f * u : std::fabs(u - 0.25f) * 4.0f - 1.0f; break;
        case kSquare: out = u > 0.5f ? -1.0f : 1.0f; break;
        case kPosSquare: out = u > 0.5f ? 0.0f : 1.0f; break;
        case kSampleHold: {
            // Two new values per cycle: at the wrap and at the half cycle.
            const bool wrapped = phase < increment;
            const bool crossedHalf = static_cast<std::uint32_t>(phase - 0x80000000u) < increment;
            if (wrapped || crossedHalf) held = randomValue();
            out = held;
            break;
        }
        case kNoise: {
            // Above 1 a smoothing step would overshoot its target, above 2 diverge; that only
            // happens when ticks are long (low host rates), where following at once is right.
            const float c = std::min(12.566372f * frequency * tickPeriod, 1.0f);
            smooth1 += c * (8.0f * randomValue() - smooth1);
            smooth2 += c * (smooth1 - smooth2);
            out = smooth2;
            break;
        }
        default: out = 0.0f; break;
    }
    return out;
}
