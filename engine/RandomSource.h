// engine/RandomSource.h: one plug-in instance's random numbers: 15-bit values for the
// oscillators' analog deviations and the LFO's random waves, and the voices' noise sequence.
// Each instance owns its own, so instances rendering on different threads never share state.
#pragma once

#include <cstdint>

class RandomSource {
public:
    static constexpr std::int32_t kMax15 = 32767;
    static constexpr std::uint32_t kNoiseSeed = 22222;  // start of the noise sequence

    explicit RandomSource(std::uint32_t seed = 1) : state(seed) {}

    // Audio or construction thread. Uniform 0..32767 from a 32-bit linear congruence; the
    // top bits are used because the low bits of such a generator repeat quickly.
    std::int32_t next15() noexcept {
        state = state * 214013u + 2531011u;
        return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
    }
    // Uniform in [0, 1].
    float nextUnit() noexcept { return static_cast<float>(next15()) / static_cast<float>(kMax15); }

    // The noise sources' shared sequence; each call advances it one step.
    std::uint32_t nextNoise() noexcept {
        noiseState = noiseState * 196314165u + 907633515u;
        return noiseState;
    }

    // Advances the noise sequence as `steps` calls of nextNoise would, in log2(steps) steps:
    // the composition of x -> a x + c with itself is again of that form.
    void skipNoise(std::uint32_t steps) noexcept {
        std::uint32_t a = 196314165u, c = 907633515u;  // one step
        std::uint32_t totalA = 1u, totalC = 0u;        // none yet
        for (; steps != 0; steps >>= 1) {
            if (steps & 1u) {
                totalA *= a;
                totalC = totalC * a + c;
            }
            c = c * (a + 1u);
            a *= a;
        }
        noiseState = noiseState * totalA + totalC;
    }

private:
    std::uint32_t state;
    std::uint32_t noiseState = kNoiseSeed;
};
