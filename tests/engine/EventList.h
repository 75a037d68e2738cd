// tests/engine/EventList.h: the engine's event source in tests: events pushed at frame offsets,
// taken in the order pushed.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/EngineEventSource.h"

class EventList final : public EngineEventSource {
public:
    void push(std::int32_t frameOffset, EngineEventKind kind, std::int32_t data1, std::int32_t data2) {
        events.push_back(EngineEvent{frameOffset, kind, data1, data2});
    }
    bool nextTime(std::int32_t& frameOffset) const override {
        if (events.empty()) return false;
        frameOffset = events.front().frameOffset;
        return true;
    }
    EngineEvent take() override {
        const EngineEvent e = events.front();
        events.pop_front();
        return e;
    }
    bool empty() const { return events.empty(); }
    int size() const { return static_cast<int>(events.size()); }

private:
    std::deque<EngineEvent> events;
};
