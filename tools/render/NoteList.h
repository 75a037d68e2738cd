// tools/render/NoteList.h: a song typed on the command line, for quick tests.
// Items are separated by commas or spaces: NOTE@START+LENGTH[/VELOCITY], times in seconds,
// NOTE a MIDI number (60) or a name with octave (C4 = 60, F#3, Bb2); velocity 1 to 127,
// default 100. Example: "C4@0+1 E4@0+1 G4@0.5+1.5/80".
#pragma once

#include "tools/render/MidiSong.h"

#include <string>

class NoteList {
public:
    // On failure returns false and sets error to a sentence naming the bad item.
    static bool parse(const std::string& text, MidiSong& song, std::string& error);
    // A note number from "60" or a name such as "C#4"; -1 when neither.
    static int noteNumber(const std::string& text);
};
