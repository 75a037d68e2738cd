// tools/render/MidiSong.h: what the renderer plays: timed MIDI messages and the song's length,
// and, for songs read from a file, what the file holds (its tracks, channels, programs and tempo).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedMidiEvent {
    double seconds = 0.0;
    std::uint8_t bytes[3] = {0, 0, 0};  // status (channel 1) and up to two data bytes
    std::uint8_t channel = 0;           // the channel it came on, 0-15 (shown as 1-16)
};

struct MidiProgramChange {
    double seconds = 0.0;
    int channel = 0;  // 0-15
    int program = 0;  // 0-127
};

struct MidiTempoChange {
    double seconds = 0.0;
    double beatsPerMinute = 120.0;
};

struct MidiTrackSummary {
    std::string name;            // the track's first name event, printable characters only
    std::uint16_t channels = 0;  // bit c set: the track has channel messages on channel c
    int notes = 0;               // note-ons with a velocity above 0
    std::vector<MidiProgramChange> programChanges;
};

class MidiSong {
public:
    std::vector<TimedMidiEvent> events;  // in playing order
    double endSeconds = 0.0;             // the last event or end-of-track mark

    // Filled by the file reader; empty for note lists.
    int format = 0;
    int division = 0;  // the header's time base as written
    std::vector<MidiTrackSummary> tracks;
    std::vector<MidiTempoChange> tempoChanges;  // only where the time base follows the tempo

    // Bit c set: some event is on channel c.
    std::uint16_t channelsUsed() const;
    // Note-ons with a velocity above 0 on the channels in mask.
    int noteCount(std::uint16_t channelMask = 0xFFFF) const;
    // The time of the last note event (on or off); 0 without notes.
    double lastNoteSeconds() const;
    // Keeps only the events on the channels in mask and, when programChanges is false, drops
    // program changes. The length stays, so parts rendered one by one line up.
    void select(std::uint16_t channelMask, bool programChanges);

    // "1, 2, 10" for a channel mask.
    static std::string channelList(std::uint16_t mask);
};
