// engine/EngineEvent.h: one MIDI event as the engine takes it: a kind, two data words and the
// frame of the host block at which it applies.
#pragma once

#include <cstdint>

enum class EngineEventKind : std::int32_t {
    Note = 0,             // data1 note, or -1 for all notes off; data2 velocity, 0 = note off
    PitchBend = 1,        // data1 -8192..8191
    ChannelPressure = 2,  // data1 0..127
    KeyPressure = 3,      // data1 note, data2 pressure 0..127
    ModWheel = 4,         // data1 0..127
    Controller = 5,       // data1 controller number, data2 value
};

// Plain data; kinds outside the list are taken and ignored.
struct EngineEvent {
    std::int32_t frameOffset;
    EngineEventKind kind;
    std::int32_t data1;
    std::int32_t data2;
};
