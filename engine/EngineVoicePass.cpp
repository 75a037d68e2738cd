// engine/EngineVoicePass.cpp: the engine's voices by index into the voice bank.
#include "engine/EngineVoicePass.h"

#include "dsp/LaneKernels.h"

EngineVoicePass::EngineVoicePass(SharedVoiceState& sharedState, Voice* const* voices)
    : shared(sharedState),
      engineVoices(voices) {}

void EngineVoicePass::renderSounding(AbstractVoice* const*, const int* sounding, int count, float* const* outs, int n,
                                     const float* ext) noexcept {
    // A renderer holds at most VoiceRenderer::kMaxVoices (12) voices, all of them the engine's.
    Voice* group[LaneKernels::kMaxLanes];
    const int m = count < LaneKernels::kMaxLanes ? count : LaneKernels::kMaxLanes;
    for (int j = 0; j < m; ++j) group[j] = engineVoices[sounding[j]];
    bank.render(group, m, outs, n, ext);
}
