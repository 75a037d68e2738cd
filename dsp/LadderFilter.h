// dsp/LadderFilter.h: four-stage transistor-ladder filter with a tanh in every stage, resonance
// feedback from the fourth stage and five responses mixed from the stage outputs.
// Runs at the doubled rate on the voice's 32-sample blocks; coefficients ramp within a block.
#pragma once

#include <cstdint>

#include "dsp/FilterNoiseSeed.h"
#include "dsp/LaneKernels.h"
#include "dsp/VectorUnit.h"

class LadderFilter {
public:
    // Response types (the F1Mode/F2Mode values).
    enum Mode : std::int32_t { kLp24 = 0, kBp24 = 1, kLp12 = 2, kBp12 = 3, kHp12 = 4, kOff = 5 };

    // Audio-thread setup before the first block: sets the rate, LP24, clean, clears the states,
    // resonance 0, cutoff 7 octaves (2560 Hz). Builds TanhTable on first use.
    void init(std::int32_t rate);
    // Stores the rate only; the next setCutoffTarget uses it.
    void changeSampleRate(std::int32_t rate) { sampleRate = rate; }
    // Cutoff in octaves above 20 Hz, effective at once (init only).
    void setCutoffNow(float octaves);
    // Cutoff in octaves above 20 Hz to reach by the end of the next block.
    void setCutoffTarget(float octaves);
    void setResonance(float r) { resonance = r; }
    // Draws the noise from `seed` (not owned; must outlive the filter); nullptr = own seed.
    void setNoiseSeed(FilterNoiseSeed* seed) { sharedSeed = seed; }

    // Audio thread. Filters in place; count may be 0 (only the coefficients are handed over).
    void processBlock(float* buffer, int count) noexcept;

    // Audio thread. Filters `voices` voices at once, one per lane of the vector unit at
    // `level` (kSse2 or wider), single precision: sample k of voice j sits at
    // data[k * stride + j] and is filtered by filters[j]; stride is
    // LaneKernels::vectorsFor(level, voices) x VectorUnit::lanes(level), and lanes from
    // `voices` to stride are scratch. All voices use filters[0]'s mode, warm and noise seed.
    // Below kSse2 each voice runs processBlock with those settings (up to 256 samples).
    static void processLanes(VectorUnit::Level level, float* data, int stride, LadderFilter* const* filters, int voices,
                             int count) noexcept;

    // The lane kernels' side of processLanes, for callers that run them themselves
    // (Routing): loadLanes fills `lanes` from filters[0..voices) for a block of count samples
    // and returns true, or, when filters[0]'s mode is off or count <= 0, hands the coefficients
    // over and returns false; storeLanes writes the states back (clamped) and hands over.
    static bool loadLanes(LadderFilter* const* filters, int voices, int count,
                          LaneKernels::LadderLanes& lanes) noexcept;
    static void storeLanes(const LaneKernels::LadderLanes& lanes, LadderFilter* const* filters, int voices) noexcept;
    // The noise sequence the filter draws from (its own or the shared one).
    FilterNoiseSeed& noiseSeed() { return noise(); }

    // Stage gain g and resonance compensation c for a cutoff, at a rate (double precision).
    struct Coefficients {
        float cutoffCoef;
        float resoComp;
    };
    static Coefficients coefficientsFor(double octaves, std::int32_t rate);

    std::int32_t sampleRate = 88200;  // the doubled rate; read as unsigned
    float resonance = 0.0f;           // r as supplied by the engine
    float cutoffCoef = 0.0f;          // g at the start of the current block
    float cutoffCoefTarget = 0.0f;    // g at the end of the current block
    float resoComp = 1.0f;            // compensation at the start of the block
    float resoCompTarget = 1.0f;      // compensation at the end of the block
    float stage[4] = {};              // y1..y4, in table units
    float stageInPrev[4] = {};        // each stage's saturated input on the previous sample
    float feedbackTanh = 0.0f;        // tanh of the fourth stage on the previous sample
    std::int32_t mode = kLp24;        // Mode; values outside 0..5 are clamped
    bool warm = false;                // false = "Clean" (drive 22.4), true = "Warm" (67.2)

private:
    FilterNoiseSeed& noise() { return sharedSeed ? *sharedSeed : ownSeed; }
    void handOverCoefficients() {
        cutoffCoef = cutoffCoefTarget;
        resoComp = resoCompTarget;
    }

    struct CoefficientMemo {
        float octaves = 0.0f;
        std::int32_t rate = 0;
        Coefficients coefficients{};
        bool valid = false;
    };
    CoefficientMemo targetMemo;  // the last setCutoffTarget's input and result
    FilterNoiseSeed* sharedSeed = nullptr;
    FilterNoiseSeed ownSeed;
};
