// plugin/EngineEventFeed.h: the plug-in's event queue as the engine's event source: each
// queued event handed over as it is, in arrival order.
#pragma once

#include <cstdint>

#include "engine/EngineEventSource.h"
#include "frame/EventQueue.h"

class EngineEventFeed final : public EngineEventSource {
public:
    // queue: filled by the plug-in's event intake; it outlives the feed.
    explicit EngineEventFeed(EventQueue& queue) : queue(queue) {}

    bool nextTime(std::int32_t& frameOffset) const override {
        if (queue.empty()) return false;
        frameOffset = queue.nextTime();
        return true;
    }
    EngineEvent take() override {
        const QueuedEvent e = queue.pop();
        return EngineEvent{e.frameOffset, static_cast<EngineEventKind>(e.kind), e.data1, e.data2};
    }

private:
    // The kinds carry over by value.
    static_assert(static_cast<std::int32_t>(EngineEventKind::Note) == kEventNote);
    static_assert(static_cast<std::int32_t>(EngineEventKind::PitchBend) == kEventPitchBend);
    static_assert(static_cast<std::int32_t>(EngineEventKind::ChannelPressure) == kEventChannelPressure);
    static_assert(static_cast<std::int32_t>(EngineEventKind::KeyPressure) == kEventKeyPressure);
    static_assert(static_cast<std::int32_t>(EngineEventKind::ModWheel) == kEventModWheel);
    static_assert(static_cast<std::int32_t>(EngineEventKind::Controller) == kEventController);

    EventQueue& queue;
};
