// dsp/FirResampler.h: a 2^k resampler built from up to six 2x FIR stages, all decimating or all
// interpolating. The engine uses one stage: a decimator per output channel, one interpolator
// for the external input.
#pragma once

#include <cstdint>
#include <memory>

#include "dsp/FirStage.h"

class FirResampler {
public:
    static constexpr int kMaxStages = 6;
    static constexpr int kScratchSize = 4128;

    // Not for the audio thread. stageCount is clamped to 1..6. Until setStage replaces them the
    // stages pass the signal through (a decimator keeps the even samples, an interpolator
    // repeats each sample).
    FirResampler(bool isDecimator, int stageCount);
    FirResampler(const FirResampler&) = delete;
    FirResampler& operator=(const FirResampler&) = delete;

    // Not for the audio thread (allocates). Replaces stage index with one built from
    // h[0 .. length-1]; an index out of range is ignored. The history starts at zero.
    void setStage(int index, const float* coefficients, int length);

    // Audio thread. count lower-rate samples (may be 0): a decimator reads count * 2^stages
    // input samples and writes count outputs, an interpolator the reverse. No overlap allowed.
    void processBlock(float* output, const float* input, int count) noexcept;

    const FirStage& stage(int index) const {
        return *stages[index < 0 ? 0 : (index >= stageCount ? stageCount - 1 : index)];
    }

private:
    std::unique_ptr<FirStage> makeStage(const float* coefficients, int length) const;

    alignas(16) float scratch[2][kScratchSize] = {};  // between cascaded stages
    std::unique_ptr<FirStage> stages[kMaxStages];
    int32_t stageCount;
    bool isDecimator;
};
