// frame/SynthParameterSet.h: the synthesizer's 92 parameters, in host order, with their
// display texts. The indices below are the names every other subsystem uses.
#pragma once

#include <cstdint>

#include "frame/ParameterSet.h"

class InstrumentHost;

enum SynthParam : int {
    kWave1,
    kTune1,
    kFine1,
    kPW1,
    kPWM1,
    kWave2,
    kTune2,
    kFine2,
    kPW2,
    kPWM2,
    kWave3,
    kTune3,
    kFine3,
    kPW3,
    kPWM3,
    kVibRate,
    kVibDepth,
    kGlide,
    kAnalog,
    kVibWheel,
    kMix1,
    kMix2,
    kMix3,
    kMixNoise,
    kMixRMod,
    kMixExt,
    kVCAWarm,
    kVCAVel,
    kVCAAmount,
    kVCAAtt,
    kVCADec,
    kVCASus,
    kVCARel,
    kChorus,
    kCHRate,
    kCHDepth,
    kF1Mode,
    kF1Warm,
    kF1Cutoff,
    kF1Reso,
    kF1Env,
    kF1Key,
    kF1Vel,
    kDistMode,
    kDistDrive,
    kRouting,
    kF2Mode,
    kF2Warm,
    kF2Cutoff,
    kF2Reso,
    kF2Env,
    kF2Key,
    kF2Vel,
    kVCFAtt,
    kVCFDec,
    kVCFSus,
    kVCFRel,
    kLFOWave,
    kLFORate,
    kLFOPitch2,
    kLFOPitch3,
    kLFOFlt1,
    kLFOFlt2,
    kLFOTrem,
    kModAtt,
    kModDec,
    kModSus,
    kModRel,
    kModFlt2,
    kModPitch2,
    kModPitch3,
    kModPWM,
    kModVibAmt,
    kModNoise,
    kVoices,
    kPlayMode,
    kTrigMode,
    kResetMode,
    kChord1,
    kChord2,
    kChord3,
    kChord4,
    kChord5,
    kDummy1,
    kDummy2,
    kDummy3,
    kDummy4,
    kDummy5,
    kDummy6,
    kDummy7,
    kDummy8,
    kDummy9,
    kSynthParamCount
};

// When the pitch glides to a new note in the mono modes.
enum class GlideWhen { EveryNote, Fingered, Never };

// One step of TrigMode: how the host shows it, how the panel's menu spells it out, and what it
// means to the mono player.
struct TriggerMode {
    const char* display;
    const char* menuEntry;
    bool legato;  // a note played while another is held keeps the envelopes running
    GlideWhen glide;
};

class SynthParameterSet : public ParameterSet {
public:
    // host is informed of editor writes; may be null (tests, tools).
    explicit SynthParameterSet(InstrumentHost* host);

    // The identifiers of the bank and program chunks (state, .fxb/.fxp contents). Saved
    // sessions and the factory bank carry them: never change them.
    static constexpr const char* kBankMagic = "RZB";
    static constexpr const char* kProgramMagic = "RZP";

    // The Voices steps: how many voices "Poly" and "Unison" play. A step outside the list takes
    // the nearest end.
    static constexpr std::int32_t kVoiceCounts[] = {1, 2, 6, 12};
    static constexpr int kVoiceSteps = static_cast<int>(sizeof kVoiceCounts / sizeof kVoiceCounts[0]);
    static constexpr std::int32_t voiceCount(std::int32_t step) {
        return kVoiceCounts[step < 0 ? 0 : step >= kVoiceSteps ? kVoiceSteps - 1 : step];
    }

    // The TrigMode steps in order; a step outside the list takes the nearest end.
    static constexpr TriggerMode kTriggerModes[] = {
        {"Stacc./Glide", "Staccato / Always glide", false, GlideWhen::EveryNote},
        {"Leg./Glide", "Legato / Always glide", true, GlideWhen::EveryNote},
        {"Stacc./Finger", "Staccato / Fingered glide", false, GlideWhen::Fingered},
        {"Leg./Finger", "Legato / Fingered glide", true, GlideWhen::Fingered},
        {"Stacc.", "Staccato / No glide", false, GlideWhen::Never},
        {"Leg.", "Legato / No glide", true, GlideWhen::Never},
    };
    static constexpr int kTriggerModeCount = static_cast<int>(sizeof kTriggerModes / sizeof kTriggerModes[0]);
    static constexpr const TriggerMode& triggerMode(std::int32_t step) {
        return kTriggerModes[step < 0 ? 0 : step >= kTriggerModeCount ? kTriggerModeCount - 1 : step];
    }

    // The envelope times: a time parameter's plain value 0..1 spans 1 ms to 10 s, as log10 of
    // seconds (the engine's unit; the display shows 10 to this power).
    static constexpr float envelopeLog10Seconds(float plain) { return 4.0f * plain - 3.0f; }

    void formatValue(int index, float x, char* text, int textSize) const override;
};
