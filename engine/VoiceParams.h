// engine/VoiceParams.h: the one block of voice settings all twelve voices read: the settings
// taken in at the start of every host block, and the envelope coefficient groups that voice
// 0's block update recomputes from them once per control block.
#pragma once

#include <cstdint>

#include "engine/VoiceSettings.h"

// Coefficients one envelope runs on during a control block.
struct EnvelopeCoefficients {
    float attack = 0.0f;  // per-block approach coefficient toward the attack target
    float decay = 0.0f;
    float sustain = 0.0f;  // level
    float release = 0.0f;
    float step = 1.0f / 32.0f;  // one control block of 32 samples
    std::int32_t rate = 88200;  // the doubled rate
};

// The settings and what the voices derive from them for the control block.
struct VoiceParams : VoiceSettings {
    EnvelopeCoefficients ampEnvCoef, filterEnvCoef, modEnvCoef;
};
