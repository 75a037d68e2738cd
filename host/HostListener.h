// host/HostListener.h: sees every call a plug-in makes to its host (automation, display updates,
// version and capability queries), before PluginHost answers it. Called on whatever thread the
// plug-in calls from (the audio thread, its editor's thread, its own threads): implementations
// that record must guard their records themselves.
#pragma once

#include "frame/vst/VstAbi.h"

#include <cstdint>

class HostListener {
public:
    virtual ~HostListener() = default;
    virtual void hostCalled(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) = 0;
};
