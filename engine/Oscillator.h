// engine/Oscillator.h: one band-limited oscillator of a voice, at the doubled rate.
// Naive waveforms get step and ramp corrections from the load-time kernel tables at every
// discontinuity, placed to 1/128 sample (1/16384 for the hard-sync comparisons). The output is
// delayed by 8 samples; corrections that spill past a block wait in a 16-sample tail.
#pragma once

#include <cstdint>

class RandomSource;

class Oscillator {
public:
    enum Wave : int { kSaw = 0, kPulse, kTriangle, kSine, kSyncSaw, kSyncPulse };
    static constexpr int kTail = 16;  // working space render needs past the n output samples

    // rate > 0; master is oscillator 1 of the same voice for oscillators 2 and 3, else nullptr.
    // Draws the oscillator's fixed analog deviations from random.
    Oscillator(int rate, const Oscillator* master, RandomSource& random);

    void setRate(int rate);
    void setFrequency(float hz) noexcept { frequency = hz; }
    void setPulseWidth(float duty) noexcept { pulseWidth = duty; }  // 0.005..0.995
    void setWave(int index) noexcept { wave = index; }
    void setAnalog(float amount) noexcept { analogAmount = amount; }
    void resetPhase() noexcept {
        phase = 0;
        blockStartPhase = 0;
    }

    // Audio thread. Writes n samples to buffer[0..n-1]; buffer must hold n + kTail floats.
    // A master renders before its slaves in every block. heard = false: nobody listens to this
    // block (its mixer gain and the ring are 0): the buffer may hold anything, and the next
    // heard blocks come out exactly as after full renders.
    void render(float* buffer, int n, bool heard = true) noexcept;

    // The per-sample phase step the next render uses (frequency plus analog deviation).
    std::uint32_t phaseIncrement() const noexcept;
    std::uint32_t currentPhase() const noexcept { return phase; }
    float analogOffset() const noexcept { return analogOffsetHz; }
    float analogDeviation() const noexcept { return analogRatio; }

private:
    static std::uint32_t incrementFor(double hz, double scale) noexcept;
    void settleTail() noexcept;
    // The render functions write sample i (first <= i < n) at buffer[i - first + 8] and its
    // corrections from buffer[i - first] on.
    void renderSaw(float* buffer, int first, int n, std::uint32_t d) noexcept;
    void renderPulse(float* buffer, int first, int n, std::uint32_t d, bool synced) noexcept;
    void renderTriangle(float* buffer, int first, int n, std::uint32_t d) noexcept;
    void renderSine(float* buffer, int first, int n, std::uint32_t d) noexcept;
    void renderSyncSaw(float* buffer, int n, std::uint32_t d) noexcept;

    int rate = 88200;
    double phaseScale = 0.0;  // 2^32 / rate
    int wave = kSaw;          // any other value than the six renders silence
    std::uint32_t phase = 0;
    std::uint32_t blockStartPhase = 0;  // read by the sync slaves
    std::uint32_t prevPhase = 0;
    std::uint32_t edgePhase = 0x80000000u;
    float pulseWidth = 0.5f;
    float prevPulseWidth = 0.5f;
    float frequency = 1000.0f;
    float level = 1.0f;
    const Oscillator* master = nullptr;
    float tail[kTail] = {};
    // The last block left unheard, whose tail is still to be worked out (when pending).
    struct Unheard {
        std::uint32_t startPhase = 0, d = 0;
        int n = 0, wave = kSaw;
        float widthFrom = 0.5f, widthTo = 0.5f;
        bool pending = false;
    } unheard;
    float analogOffsetHz = 0.0f;  // Hz per unit of analog amount
    float analogRatio = 0.0f;     // relative deviation per unit of analog amount
    float analogAmount = 0.0f;
};
