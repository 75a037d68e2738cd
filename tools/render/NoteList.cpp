// tools/render/NoteList.cpp: parses command-line note lists.
#include "tools/render/NoteList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// strtod must consume the whole text and give a finite value, so "", "1.5s", "inf" and "nan" all
// fail.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

int NoteList::noteNumber(const std::string& text) {
    if (text.empty()) return -1;
    // A leading digit means a plain MIDI number, which must be whole and within 0 to 127: "60.5"
    // and "128" give -1.
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        double v;
        if (!parseNumber(text, v) || v != std::floor(v) || v < 0 || v > 127) return -1;
        return static_cast<int>(v);
    }
    // Indexed by the letter minus 'A', each entry is the letter's semitone above C.
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int note = kSemitones[letter - 'A'];
    std::size_t i = 1;
    // Only '#' and lowercase 'b' are accidentals, so in "Bb2" the second 'b' flattens while an
    // uppercase second letter makes the octave fail to parse.
    if (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
        note += text[i] == '#' ? 1 : -1;
        ++i;
    }
    const std::string octaveText = text.substr(i);
    double octave;
    if (!parseNumber(octaveText, octave) || octave != std::floor(octave)) return -1;
    // F#3 gives 5 + 1 + (3 + 1) * 12 = 54; Cb-1 gives -1 and is rejected.
    const double number = note + (octave + 1) * 12;  // C4 = 60, C-1 = 0
    return number >= 0 && number <= 127 ? static_cast<int>(number) : -1;
}

bool NoteList::parse(const std::string& text, MidiSong& song, std::string& error) {
    std::string spaced = text;
    // Commas become spaces, so any mix or run of commas and spaces separates items.
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream items(spaced);
    std::string item;
    // The song is reset first so nothing from an earlier song mixes with the list.
    song = MidiSong{};
    std::vector<std::pair<TimedMidiEvent, int>> timed;  // with input order for a stable sort
    while (items >> item) {
        const auto at = item.find('@');
        // Each separator is searched only after the previous one, so in "60@0+1/80" the parts
        // split as note, start, length and velocity.
        const auto plus = item.find('+', at == std::string::npos ? 0 : at);
        const auto slash = item.find('/', plus == std::string::npos ? 0 : plus);
        double start = 0.0, length = 0.0, velocity = 100.0;
        const int note = at == std::string::npos ? -1 : noteNumber(item.substr(0, at));
        const bool ok =
            note >= 0 && plus != std::string::npos && parseNumber(item.substr(at + 1, plus - at - 1), start) &&
            parseNumber(item.substr(plus + 1, slash == std::string::npos ? std::string::npos : slash - plus - 1),
                        length) &&
            (slash == std::string::npos || parseNumber(item.substr(slash + 1), velocity));
        if (!ok) {
            error = "note \"" + item + "\" is not NOTE@START+LENGTH[/VELOCITY]";
            return false;
        }
        // The end of a note is capped at 3600 s, the same limit MidiFileReader::kMaxSongSeconds
        // puts on files, and velocity must be whole.
        if (start < 0 || length <= 0 || start + length > 3600.0 || velocity < 1 || velocity > 127 ||
            velocity != std::floor(velocity)) {
            error = "note \"" + item + "\" is out of range (start >= 0, length > 0, velocity 1 to 127)";
            return false;
        }
        TimedMidiEvent on, off;
        on.seconds = start;
        // Status 0x90 and 0x80 with channel left at 0 put every note on channel 1, which is what
        // channelsUsed then reports.
        on.bytes[0] = 0x90;
        on.bytes[1] = static_cast<std::uint8_t>(note);
        on.bytes[2] = static_cast<std::uint8_t>(velocity);
        off.seconds = start + length;
        off.bytes[0] = 0x80;
        off.bytes[1] = static_cast<std::uint8_t>(note);
        off.bytes[2] = 0;
        // Note-offs sort before note-ons at the same time, so a repeated note restarts cleanly.
        timed.emplace_back(on, 1);
        timed.emplace_back(off, 0);
        song.endSeconds = std::max(song.endSeconds, off.seconds);
    }
    if (timed.empty()) {
        error = "the note list is empty";
        return false;
    }
    // Stable sorting by time, then rank, keeps input order otherwise: for "C4@0+1 C4@1+1" the off
    // at 1.0 comes before the second on at 1.0.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) {
        if (a.first.seconds != b.first.seconds) return a.first.seconds < b.first.seconds;
        return a.second < b.second;
    });
    for (const auto& t : timed) song.events.push_back(t.first);
    return true;
}
