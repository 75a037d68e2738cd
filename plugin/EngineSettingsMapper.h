// plugin/EngineSettingsMapper.h: the synth's parameters into the engine's settings, once
// per host block: the parameter smoothing advanced, then every setting derived in the
// voices' units.
#pragma once

#include "engine/EngineSettingsSource.h"

class ParameterSet;

class EngineSettingsMapper : public EngineSettingsSource {
public:
    // parameters: the synth's parameter set (SynthParameterSet's table); it outlives the mapper.
    explicit EngineSettingsMapper(ParameterSet& parameters) : params(parameters) {}

    // Audio thread, parameter lock held.
    void nextBlock(VoiceSettings& voice, EngineSettings& engine) override;

private:
    ParameterSet& params;
};
