// frame/QueuedEvent.h: one MIDI event waiting for the engine, in the frame's own form.
#pragma once

#include <cstdint>

// kind: 0 note (data1 note or -1 = all notes, data2 velocity, 0 = off), 1 pitch bend
// (data1 -8192..8191), 2 channel pressure (data1), 3 key pressure (data1 note, data2 pressure),
// 4 mod wheel (data1 0..127), 5 other controller (data1 number, data2 value).
struct QueuedEvent {
    std::int32_t frameOffset;
    std::int32_t kind;
    std::int32_t data1;
    std::int32_t data2;
};

enum QueuedEventKind : std::int32_t {
    kEventNote = 0,
    kEventPitchBend = 1,
    kEventChannelPressure = 2,
    kEventKeyPressure = 3,
    kEventModWheel = 4,
    kEventController = 5,
};

static_assert(sizeof(QueuedEvent) == 16, "four 32-bit fields");
