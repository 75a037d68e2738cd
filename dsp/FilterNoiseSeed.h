// dsp/FilterNoiseSeed.h: the tiny noise the ladder filters add to keep their integrators out of
// denormal numbers. A linear-congruential sequence starting at 22222.
//
// The sequence is not process-wide: every plug-in instance owns one seed (the engine hands it
// to its filters with LadderFilter::setNoiseSeed), so instances rendering on different audio
// threads never share a variable, while the voices of one instance draw from one sequence in
// render order. A filter without an attached seed uses a seed of its own.
#pragma once

#include <cstdint>

class FilterNoiseSeed {
public:
    static constexpr std::uint32_t kStart = 22222;

    // Audio thread. Steps the sequence; the value is below 6.4e-5 in magnitude.
    float next() {
        seed = seed * kMul + kAdd;
        return static_cast<float>(static_cast<std::int32_t>(seed)) * kScale;
    }

    // Audio thread. The next count values into to[0 .. count-1], as count calls of next() give
    // them: four interleaved runs of the sequence, each stepping four places at a time, so the
    // multiplies do not wait on each other.
    void fill(float* to, int count) {
        constexpr std::uint32_t kMul4 = kMul * kMul * kMul * kMul;
        constexpr std::uint32_t kAdd4 = kAdd * (kMul * kMul * kMul + kMul * kMul + kMul + 1u);
        std::uint32_t run[4];
        int i = 0;
        for (; i < 4 && i < count; ++i) {
            to[i] = next();
            run[i] = seed;
        }
        for (; i + 4 <= count; i += 4) {
            for (int r = 0; r < 4; ++r) {
                run[r] = run[r] * kMul4 + kAdd4;
                to[i + r] = static_cast<float>(static_cast<std::int32_t>(run[r])) * kScale;
            }
        }
        if (i >= 4) seed = run[3];
        for (; i < count; ++i) to[i] = next();
    }

    void reset() { seed = kStart; }

    std::uint32_t seed = kStart;

private:
    static constexpr std::uint32_t kMul = 196314165u;
    static constexpr std::uint32_t kAdd = 907633515u;
    static constexpr float kScale = 2.9802322e-14f;
};
