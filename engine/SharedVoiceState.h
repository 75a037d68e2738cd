// engine/SharedVoiceState.h: what every voice of an instance reads but none owns: the vibrato
// and main LFOs and the three envelopes' coefficients (in the shared VoiceParams). Advanced once
// per control block, before any voice renders or ticks, by the renderer's voice pass.
#pragma once

#include <cstdint>

#include "engine/FloatMemo.h"
#include "engine/VoiceParams.h"

class Lfo;

class SharedVoiceState {
public:
    // Construction thread. All three outlive this object.
    SharedVoiceState(Lfo& vibratoLfo, Lfo& mainLfo, VoiceParams& params);

    // Audio thread, once per control block: the envelope times into coefficients at the
    // voices' rate (recomputed only when the times or the rate changed), then the LFOs'
    // frequencies and waves, and one tick of each.
    void advanceBlock() noexcept;

private:
    // The envelope coefficients computed last and what from.
    struct EnvelopeMemo {
        EnvelopeTimes times;
        std::int32_t rate = 0;
        float step = 0.0f;
        float attack = 0.0f, decay = 0.0f, release = 0.0f;
        bool valid = false;
    };

    static void updateEnvelope(EnvelopeCoefficients& c, const EnvelopeTimes& t, EnvelopeMemo& from) noexcept;

    Lfo& vibratoLfo;
    Lfo& mainLfo;
    VoiceParams& params;
    EnvelopeMemo envelopeMemo[3];
    FloatMemo vibratoHz, lfoHz;
};
