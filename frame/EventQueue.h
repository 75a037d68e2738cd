// frame/EventQueue.h: first-in, first-out queue of MIDI events between processEvents and the
// engine. Filled and drained on the audio thread only; no lock.
#pragma once

#include <cstdint>

#include "frame/QueuedEvent.h"

// Events live in a preallocated ring, so the audio thread does not allocate in steady state.
// A full ring grows on the heap (and stays grown); an event is lost only if that allocation
// fails. Events come out strictly in arrival order; frame offsets are neither sorted nor
// adjusted.
class EventQueue {
public:
    static constexpr std::int32_t kEmptyTime = 99999999;
    static constexpr std::int32_t kInitialCapacity = 1024;

    EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    ~EventQueue();

    // Audio thread.
    void push(std::int32_t frameOffset, std::int32_t kind, std::int32_t data1, std::int32_t data2);
    // The front event's frame offset, or kEmptyTime when empty.
    std::int32_t nextTime() const { return count > 0 ? ring[head].frameOffset : kEmptyTime; }
    // Removes and returns the front event. On an empty queue: {kEmptyTime, -1, 0, 0}.
    QueuedEvent pop();

    bool empty() const { return count == 0; }
    std::int32_t size() const { return count; }
    std::int32_t capacity() const { return ringCapacity; }
    void clear() { head = 0; count = 0; }

private:
    bool grow();

    QueuedEvent* ring = nullptr;
    std::int32_t ringCapacity = 0;
    std::int32_t head = 0;   // index of the front event
    std::int32_t count = 0;  // events queued
};
