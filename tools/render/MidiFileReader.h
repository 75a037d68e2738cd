// tools/render/MidiFileReader.h: reads Standard MIDI Files (formats 0 and 1) into a MidiSong.
// Running status, tempo maps and SMPTE time bases are understood. Channel messages keep their
// channel beside a channel-1 status (MidiSong::select chooses channels); SysEx and meta events
// are dropped after their names, tempo and end marks have been read.
#pragma once

#include "tools/render/MidiSong.h"

#include <cstddef>
#include <cstdint>
#include <string>

class MidiFileReader {
public:
    // Longest song we accept: a corrupt delta time must not turn into a render of days.
    static constexpr double kMaxSongSeconds = 3600.0;

    // Parses a whole file image. On failure returns false and sets error to one short sentence.
    static bool parse(const std::uint8_t* data, std::size_t size, MidiSong& song, std::string& error);
    // Reads and parses a file; error names the problem ("cannot open ...", "... is corrupt: ...").
    static bool readFile(const std::string& path, MidiSong& song, std::string& error);
};
