// engine/EngineEventSource.h: where the engine takes the events of a host block from, in
// arrival order. The plug-in hands its queue over through this; tests give a list.
#pragma once

#include <cstdint>

#include "engine/EngineEvent.h"

class EngineEventSource {
public:
    virtual ~EngineEventSource() = default;
    // Audio thread. The front event's frame offset; false when no event is waiting.
    virtual bool nextTime(std::int32_t& frameOffset) const = 0;
    // Audio thread, only after nextTime answered true. Removes and returns the front event.
    virtual EngineEvent take() = 0;
};
