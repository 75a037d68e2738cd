// frame/InstrumentEvent.h: one timed input event of a process block, in the instrument's own
// form. Every format's adapter translates its events into these; MIDI resolution throughout,
// so that a note played through any format reaches the voices with the same numbers.
#pragma once

#include <cstdint>

enum class InstrumentEventType : std::int32_t {
    NoteOn = 0,           // key, velocity 1..127 (0 counts as a note off), channel, noteId
    NoteOff = 1,          // key, velocity (ignored), channel, noteId
    PitchBend = 2,        // value -8192..8191 (0 = centre)
    ChannelPressure = 3,  // value 0..127
    KeyPressure = 4,      // key, value 0..127
    Controller = 5,       // number 0..127, value 0..127; 1 is the mod wheel, 123 and 126 end all notes
    ProgramChange = 6,    // number: the program; applied before the block renders
    ParameterChange = 7,  // number: the parameter index, normalized in [0, 1]; applied at its frame
};

// Plain data. Fields an event type does not use are ignored; adapters leave them 0 (noteId -1).
struct InstrumentEvent {
    std::int32_t frame = 0;  // offset in the block, 0 <= frame < frames (clamped if not)
    InstrumentEventType type = InstrumentEventType::NoteOn;
    std::int16_t channel = 0;   // 0..15; the instrument listens on every channel
    std::int16_t key = 0;       // 0..127
    std::int32_t noteId = -1;   // the host's own note identifier, -1 when it gives none
    std::int32_t velocity = 0;  // notes: 0..127
    std::int32_t number = 0;    // controller, program or parameter index
    std::int32_t value = 0;     // bend, pressure, controller value
    float normalized = 0.0f;    // parameter change: the new value in [0, 1] (NaN ignored)

    static InstrumentEvent noteOn(std::int32_t frame, std::int32_t key, std::int32_t velocity, std::int32_t channel = 0,
                                  std::int32_t noteId = -1) {
        return note(InstrumentEventType::NoteOn, frame, key, velocity, channel, noteId);
    }
    static InstrumentEvent noteOff(std::int32_t frame, std::int32_t key, std::int32_t channel = 0,
                                   std::int32_t noteId = -1) {
        return note(InstrumentEventType::NoteOff, frame, key, 0, channel, noteId);
    }
    static InstrumentEvent parameterChange(std::int32_t frame, std::int32_t index, float value) {
        InstrumentEvent e;
        e.frame = frame;
        e.type = InstrumentEventType::ParameterChange;
        e.number = index;
        e.normalized = value;
        return e;
    }
    // type is PitchBend, ChannelPressure, KeyPressure, Controller or ProgramChange.
    static InstrumentEvent midi(std::int32_t frame, InstrumentEventType type, std::int32_t number, std::int32_t value,
                                std::int32_t channel = 0) {
        InstrumentEvent e;
        e.frame = frame;
        e.type = type;
        e.channel = static_cast<std::int16_t>(channel);
        e.key = static_cast<std::int16_t>(type == InstrumentEventType::KeyPressure ? number : 0);
        e.number = number;
        e.value = value;
        return e;
    }

private:
    static InstrumentEvent note(InstrumentEventType type, std::int32_t frame, std::int32_t key, std::int32_t velocity,
                                std::int32_t channel, std::int32_t noteId) {
        InstrumentEvent e;
        e.frame = frame;
        e.type = type;
        e.channel = static_cast<std::int16_t>(channel);
        e.key = static_cast<std::int16_t>(key);
        e.noteId = noteId;
        e.velocity = velocity;
        return e;
    }
};
