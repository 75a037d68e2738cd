// engine/EngineVoicePass.h: the engine's voice pass: the state its voices share (LFOs, envelope
// coefficients) advanced by name, then its sounding voices through the voice bank.
#pragma once

#include "engine/SharedVoiceState.h"
#include "engine/VoiceBank.h"
#include "engine/VoicePass.h"

class EngineVoicePass final : public VoicePass {
public:
    // Construction thread. voices: the engine's, in the order the renderers are given them
    // (not owned); shared outlives the pass. The bank takes VectorUnit::level().
    EngineVoicePass(SharedVoiceState& shared, Voice* const* voices);

    void advanceSharedState() noexcept override { shared.advanceBlock(); }
    // The renderer's voice array is the engine's, so an index names the same voice in both.
    void renderSounding(AbstractVoice* const* voices, const int* sounding, int count, float* const* outs, int n,
                        const float* ext) noexcept override;

private:
    SharedVoiceState& shared;
    Voice* const* engineVoices;
    VoiceBank bank;
};
