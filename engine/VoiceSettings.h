// engine/VoiceSettings.h: the voice settings the engine takes in at the start of every host
// block, in the voices' own units. The plug-in derives them from its parameters.
#pragma once

#include <cstdint>

// An envelope's settings: times as log10 of seconds, sustain as a level.
struct EnvelopeTimes {
    float attack = -3.0f;
    float decay = -3.0f;
    float sustain = 1.0f;
    float release = -3.0f;
};

struct VoiceSettings {
    std::int32_t tune[3] = {0, 0, 0};          // semitones per oscillator
    float fine[3] = {0.0f, 0.0f, 0.0f};        // cents per oscillator
    std::int32_t wave[3] = {0, 0, 0};          // waveform index per oscillator
    float pulseWidth[3] = {1.0f, 1.0f, 1.0f};  // 0..1, 1 = square
    float pwmDepth[3] = {0.0f, 0.0f, 0.0f};
    float mixOsc[3] = {0.0f, 0.0f, 0.0f};                  // 0..2
    float mixRing = 0.0f, mixNoise = 0.0f, mixExt = 0.0f;  // 0..2

    // Filter controls, index 0 = filter 1, 1 = filter 2.
    float cutoff[2] = {0.0f, 0.0f};
    float resonance[2] = {0.0f, 0.0f};
    float keyTrack[2] = {0.0f, 0.0f};
    float envAmount[2] = {0.0f, 0.0f};
    float velAmount[2] = {0.0f, 0.0f};
    std::int32_t filterMode[2] = {0, 0};
    std::uint8_t filterWarm[2] = {0, 0};

    float shaperDrive = 1.0f;
    std::int32_t shaperMode = 0;
    std::int32_t routing = 0;  // 0..4

    EnvelopeTimes ampEnvTimes, filterEnvTimes, modEnvTimes;

    float vibRate = 0.0f;  // log10 of the vibrato rate factor
    float vibDepth = 0.0f, vibWheel = 0.0f;
    std::int32_t lfoWave = 0;
    float lfoRate = 0.0f;  // log10 of the main LFO rate factor
    float lfoPitch2 = 0.0f, lfoPitch3 = 0.0f, lfoFilter1 = 0.0f, lfoFilter2 = 0.0f, lfoTremolo = 0.0f;
    float modPwm = 0.0f, modNoise = 0.0f, modFilter2 = 0.0f, modPitch2 = 0.0f, modPitch3 = 0.0f, modVibrato = 0.0f;
    float analog = 0.0f;     // analog drift amount, 0..6
    float glideTime = 0.0f;  // glide time constant in seconds
    float ampAmount = 1.0f, ampVelocity = 0.0f;
    std::uint8_t ampWarm = 0;
    std::uint8_t hardReset = 0;  // note-on resets oscillator phases and envelope levels
};
