// plugin/EngineSettingsMapper.cpp: parameter values into the engine's units.
#include "plugin/EngineSettingsMapper.h"

#include <cmath>
#include <cstdint>

#include "engine/SynthEngine.h"
#include "frame/ParameterSet.h"
#include "frame/SynthParameterSet.h"

namespace {

// The engine's voices cover the largest voice count the parameter offers.
static_assert(SynthParameterSet::voiceCount(SynthParameterSet::kVoiceSteps - 1) <= SynthEngine::kVoiceCount);

// Attack, decay and release are stored as log10 seconds and go through envelopeLog10Seconds;
// sustain is a level and passes through as read.
EnvelopeTimes envelopeTimes(const ParameterSet& p, int attack, int decay, int sustain, int release) {
    EnvelopeTimes t;
    t.attack = SynthParameterSet::envelopeLog10Seconds(p.engineReal(attack));
    t.decay = SynthParameterSet::envelopeLog10Seconds(p.engineReal(decay));
    t.sustain = p.engineReal(sustain);
    t.release = SynthParameterSet::envelopeLog10Seconds(p.engineReal(release));
    return t;
}

// Never, and any value outside the three cases, falls through to kGlideNever.
MonoRenderer::GlideMode glideMode(GlideWhen when) {
    switch (when) {
        case GlideWhen::EveryNote: return MonoRenderer::kGlideAlways;
        case GlideWhen::Fingered: return MonoRenderer::kGlideFingered;
        case GlideWhen::Never: break;
    }
    return MonoRenderer::kGlideNever;
}

}  // namespace

void EngineSettingsMapper::nextBlock(VoiceSettings& v, EngineSettings& e) {
    // The smoothing advances before any read, so every setting below comes from this block's
    // smoothed values.
    params.smoothingTick();
    const ParameterSet& p = params;
    // Index j picks the same oscillator's parameter from each table, so all six tables must list
    // the oscillators in the same order.
    const int waves[3] = {kWave1, kWave2, kWave3};
    const int tunes[3] = {kTune1, kTune2, kTune3};
    const int fines[3] = {kFine1, kFine2, kFine3};
    const int widths[3] = {kPW1, kPW2, kPW3};
    const int pwms[3] = {kPWM1, kPWM2, kPWM3};
    const int mixes[3] = {kMix1, kMix2, kMix3};
    for (int j = 0; j < 3; ++j) {
        v.tune[j] = p.engineInteger(tunes[j]);
        v.fine[j] = p.engineReal(fines[j]);
        v.wave[j] = p.engineInteger(waves[j]);
        // Pulse width and its modulation depth are scaled by 0.02: a reading of 50 becomes 1.0.
        v.pulseWidth[j] = p.engineReal(widths[j]) * 0.02f;
        v.pwmDepth[j] = p.engineReal(pwms[j]) * 0.02f;
        // Mix levels are scaled by 0.01, so a reading of 100 becomes 1.0.
        v.mixOsc[j] = p.engineReal(mixes[j]) * 0.01f;
    }
    v.mixRing = p.engineReal(kMixRMod) * 0.01f;
    v.mixNoise = p.engineReal(kMixNoise) * 0.01f;
    v.mixExt = p.engineReal(kMixExt) * 0.01f;

    const int cutoffs[2] = {kF1Cutoff, kF2Cutoff}, resos[2] = {kF1Reso, kF2Reso};
    const int keys[2] = {kF1Key, kF2Key}, envs[2] = {kF1Env, kF2Env}, vels[2] = {kF1Vel, kF2Vel};
    const int modes[2] = {kF1Mode, kF2Mode}, warms[2] = {kF1Warm, kF2Warm};
    for (int i = 0; i < 2; ++i) {
        v.cutoff[i] = p.engineReal(cutoffs[i]);
        v.resonance[i] = p.engineReal(resos[i]) * 0.01f;
        v.keyTrack[i] = p.engineReal(keys[i]) * 0.01f;
        v.envAmount[i] = p.engineReal(envs[i]);
        v.velAmount[i] = p.engineReal(vels[i]) * 0.5f;
        v.filterMode[i] = p.engineInteger(modes[i]);
        // Only an integer of exactly 1 turns warmth on; any other value, 2 included, gives 0.
        v.filterWarm[i] = p.engineInteger(warms[i]) == 1 ? 1 : 0;
    }
    // Drive is read as a power of ten: a reading of 1 gives 10, and 0 gives 1.
    v.shaperDrive = std::pow(10.0f, p.engineReal(kDistDrive));
    v.shaperMode = p.engineInteger(kDistMode);
    v.routing = p.engineInteger(kRouting);

    v.ampEnvTimes = envelopeTimes(p, kVCAAtt, kVCADec, kVCASus, kVCARel);
    v.filterEnvTimes = envelopeTimes(p, kVCFAtt, kVCFDec, kVCFSus, kVCFRel);
    v.modEnvTimes = envelopeTimes(p, kModAtt, kModDec, kModSus, kModRel);

    // A reading r gives 3r - 2: 0 gives -2 and 1 gives 1; the LFO rate below uses the same
    // mapping.
    v.vibRate = 3.0f * p.engineReal(kVibRate) - 2.0f;
    v.vibDepth = p.engineReal(kVibDepth);
    v.vibWheel = p.engineReal(kVibWheel);
    v.lfoWave = p.engineInteger(kLFOWave);
    v.lfoRate = 3.0f * p.engineReal(kLFORate) - 2.0f;
    v.lfoPitch2 = p.engineReal(kLFOPitch2);
    v.lfoPitch3 = p.engineReal(kLFOPitch3);
    v.lfoFilter1 = p.engineReal(kLFOFlt1);
    v.lfoFilter2 = p.engineReal(kLFOFlt2);
    v.lfoTremolo = p.engineReal(kLFOTrem);
    v.modPwm = p.engineReal(kModPWM);
    v.modNoise = p.engineReal(kModNoise);
    v.modFilter2 = p.engineReal(kModFlt2);
    v.modPitch2 = p.engineReal(kModPitch2);
    v.modPitch3 = p.engineReal(kModPitch3);
    v.modVibrato = p.engineReal(kModVibAmt);
    v.analog = 3.0f * p.engineReal(kAnalog);
    // Glide time is a power of ten as well: a reading of -1 gives 0.1.
    v.glideTime = std::pow(10.0f, p.engineReal(kGlide));
    // Scaled by 0.005: a reading of 200 becomes 1.0.
    v.ampAmount = p.engineReal(kVCAAmount) * 0.005f;
    v.ampVelocity = p.engineReal(kVCAVel) * 0.01f;
    v.ampWarm = p.engineInteger(kVCAWarm) == 1 ? 1 : 0;
    v.hardReset = p.engineInteger(kResetMode) == 1 ? 1 : 0;

    e.chorusOn = p.engineInteger(kChorus) == 1;
    // A reading of 1 gives 0.15 times 10, which is 1.5.
    e.chorusRate = 0.15f * std::pow(10.0f, p.engineReal(kCHRate));
    e.chorusDepth = p.engineReal(kCHDepth);

    e.voiceCount = SynthParameterSet::voiceCount(p.engineInteger(kVoices));
    const std::int32_t playMode = p.engineInteger(kPlayMode);
    // Any play-mode integer other than 0, 2 or 3, including 1, gives Mono.
    e.playMode = playMode == 0   ? PlayMode::Poly    // "Poly"
                 : playMode == 2 ? PlayMode::Unison  // "Unison"
                 : playMode == 3 ? PlayMode::Chord   // "Chord"
                                 : PlayMode::Mono;   // "Mono"
    // The chord: the root, then five slots, 0 meaning off.
    const int slots[5] = {kChord1, kChord2, kChord3, kChord4, kChord5};
    // Slot 0 is the root at offset 0 and slots 1 to 5 take the five chord parameters, so the array
    // must hold at least six entries.
    e.chordOffsets[0] = 0;
    for (int i = 0; i < 5; ++i) {
        const std::int32_t n = p.engineInteger(slots[i]);
        e.chordOffsets[i + 1] = n == 0 ? MonoRenderer::kChordSlotOff : n;
    }
    // The trigger mode is looked up by index; its legato flag passes through as it is, and
    // glideMode translates its glide case.
    const TriggerMode& trigger = SynthParameterSet::triggerMode(p.engineInteger(kTrigMode));
    e.legato = trigger.legato;
    e.glideMode = glideMode(trigger.glide);
}
