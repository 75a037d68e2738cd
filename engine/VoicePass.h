// engine/VoicePass.h: how a renderer takes its voices through one control block: first the
// state all voices share advances, then the sounding voices render. The engine's pass is
// EngineVoicePass (the shared LFOs and envelope coefficients, the voice bank); a renderer given
// no pass renders each sounding voice on its own and has nothing shared to advance.
#pragma once

#include "engine/AbstractVoice.h"

class VoicePass {
public:
    virtual ~VoicePass() = default;

    // Audio thread, once per control block, before any voice renders or ticks.
    virtual void advanceSharedState() noexcept {}
    // Audio thread. Renders n samples of each voice named in sounding[0..count) (indices into
    // voices, the renderer's voice array) into outs[j]; ext as in AbstractVoice::render.
    virtual void renderSounding(AbstractVoice* const* voices, const int* sounding, int count, float* const* outs, int n,
                                const float* ext) noexcept {
        for (int j = 0; j < count; ++j) voices[sounding[j]]->render(outs[j], n, ext);
    }
};
