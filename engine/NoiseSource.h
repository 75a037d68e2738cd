// engine/NoiseSource.h: a voice's white noise, triangular in (-2 level, 2 level), drawn from
// the instance's one noise sequence in the order the voices render.
#pragma once

#include <cstdint>

#include "engine/RandomSource.h"

class NoiseSource {
public:
    NoiseSource(int rate, RandomSource& random) : random(&random) { setRate(rate); }

    // The level follows the rate so the noise power per hertz stays the same at any rate.
    void setRate(int rateHz) noexcept {
        rate = rateHz;
        level = 0.7f * static_cast<float>(rateHz) / 44100.0f;
    }

    // Audio thread. Writes n samples; n may be 0.
    void render(float* buffer, int n) noexcept {
        const float scale = level * (1.0f / 2147483648.0f);
        for (int i = 0; i < n; ++i) {
            const auto s1 = static_cast<std::int32_t>(random->nextNoise());
            const auto s2 = static_cast<std::int32_t>(random->nextNoise());
            buffer[i] = static_cast<float>(static_cast<std::int64_t>(s1) + s2) * scale;
        }
    }

    // Audio thread. Leaves the n samples out (nobody hears them) but moves the instance's
    // sequence on as render would, so every later sample is the same.
    void skip(int n) noexcept {
        if (n > 0) random->skipNoise(2u * static_cast<std::uint32_t>(n));
    }

private:
    int rate = 88200;
    float level = 1.4f;
    RandomSource* random;
};
