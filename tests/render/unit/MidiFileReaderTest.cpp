// tests/render/unit/MidiFileReaderTest.cpp: Standard MIDI File fixtures written out byte by
// byte, their event times worked by hand; corrupt files are refused without crashing.
#include "tools/render/MidiFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes midiFile(int format, int tracks, std::uint16_t division, const std::vector<Bytes>& chunks) {
    Bytes out = chunk("MThd", {0, static_cast<std::uint8_t>(format), 0, static_cast<std::uint8_t>(tracks),
                               static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division & 0xFF)});
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Format 0, 96 ticks per quarter at 100 BPM (6.25 ms per tick), channel 4, running status.
Bytes formatZero() {
    return midiFile(0, 1, 96, {chunk("MTrk", {
        0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,  // 600000 us per quarter
        0x30, 0x93, 0x3C, 0x64,                    // +48: C4 on
        0x30, 0x3C, 0x00,                          // +48, running status: C4 velocity 0
        0x60, 0x40, 0x50,                          // +96, running status: E4 on
        0x00, 0xC3, 0x05,                          // program 5
        0x30, 0x93, 0x40, 0x00,                    // +48: E4 off
        0x83, 0x00, 0xFF, 0x2F, 0x00,              // +384: end of track
    })});
}

// Format 1, 480 ticks per quarter: 120 BPM, then 60 BPM from tick 960 (1 s). A conductor track,
// two note tracks (channels 1 and 16), a SysEx message and an unknown chunk between tracks.
Bytes formatOne() {
    return midiFile(1, 3, 480, {
        chunk("MTrk", {0x00, 0xFF, 0x03, 0x04, 'M', 'a', 'i', 'n', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                       0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
        chunk("MTrk", {0x83, 0x60, 0x90, 0x3C, 0x64,   // tick 480: C4 on
                       0x81, 0x70, 0x80, 0x3C, 0x40,   // tick 720: C4 off
                       0x85, 0x50, 0x90, 0x43, 0x64,   // tick 1440: G4 on
                       0x81, 0x70, 0x80, 0x43, 0x00,   // tick 1680: G4 off
                       0x00, 0xFF, 0x2F, 0x00}),
        chunk("XFIH", {1, 2, 3, 4}),
        chunk("MTrk", {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,
                       0x89, 0x30, 0x9F, 0x48, 0x50,   // tick 1200: C5 on, channel 16
                       0x83, 0x60, 0x8F, 0x48, 0x00,   // tick 1680: C5 off
                       0x00, 0xFF, 0x2F, 0x00}),
    });
}

// SMPTE time base: 25 frames of 40 ticks, 1 ms per tick; a tempo event must not matter.
Bytes smpte() {
    return midiFile(0, 1, 0xE728, {chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                                                  0x87, 0x68, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00})});
}

struct Expected {
    double seconds;
    std::uint8_t status, data1, data2;
};

struct FixtureCase {
    const char* name;
    Bytes file;
    std::vector<Expected> events;
    double endSeconds;
};

TEST(MidiFileReader, ReadsEventsAtTheirTimesOnOneChannel) {
    const FixtureCase cases[] = {
        {"format 0, running status", formatZero(),
         {{0.3, 0x90, 60, 100}, {0.6, 0x90, 60, 0}, {1.2, 0x90, 64, 80}, {1.2, 0xC0, 5, 0}, {1.5, 0x90, 64, 0}}, 3.9},
        {"format 1, tempo change", formatOne(),
         {{0.5, 0x90, 60, 100}, {0.75, 0x80, 60, 64}, {1.5, 0x90, 72, 80}, {2.0, 0x90, 67, 100},
          {2.5, 0x80, 67, 0}, {2.5, 0x80, 72, 0}}, 2.5},
        {"SMPTE time base", smpte(), {{1.0, 0x90, 60, 100}}, 1.0},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        std::string error;
        ASSERT_TRUE(MidiFileReader::parse(c.file.data(), c.file.size(), song, error)) << error;
        ASSERT_EQ(song.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(song.events[i].seconds, c.events[i].seconds, 1e-9);
            EXPECT_EQ(song.events[i].bytes[0], c.events[i].status);
            EXPECT_EQ(song.events[i].bytes[1], c.events[i].data1);
            EXPECT_EQ(song.events[i].bytes[2], c.events[i].data2);
        }
        EXPECT_NEAR(song.endSeconds, c.endSeconds, 1e-9);
    }
}

struct CorruptCase {
    const char* name;
    Bytes file;
};

TEST(MidiFileReader, RefusesCorruptFiles) {
    const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    auto track = [](const Bytes& body) { return midiFile(0, 1, 96, {chunk("MTrk", body)}); };
    const CorruptCase cases[] = {
        {"empty", {}},
        {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
        {"header only", header},
        {"short header length", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 96}},
        {"format 2", midiFile(2, 1, 96, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"no tracks", midiFile(0, 0, 96, {})},
        {"zero division", midiFile(0, 1, 0, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"SMPTE 23 fps", midiFile(0, 1, 0xE928, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"track longer than file", [&] { Bytes b = track({0x00, 0xFF, 0x2F, 0x00}); b.resize(b.size() - 2); return b; }()},
        {"fewer tracks than declared", midiFile(1, 2, 96, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"data byte without status", track({0x00, 0x3C, 0x64})},
        {"five-byte delta time", track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64})},
        {"meta event past the end", track({0x00, 0xFF, 0x01, 0x10, 'a', 'b'})},
        {"SysEx past the end", track({0x00, 0xF0, 0x20, 0x7E})},
        {"event cut short", track({0x00, 0x90, 0x3C})},
        {"status where data belongs", track({0x00, 0x90, 0x3C, 0x90, 0x00, 0xFF, 0x2F, 0x00})},
        {"tempo of two bytes", track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x2F, 0x00})},
        {"tempo of zero", track({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00})},
        {"stray system status", track({0x00, 0xF2, 0x00, 0x00})},
        // 2^28 - 1 ticks at 16.7 s per quarter, 1 tick per quarter: years of music.
        {"song of years", midiFile(0, 1, 1, {chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64})})},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        std::string error;
        EXPECT_FALSE(MidiFileReader::parse(c.file.data(), c.file.size(), song, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Every truncation and many random byte changes of the fixtures: the reader may accept or
// refuse them, but reads no byte outside the data (the sanitizer build checks that).
TEST(MidiFileReader, SurvivesTruncatedAndMutatedFiles) {
    std::mt19937 random(1234);
    for (const Bytes& original : {formatZero(), formatOne(), smpte()}) {
        for (std::size_t n = 0; n < original.size(); ++n) {
            const Bytes cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n));
            MidiSong song;
            std::string error;
            // A cut inside the track chunks always leaves a chunk shorter than its length.
            EXPECT_FALSE(MidiFileReader::parse(cut.data(), cut.size(), song, error)) << n;
        }
        for (int trial = 0; trial < 3000; ++trial) {
            Bytes mutated = original;
            const int changes = 1 + trial % 4;
            for (int k = 0; k < changes; ++k)
                mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
            MidiSong song;
            std::string error;
            if (MidiFileReader::parse(mutated.data(), mutated.size(), song, error)) {
                for (const TimedMidiEvent& e : song.events) {
                    ASSERT_TRUE(e.seconds >= 0.0 && e.seconds <= song.endSeconds);
                    ASSERT_EQ(e.bytes[0] & 0x0F, 0);
                }
            }
        }
    }
}

TEST(MidiFileReader, ReportsMissingFiles) {
    MidiSong song;
    std::string error;
    EXPECT_FALSE(MidiFileReader::readFile("no-such-file.mid", song, error));
    EXPECT_NE(error.find("cannot open MIDI file no-such-file.mid"), std::string::npos);
}

}  // namespace
