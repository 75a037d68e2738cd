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
        seed = seed * 196314165u + 907633515u;
        return static_cast<float>(static_cast<std::int32_t>(seed)) * kScale;
    }

    void reset() { seed = kStart; }

    std::uint32_t seed = kStart;

private:
    static constexpr float kScale = 2.9802322e-14f;
};
