// tools/render/MidiSong.cpp: questions about a song, and choosing its channels.
#include "tools/render/MidiSong.h"

#include <algorithm>

namespace {

// A note-on with velocity 0 does not count here, just as the file reader leaves it out of a
// track's notes.
bool isNoteOn(const TimedMidiEvent& e) {
    return (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
}

// Note-offs and zero-velocity note-ons count as notes, so lastNoteSeconds reaches the release of
// the last note and not only its start.
bool isNote(const TimedMidiEvent& e) {
    const std::uint8_t kind = e.bytes[0] & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

}  // namespace

std::uint16_t MidiSong::channelsUsed() const {
    std::uint16_t mask = 0;
    // The channel is masked to four bits so the shift stays below 16 and fits the 16-bit mask.
    for (const TimedMidiEvent& e : events) mask = static_cast<std::uint16_t>(mask | (1u << (e.channel & 0x0F)));
    return mask;
}

int MidiSong::noteCount(std::uint16_t channelMask) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const TimedMidiEvent& e) {
        return isNoteOn(e) && (channelMask & (1u << (e.channel & 0x0F)));
    }));
}

double MidiSong::lastNoteSeconds() const {
    double last = 0.0;
    for (const TimedMidiEvent& e : events) {
        if (isNote(e)) last = std::max(last, e.seconds);
    }
    return last;
}

void MidiSong::select(std::uint16_t channelMask, bool programChanges) {
    // Erase-remove keeps the surviving events in their order; endSeconds is not touched.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const TimedMidiEvent& e) {
                                    if (!(channelMask & (1u << (e.channel & 0x0F)))) return true;
                                    return !programChanges && (e.bytes[0] & 0xF0) == 0xC0;
                                }),
                 events.end());
}

std::string MidiSong::channelList(std::uint16_t mask) {
    std::string text;
    // Bits are read from channel 0 upward and shown one-based: mask 0x0203 has bits 0, 1 and 9 and
    // gives "1, 2, 10".
    for (int c = 0; c < 16; ++c) {
        if (!(mask & (1u << c))) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(c + 1);
    }
    return text;
}
