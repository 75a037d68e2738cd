// engine/EngineSettingsSource.h: where the engine takes its settings from at the start of every
// host block. The plug-in derives them from its parameters; tests give fixed ones.
#pragma once

#include "engine/EngineSettings.h"
#include "engine/VoiceSettings.h"

class EngineSettingsSource {
public:
    virtual ~EngineSettingsSource() = default;
    // Audio thread, once per host block before it renders (parameter lock held in the
    // plug-in): writes the settings for the block.
    virtual void nextBlock(VoiceSettings& voice, EngineSettings& engine) = 0;
};
