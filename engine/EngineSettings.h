// engine/EngineSettings.h: the engine-wide settings taken in at the start of every host block
// beside the voice settings: the play mode and its voices, the chord, the mono trigger mode and
// the chorus.
#pragma once

#include <cstdint>

#include "engine/MonoRenderer.h"

enum class PlayMode { Poly, Mono, Unison, Chord };

struct EngineSettings {
    PlayMode playMode = PlayMode::Poly;
    int voiceCount = 12;  // voices of "Poly" and "Unison"
    // "Chord": semitone offsets of voices 0..5, the root first; kChordSlotOff for a slot off.
    std::int32_t chordOffsets[MonoRenderer::kChordVoices] = {0,
                                                             MonoRenderer::kChordSlotOff,
                                                             MonoRenderer::kChordSlotOff,
                                                             MonoRenderer::kChordSlotOff,
                                                             MonoRenderer::kChordSlotOff,
                                                             MonoRenderer::kChordSlotOff};
    // The mono modes' trigger mode.
    bool legato = false;
    MonoRenderer::GlideMode glideMode = MonoRenderer::kGlideNever;
    bool chorusOn = false;
    float chorusRate = 0.55f;  // LFO rate in Hz
    float chorusDepth = 1.0f;
};
