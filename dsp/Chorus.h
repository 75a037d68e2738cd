// dsp/Chorus.h: one channel of the stereo chorus: a low-pass pre-filter into a delay line read
// at a delay swept by a triangle LFO smoothed by two integer running averages, mixed with the
// dry input at fixed gains.
#pragma once

#include <cstdint>
#include <vector>

class Chorus {
public:
    // Delay line capacity: the longest delay (the right unit at depth 1.75) fits up to about
    // 585 kHz; above that the delay is clamped, so a read never wraps into recent samples.
    static constexpr int kLineSize = 4096;
    static constexpr float kMaxDepth = 1.75f;

    // Not for the audio thread. lenShort, lenLong: averaging lengths in samples at 44100 Hz
    // (clamped to 1..2047). Built for 44100 Hz and 0.55 Hz; every buffer and state at zero.
    Chorus(int lenShort, int lenLong, uint32_t initialPhase);

    // Stores the host rate (a rate below 1 is ignored), recomputes the phase increment, the
    // delay bounds and the pre-filter set. Delay line, averages and filter states are kept.
    void changeSampleRate(int32_t rateHz);
    // LFO rate in Hz, clamped to 0 .. the sample rate (NaN gives 0).
    void setRate(float hz);
    // Modulation depth D; processBlock uses it clamped to 0 .. 1.75 (NaN gives 0).
    void setDepth(float d) { depth = d; }

    // Audio thread. count may be 0; output may equal input (in place), otherwise no overlap.
    void processBlock(float* output, const float* input, int count) noexcept;

    // Diagnostics for tests and displays.
    int32_t getSampleRate() const { return sampleRate; }
    float getDelayMin() const { return delayMin; }
    float getDelayMax() const { return delayMax; }
    float lastDelay() const { return recentDelay; }  // delay (samples) of the latest output
    int preFilterSet() const { return filterSet; }   // 0: up to 46 kHz ... 3: above 93 kHz

private:
    // Integer running sum over the last `length` values, kept in a power-of-two ring.
    struct RunningSum {
        std::vector<int32_t> ring;
        uint32_t mask = 0;
        uint32_t writeIndex = 0;
        int32_t sum = 0;
        int32_t length = 1;
        void init(int32_t len);
    };

    void updatePhaseInc();
    void preFilter(float* work, const float* input, int count) noexcept;
    void resetFilterStates();
    void scrubLine();

    uint32_t phase;
    uint32_t phaseInc = 0;
    int32_t sampleRate = 44100;
    float rate = 0.55f;
    RunningSum smoothShort;
    double smoothShortScale;
    RunningSum smoothLong;
    double smoothLongScale;
    std::vector<float> delayLine;  // kLineSize entries
    uint32_t lineWrite = 0;        // the oldest slot, overwritten next
    float delayMin = 0.0f;
    float delayMax = 0.0f;
    int32_t lenShort;
    int32_t lenLong;
    float depth = 1.0f;
    float dryGain = 0.73f;
    float wetGain = 0.65f;

    // Pre-filter: a biquad, then two first-order sections, each with its own input memory.
    float bx1 = 0.0f, bx2 = 0.0f, by1 = 0.0f, by2 = 0.0f;  // biquad x[n-1], x[n-2], y[n-1], y[n-2]
    float s1y1 = 0.0f, s1v1 = 0.0f;                        // first section y[n-1], v[n-1]
    float s2v1 = 0.0f, s2z1 = 0.0f;                        // second section v[n-1], z[n-1]
    float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f, a2 = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, f = 0.0f;

    int filterSet = 0;
    float recentDelay = 0.0f;
};
