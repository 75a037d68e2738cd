// tools/render/MidiFileInfo.cpp: the --midi-info listing.
#include "tools/render/MidiFileInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::size_t kShownChanges = 4;  // program or tempo changes listed before "+N more"

// The result is cut at 255 characters, the buffer size less the terminator.
std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string tempoText(double bpm) {
    std::string text = format("%.2f", bpm);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + " BPM";
}

// Each step clears the lowest set bit, so the loop counts set bits: 0b1010 takes two steps.
int channelCount(std::uint16_t mask) {
    int n = 0;
    for (; mask; mask = static_cast<std::uint16_t>(mask & (mask - 1))) ++n;
    return n;
}

std::string more(std::size_t shown, std::size_t total) {
    return total > shown ? ", +" + std::to_string(total - shown) + " more" : "";
}

}  // namespace

// Rounding to hundredths before splitting keeps 59.999 s from showing as 0:60.00: it becomes 6000
// hundredths, which prints 1:00.00. Likewise 75.5 s gives 7550, which prints 1:15.50. Negative
// times clamp to 0.
std::string MidiFileInfo::clock(double seconds) {
    const long long hundredths = std::llround(std::max(0.0, seconds) * 100.0);
    return format("%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

std::string MidiFileInfo::describe(const MidiSong& song, const std::string& name) {
    std::string out;
    const std::size_t trackCount = song.tracks.size();
    std::string timeBase;
    // With the top bit set, the high byte is the negative frame rate as a signed byte, so -25
    // reads as 25 frames per second, and the low byte is ticks per frame.
    if (song.division & 0x8000) {
        timeBase = format("SMPTE %d frames per second, %d ticks per frame",
                          -static_cast<int>(static_cast<std::int8_t>(song.division >> 8)), song.division & 0xFF);
    } else {
        timeBase = format("%d ticks per quarter note", song.division);
    }
    out += format("%s: format %d, %zu track%s, ", name.c_str(), song.format, trackCount, trackCount == 1 ? "" : "s") +
           timeBase + "\n";
    out += "Length:   " + clock(song.endSeconds) + " (last note event at " + clock(song.lastNoteSeconds()) + ")\n";
    out += "Tempo:    ";
    if (song.tempoChanges.empty()) {
        out += (song.division & 0x8000) ? "set by the time base" : "120 BPM (no tempo event)";
    } else {
        // Tempo changes get twice the program-change limit, so up to 8 are listed before "+N
        // more".
        const std::size_t shown = std::min(kShownChanges * 2, song.tempoChanges.size());
        for (std::size_t i = 0; i < shown; ++i) {
            if (i > 0) out += ", ";
            out += tempoText(song.tempoChanges[i].beatsPerMinute) + " at " + clock(song.tempoChanges[i].seconds);
        }
        out += more(shown, song.tempoChanges.size());
    }
    out += "\n";

    int nameWidth = 4;
    for (const MidiTrackSummary& t : song.tracks) nameWidth = std::max(nameWidth, static_cast<int>(t.name.size()));
    out += format("Track  %-*s  %-10s %6s  %s\n", nameWidth, "Name", "Channels", "Notes",
                  "Program changes (channel:program at time; programs 0-127)");
    for (std::size_t i = 0; i < trackCount; ++i) {
        const MidiTrackSummary& t = song.tracks[i];
        const std::string channels = t.channels ? MidiSong::channelList(t.channels) : "-";
        std::string programs;
        const std::size_t shown = std::min(kShownChanges, t.programChanges.size());
        for (std::size_t k = 0; k < shown; ++k) {
            const MidiProgramChange& p = t.programChanges[k];
            if (k > 0) programs += ", ";
            // The channel is shown 1-based and the program 0-based, as the table heading says.
            programs += format("%d:%d at ", p.channel + 1, p.program) + clock(p.seconds);
        }
        programs = programs.empty() ? "-" : programs + more(shown, t.programChanges.size());
        out += format("%5zu  %-*s  %-10s %6d  %s\n", i + 1, nameWidth, t.name.c_str(), channels.c_str(), t.notes,
                      programs.c_str());
    }

    const std::uint16_t used = song.channelsUsed();
    out += "Channels: ";
    if (!used) out += "none";
    // listed counts the channels already printed, so that only the first entry goes without a
    // comma.
    for (int c = 0, listed = 0; c < 16; ++c) {
        if (!(used & (1u << c))) continue;
        const int notes = song.noteCount(static_cast<std::uint16_t>(1u << c));
        out += format("%s%d (%d note%s)", listed++ ? ", " : "", c + 1, notes, notes == 1 ? "" : "s");
    }
    out += "\n";
    if (channelCount(used) > 1)
        out +=
            "All channels play the one instrument unless --channel N chooses; --no-program-changes keeps the "
            "program.\n";
    return out;
}

// Returns an empty string for fewer than two channels, so the render summary then prints nothing
// for it.
std::string MidiFileInfo::mergedChannelsNote(const MidiSong& song) {
    const std::uint16_t used = song.channelsUsed();
    if (channelCount(used) < 2) return "";
    return "Channels " + MidiSong::channelList(used) +
           " all played the one instrument; --channel N plays one part (see --midi-info)\n";
}
