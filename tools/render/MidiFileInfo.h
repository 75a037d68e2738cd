// tools/render/MidiFileInfo.h: the listing of a MIDI file that lets a user choose what to play:
// its tracks with their names, channels, notes and program changes, the tempo and the length.
#pragma once

#include "tools/render/MidiSong.h"

#include <string>

class MidiFileInfo {
public:
    // The listing, lines ending in '\n'; name is the file's name as given.
    static std::string describe(const MidiSong& song, const std::string& name);
    // One line for a render of a file with more than one channel and no channel chosen, else "".
    static std::string mergedChannelsNote(const MidiSong& song);
    // Seconds as m:ss.ss.
    static std::string clock(double seconds);
};
