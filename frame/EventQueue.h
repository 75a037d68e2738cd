// frame/EventQueue.h: first-in, first-out queue of MIDI events between processEvents and the
// engine. Filled and drained on the audio thread only; no lock.
#pragma once

#include <array>
#include <cstdint>

#include "frame/QueuedEvent.h"

// Events live in a fixed ring inside the queue, so the audio thread never allocates. Each
// render drains the ring, so it only has to hold one block's events; a host that sends more
// than kCapacity before a render loses the newest ones, and overflows() counts them. Events
// come out strictly in arrival order; frame offsets are neither sorted nor adjusted.
class EventQueue {
public:
    static constexpr std::int32_t kEmptyTime = 99999999;
    static constexpr std::int32_t kCapacity = 1024;

    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Audio thread. A full queue drops the event and counts it.
    void push(std::int32_t frameOffset, std::int32_t kind, std::int32_t data1, std::int32_t data2);
    // The front event's frame offset, or kEmptyTime when empty.
    std::int32_t nextTime() const { return count > 0 ? ring[static_cast<std::size_t>(head)].frameOffset : kEmptyTime; }
    // Removes and returns the front event. On an empty queue: {kEmptyTime, -1, 0, 0}.
    QueuedEvent pop();

    bool empty() const { return count == 0; }
    std::int32_t size() const { return count; }
    std::int32_t capacity() const { return kCapacity; }
    // Events dropped because the queue was full, since construction.
    std::uint64_t overflows() const { return dropped; }
    void clear() {
        head = 0;
        count = 0;
    }

private:
    std::array<QueuedEvent, kCapacity> ring{};
    std::int32_t head = 0;   // index of the front event
    std::int32_t count = 0;  // events queued
    std::uint64_t dropped = 0;
};
