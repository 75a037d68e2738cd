// dsp/FirResampler.cpp: chunking and the cascade of stages.
#include "dsp/FirResampler.h"

#include <algorithm>

#include "dsp/FirDecimator.h"
#include "dsp/FirInterpolator.h"

FirResampler::FirResampler(bool decimator, int count)
    : stageCount(std::clamp(count, 1, kMaxStages)),
      isDecimator(decimator) {
    static const float kKeep[] = {1.0f};
    static const float kRepeat[] = {0.5f, 0.5f};
    for (int i = 0; i < stageCount; ++i) stages[i] = isDecimator ? makeStage(kKeep, 1) : makeStage(kRepeat, 2);
}

std::unique_ptr<FirStage> FirResampler::makeStage(const float* coefficients, int length) const {
    if (isDecimator) return std::make_unique<FirDecimator>(coefficients, length);
    return std::make_unique<FirInterpolator>(coefficients, length);
}

void FirResampler::setStage(int index, const float* coefficients, int length) {
    if (index < 0 || index >= stageCount) return;
    stages[index] = makeStage(coefficients, length);
}

void FirResampler::processBlock(float* output, const float* input, int count) noexcept {
    if (count <= 0 || !output || !input) return;
    // Chunks keep every intermediate result within a scratch buffer (2048 with one stage).
    const int chunk = 4096 >> stageCount;
    const int last = stageCount - 1;
    while (count > 0) {
        const int n = std::min(count, chunk);
        const float* src = input;
        for (int i = 0; i <= last; ++i) {
            float* dst = i == last ? output : scratch[i & 1];
            // A decimator's stage i produces n * 2^(stages - i - 1) samples; an interpolator's
            // stage i consumes n * 2^i.
            stages[i]->process(dst, src, isDecimator ? n << (last - i) : n << i);
            src = dst;
        }
        input += isDecimator ? n << stageCount : n;
        output += isDecimator ? n : n << stageCount;
        count -= n;
    }
}
