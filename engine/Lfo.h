// engine/Lfo.h: a low-frequency oscillator ticked once per control block, shared by all voices
// of an instance (the engine owns the vibrato LFO and the main LFO).
#pragma once

#include <cstdint>

class RandomSource;

class Lfo {
public:
    enum Wave : int { kSine = 0, kTriangle, kSquare, kPosSquare, kSampleHold, kNoise };

    // random: the instance's generator for the random waves (not owned).
    explicit Lfo(RandomSource& random) : random(&random) {}

    // rate: the doubled rate, > 0.
    void setRate(int rateHz) noexcept;
    // Hz, >= 0; recomputes the phase step per tick.
    void setFrequency(float hz) noexcept;
    void setWave(int index) noexcept { wave = index; }
    // Audio thread. Advances one control block; returns and keeps the new output.
    float tick() noexcept;
    float output() const noexcept { return out; }
    std::uint32_t phaseIncrement() const noexcept { return increment; }

private:
    float randomValue() noexcept;  // triangular in [-2, 2]

    int step = 32;  // samples per tick
    int rate = 88200;
    float tickPeriod = 32.0f / 88200.0f;  // seconds per tick
    float frequency = 0.0f;
    int wave = kSine;
    float held = 0.0f;
    float smooth1 = 0.0f, smooth2 = 0.0f;
    float out = 0.0f;
    std::uint32_t phase = 0;
    std::uint32_t increment = 0;
    RandomSource* random;
};
