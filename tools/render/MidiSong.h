// tools/render/MidiSong.h: what the renderer plays: timed MIDI messages and the song's length.
#pragma once

#include <cstdint>
#include <vector>

struct TimedMidiEvent {
    double seconds = 0.0;
    std::uint8_t bytes[3] = {0, 0, 0};  // status (channel 1) and up to two data bytes
};

struct MidiSong {
    std::vector<TimedMidiEvent> events;  // in playing order
    double endSeconds = 0.0;             // the last event or end-of-track mark
};
