// frame/SynthParameterSet.h: the synthesizer's 92 parameters, in host order, with their
// display texts. The indices below are the names every other subsystem uses.
#pragma once

#include "frame/ParameterSet.h"

class InstrumentHost;

enum SynthParam : int {
    kWave1, kTune1, kFine1, kPW1, kPWM1,
    kWave2, kTune2, kFine2, kPW2, kPWM2,
    kWave3, kTune3, kFine3, kPW3, kPWM3,
    kVibRate, kVibDepth, kGlide, kAnalog, kVibWheel,
    kMix1, kMix2, kMix3, kMixNoise, kMixRMod, kMixExt,
    kVCAWarm, kVCAVel, kVCAAmount, kVCAAtt, kVCADec, kVCASus, kVCARel,
    kChorus, kCHRate, kCHDepth,
    kF1Mode, kF1Warm, kF1Cutoff, kF1Reso, kF1Env, kF1Key, kF1Vel,
    kDistMode, kDistDrive, kRouting,
    kF2Mode, kF2Warm, kF2Cutoff, kF2Reso, kF2Env, kF2Key, kF2Vel,
    kVCFAtt, kVCFDec, kVCFSus, kVCFRel,
    kLFOWave, kLFORate, kLFOPitch2, kLFOPitch3, kLFOFlt1, kLFOFlt2, kLFOTrem,
    kModAtt, kModDec, kModSus, kModRel,
    kModFlt2, kModPitch2, kModPitch3, kModPWM, kModVibAmt, kModNoise,
    kVoices, kPlayMode, kTrigMode, kResetMode,
    kChord1, kChord2, kChord3, kChord4, kChord5,
    kDummy1, kDummy2, kDummy3, kDummy4, kDummy5, kDummy6, kDummy7, kDummy8, kDummy9,
    kSynthParamCount
};

class SynthParameterSet : public ParameterSet {
public:
    // host is informed of editor writes; may be null (tests, tools).
    explicit SynthParameterSet(InstrumentHost* host);

    void formatValue(int index, float x, char* text, int textSize) const override;
};
