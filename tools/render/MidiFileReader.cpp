// tools/render/MidiFileReader.cpp: a strict Standard MIDI File parser; every read is bounds-checked.
#include "tools/render/MidiFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct RawEvent {
    std::uint64_t tick = 0;
    std::uint8_t bytes[3] = {0, 0, 0};  // with the channel
};

// A track's summary while its program changes are still in ticks.
struct RawTrack {
    MidiTrackSummary summary;
    std::vector<std::pair<std::uint64_t, MidiProgramChange>> programChanges;
};

struct TempoChange {
    std::uint64_t tick = 0;
    std::uint32_t microsPerQuarter = 500000;
};

// Reads big-endian values and variable-length quantities without ever passing end.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t begin, std::size_t end) : data(data), pos(begin), end(end) {}
    bool atEnd() const { return pos >= end; }
    std::size_t position() const { return pos; }
    std::size_t remaining() const { return end - pos; }
    bool byte(std::uint8_t& v) {
        if (pos >= end) return false;
        v = data[pos++];
        return true;
    }
    bool u16(std::uint32_t& v) {
        if (remaining() < 2) return false;
        v = (std::uint32_t{data[pos]} << 8) | data[pos + 1];
        pos += 2;
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (remaining() < 4) return false;
        v = (std::uint32_t{data[pos]} << 24) | (std::uint32_t{data[pos + 1]} << 16) |
            (std::uint32_t{data[pos + 2]} << 8) | data[pos + 3];
        pos += 4;
        return true;
    }
    // A variable-length quantity has at most four bytes (28 bits).
    bool vlq(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!byte(b)) return false;
            v = (v << 7) | (b & 0x7Fu);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool skip(std::size_t n) {
        if (remaining() < n) return false;
        pos += n;
        return true;
    }

private:
    const std::uint8_t* data;
    std::size_t pos;
    std::size_t end;
};

int dataBytesFor(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// A track name as it may be printed: control characters become '?', and it is kept short.
std::string printableName(const std::uint8_t* text, std::size_t length) {
    constexpr std::size_t kLongest = 48;
    std::string name;
    for (std::size_t i = 0; i < length && name.size() < kLongest; ++i) {
        const std::uint8_t c = text[i];
        if (c == 0) break;
        name += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// What reading one event of a track came to.
enum class EventRead { Next, EndOfTrack, Failed };

// A meta event (after its 0xFF): the tempo, the track's name and the end-of-track mark are kept;
// the rest is skipped.
EventRead readMetaEvent(const std::uint8_t* data, Cursor& cursor, const std::string& where, std::uint64_t tick,
                        std::vector<TempoChange>& tempos, RawTrack& track, bool& hasTrackName, std::string& error) {
    std::uint8_t type;
    std::uint32_t length;
    if (!cursor.byte(type) || !cursor.vlq(length) || length > cursor.remaining()) {
        error = where + " has a meta event running past its end";
        return EventRead::Failed;
    }
    if (type == 0x2F) return EventRead::EndOfTrack;
    if (type == 0x51) {
        std::uint8_t t[3] = {0, 0, 0};
        if (length != 3 || !cursor.byte(t[0]) || !cursor.byte(t[1]) || !cursor.byte(t[2])) {
            error = where + " has a tempo event of " + std::to_string(length) + " bytes";
            return EventRead::Failed;
        }
        const std::uint32_t micros = (std::uint32_t{t[0]} << 16) | (std::uint32_t{t[1]} << 8) | t[2];
        if (micros == 0) {
            error = where + " sets a tempo of zero microseconds per quarter note";
            return EventRead::Failed;
        }
        tempos.push_back({tick, micros});
        return EventRead::Next;
    }
    if (type == 0x03 && !hasTrackName) {  // the track's (or a format 0 file's) name
        track.summary.name = printableName(data + cursor.position(), length);
        hasTrackName = true;
    }
    cursor.skip(length);
    return EventRead::Next;
}

// A channel message from its first byte on: a status byte, or a data byte under the running
// status. Counts the track's channels, notes and program changes.
bool readChannelEvent(Cursor& cursor, const std::string& where, std::uint8_t first, std::uint64_t tick,
                      std::uint8_t& running, std::vector<RawEvent>& events, RawTrack& track, std::string& error) {
    RawEvent e;
    e.tick = tick;
    int index = 0;
    if (first & 0x80) {
        if (first > 0xEF) {
            error = where + " holds a stray status byte " + std::to_string(first);
            return false;
        }
        running = first;
    } else {
        if (running == 0) {
            error = where + " has a data byte without a status byte";
            return false;
        }
        e.bytes[1] = first;
        index = 1;
    }
    e.bytes[0] = running;
    for (int i = index; i < dataBytesFor(running); ++i) {
        std::uint8_t b;
        if (!cursor.byte(b)) {
            error = where + " ends inside an event";
            return false;
        }
        if (b & 0x80) {
            error = where + " has a status byte where a data byte belongs";
            return false;
        }
        e.bytes[1 + i] = b;
    }
    events.push_back(e);
    track.summary.channels = static_cast<std::uint16_t>(track.summary.channels | (1u << (running & 0x0F)));
    const std::uint8_t kind = running & 0xF0;
    if (kind == 0x90 && e.bytes[2] > 0) ++track.summary.notes;
    if (kind == 0xC0) track.programChanges.push_back({tick, {0.0, running & 0x0F, e.bytes[1]}});
    return true;
}

// Parses one MTrk body; appends channel messages and tempo changes, fills the track's summary
// and reports the track's end. Running status survives meta and SysEx events: the format says
// they cancel it, but files written by many sequencers rely on it, and a data byte there can
// only mean the running status.
bool parseTrack(const std::uint8_t* data, Cursor cursor, int trackNumber, std::vector<RawEvent>& events,
                std::vector<TempoChange>& tempos, RawTrack& track, std::uint64_t& endTick, std::string& error) {
    const std::string where = "track " + std::to_string(trackNumber);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    bool hasTrackName = false;
    while (!cursor.atEnd()) {
        std::uint32_t delta;
        if (!cursor.vlq(delta)) {
            error = where + " has a broken delta time";
            return false;
        }
        tick += delta;
        std::uint8_t first;
        if (!cursor.byte(first)) {
            error = where + " ends inside an event";
            return false;
        }
        if (first == 0xFF) {
            const EventRead read = readMetaEvent(data, cursor, where, tick, tempos, track, hasTrackName, error);
            if (read == EventRead::Failed) return false;
            if (read == EventRead::EndOfTrack) {
                endTick = tick;
                return true;  // bytes after the end-of-track mark are ignored
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            std::uint32_t length;
            if (!cursor.vlq(length) || !cursor.skip(length)) {
                error = where + " has a SysEx event running past its end";
                return false;
            }
            continue;
        }
        if (!readChannelEvent(cursor, where, first, tick, running, events, track, error)) return false;
        endTick = tick;
    }
    endTick = std::max(endTick, tick);
    return true;
}

// What the MThd chunk says.
struct FileHeader {
    std::uint32_t format = 0;
    std::uint32_t trackCount = 0;
    std::uint32_t division = 0;
    double secondsPerTickSmpte = 0.0;  // set for SMPTE time bases, where tempo does not apply
};

// Everything the tracks hold, still in ticks.
struct RawSong {
    std::vector<RawEvent> events;
    std::vector<TempoChange> tempos;
    std::vector<RawTrack> tracks;
    std::uint64_t endTick = 0;
};

// The tempo map as segments: from each tempo change on, seconds grow linearly with ticks.
struct TempoSegment {
    std::uint64_t tick;
    double seconds;
    double secondsPerTick;
};

bool readHeader(Cursor& file, FileHeader& header, std::string& error) {
    std::uint32_t magic = 0, headerLength = 0;
    if (!file.u32(magic) || magic != 0x4D546864u) {  // "MThd"
        error = "no MIDI file header";
        return false;
    }
    if (!file.u32(headerLength) || headerLength < 6 || headerLength > file.remaining() || !file.u16(header.format) ||
        !file.u16(header.trackCount) || !file.u16(header.division)) {
        error = "the header is truncated";
        return false;
    }
    file.skip(headerLength - 6);
    if (header.format > 1) {
        error = "format " + std::to_string(header.format) + " is not supported (only 0 and 1)";
        return false;
    }
    if (header.trackCount == 0) {
        error = "the file has no tracks";
        return false;
    }
    const std::uint32_t division = header.division;
    if (division & 0x8000) {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = static_cast<int>(division & 0xFF);
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0) {
            error = "the SMPTE time base is invalid";
            return false;
        }
        const double frameRate = fps == 29 ? 30000.0 / 1001.0 : fps;
        header.secondsPerTickSmpte = 1.0 / (frameRate * ticksPerFrame);
    } else if (division == 0) {
        error = "the time base is zero ticks per quarter note";
        return false;
    }
    return true;
}

// Reads the header's count of MTrk chunks, skipping chunks of other types as the format asks.
bool readTracks(const std::uint8_t* data, Cursor& file, std::uint32_t trackCount, RawSong& raw, std::string& error) {
    std::uint32_t tracksRead = 0;
    while (tracksRead < trackCount) {
        std::uint32_t id = 0, length = 0;
        if (!file.u32(id) || !file.u32(length)) {
            error =
                "the file ends after " + std::to_string(tracksRead) + " of " + std::to_string(trackCount) + " tracks";
            return false;
        }
        if (length > file.remaining()) {
            error = "track " + std::to_string(tracksRead + 1) + " is truncated";
            return false;
        }
        const std::size_t begin = file.position();
        file.skip(length);
        if (id != 0x4D54726Bu) continue;  // "MTrk"
        ++tracksRead;
        std::uint64_t trackEnd = 0;
        raw.tracks.emplace_back();
        if (!parseTrack(data, Cursor(data, begin, begin + length), static_cast<int>(tracksRead), raw.events, raw.tempos,
                        raw.tracks.back(), trackEnd, error)) {
            return false;
        }
        raw.endTick = std::max(raw.endTick, trackEnd);
    }
    // Tracks were read one after another: a stable sort by tick keeps each track's order and
    // puts earlier tracks first at equal ticks.
    std::stable_sort(raw.events.begin(), raw.events.end(),
                     [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
    std::stable_sort(raw.tempos.begin(), raw.tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    return true;
}

// tempos sorted by tick. An SMPTE time base has one segment: tempo changes do not apply to it.
std::vector<TempoSegment> tempoMap(const FileHeader& header, const std::vector<TempoChange>& tempos) {
    const std::uint32_t division = header.division;
    const double smpte = header.secondsPerTickSmpte;
    std::vector<TempoSegment> segments{{0, 0.0, smpte > 0.0 ? smpte : 0.5 / division}};
    if (smpte == 0.0) {
        for (const TempoChange& t : tempos) {
            const TempoSegment& last = segments.back();
            const double seconds = last.seconds + static_cast<double>(t.tick - last.tick) * last.secondsPerTick;
            const double perTick = t.microsPerQuarter * 1e-6 / division;
            if (t.tick == last.tick) segments.back().secondsPerTick = perTick;  // the later one holds
            else segments.push_back({t.tick, seconds, perTick});
        }
    }
    return segments;
}

double secondsAt(const std::vector<TempoSegment>& segments, std::uint64_t tick) {
    const auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                        [](std::uint64_t t, const TempoSegment& s) { return t < s.tick; });
    const TempoSegment& s = *(after - 1);
    return s.seconds + static_cast<double>(tick - s.tick) * s.secondsPerTick;
}

// Puts the song's ticks into seconds.
MidiSong timedSong(const FileHeader& header, RawSong& raw) {
    const std::vector<TempoSegment> segments = tempoMap(header, raw.tempos);
    MidiSong song;
    song.format = static_cast<int>(header.format);
    song.division = static_cast<int>(header.division);
    song.events.reserve(raw.events.size());
    for (const RawEvent& r : raw.events) {
        TimedMidiEvent e;
        e.seconds = secondsAt(segments, r.tick);
        e.bytes[0] = r.bytes[0] & 0xF0;  // the plug-in hears every chosen channel as channel 1
        e.bytes[1] = r.bytes[1];
        e.bytes[2] = r.bytes[2];
        e.channel = r.bytes[0] & 0x0F;
        song.events.push_back(e);
    }
    for (RawTrack& track : raw.tracks) {
        for (auto& [tick, change] : track.programChanges) {
            change.seconds = secondsAt(segments, tick);
            track.summary.programChanges.push_back(change);
        }
        song.tracks.push_back(std::move(track.summary));
    }
    if (header.secondsPerTickSmpte == 0.0) {
        for (const TempoChange& t : raw.tempos)
            song.tempoChanges.push_back({secondsAt(segments, t.tick), 60e6 / t.microsPerQuarter});
    }
    song.endSeconds = secondsAt(segments, raw.endTick);
    return song;
}

}  // namespace

bool MidiFileReader::parse(const std::uint8_t* data, std::size_t size, MidiSong& song, std::string& error) {
    Cursor file(data, 0, size);
    FileHeader header;
    if (!readHeader(file, header, error)) return false;
    RawSong raw;
    if (!readTracks(data, file, header.trackCount, raw, error)) return false;
    song = timedSong(header, raw);
    if (song.endSeconds > kMaxSongSeconds) {
        error = "the song lasts " + std::to_string(static_cast<long long>(song.endSeconds)) + " s, more than the " +
                std::to_string(static_cast<int>(kMaxSongSeconds)) + " s the renderer accepts";
        return false;
    }
    return true;
}

bool MidiFileReader::readFile(const std::string& path, MidiSong& song, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open MIDI file " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read MIDI file " + path;
        return false;
    }
    std::string reason;
    if (!parse(bytes.data(), bytes.size(), song, reason)) {
        error = "MIDI file " + path + " is corrupt: " + reason;
        return false;
    }
    return true;
}
