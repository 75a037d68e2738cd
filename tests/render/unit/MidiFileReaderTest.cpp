// tests/render/unit/MidiFileReaderTest.cpp: Standard MIDI File fixtures written out byte by
// byte, their event times worked by hand; corrupt files are refused without crashing.
#include "tools/render/MidiFileReader.h"

#include "tests/render/MidiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace midifixtures;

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
         {{0.3, 0x90, 60, 100}, {0.6, 0x90, 60, 0}, {1.2, 0x90, 64, 80}, {1.2, 0xE0, 0, 64}, {1.5, 0x90, 64, 0}}, 3.9},
        {"format 1, tempo change", formatOne(),
         {{0.0, 0xC0, 0, 0}, {0.5, 0x90, 60, 100}, {0.75, 0x80, 60, 64}, {1.5, 0x90, 72, 80}, {2.0, 0x90, 67, 100},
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
