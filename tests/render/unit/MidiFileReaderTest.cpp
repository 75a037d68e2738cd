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

// One expected event: its time in seconds and its three bytes.
struct Expected {
    double seconds;
    std::uint8_t status, data1, data2;
};

struct FixtureCase {
    const char* name;
    Bytes file;
    std::vector<Expected> events;
    // The expected song length, which can lie past the last event.
    double endSeconds;
};

// Times must match within 1e-9 s. In format 0, a note-on with velocity 0 stays 0x90 and is not
// rewritten as a note-off, and the song ends at 3.9 s, well after its last event at 1.5 s.
TEST(MidiFileReader, ReadsEventsAtTheirTimesOnOneChannel) {
    const FixtureCase cases[] = {
        {"format 0, running status",
         formatZero(),
         {{0.3, 0x90, 60, 100}, {0.6, 0x90, 60, 0}, {1.2, 0x90, 64, 80}, {1.2, 0xE0, 0, 64}, {1.5, 0x90, 64, 0}},
         3.9},
        {"format 1, tempo change",
         formatOne(),
         {{0.0, 0xC0, 0, 0},
          {0.5, 0x90, 60, 100},
          {0.75, 0x80, 60, 64},
          {1.5, 0x90, 72, 80},
          {2.0, 0x90, 67, 100},
          {2.5, 0x80, 67, 0},
          {2.5, 0x80, 72, 0}},
         2.5},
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

// Adds each event's channel and the time of the last note, apart from the song's end.
struct RobustCase {
    const char* name;
    Bytes file;
    std::vector<Expected> events;
    std::vector<int> channels;  // of each event, 1-16
    double endSeconds;
    double lastNoteSeconds;
};

// What real files carry. All at 100 ticks per quarter and 120 BPM (5 ms per tick) unless set.
TEST(MidiFileReader, ReadsWhatRealFilesCarry) {
    // Wraps one track body in a format 0 file with one track and 100 ticks per quarter note.
    auto one = [](const Bytes& body) { return midiFile(0, 1, 100, {chunk("MTrk", body)}); };
    // Every 0x0A delta is 10 ticks, or 50 ms. SysEx and meta events never appear among the events,
    // and statuses come back with the channel nibble cleared: 0x93 on channel 4 is expected as
    // 0x90 with channel 4. Running status set by 0x90 or 0x92 still applies after SysEx and meta
    // events, and for a one-data-byte message (C2 07, then running 08) data2 reads 0.
    const RobustCase cases[] = {
        {"SysEx: whole, in packets, and as an escape",
         one({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // General MIDI on
              0x00, 0xF0, 0x03, 0x43, 0x12, 0x00,              // first packet, no F7 yet
              0x0A, 0xF7, 0x02, 0x34, 0xF7,                    // its continuation
              0x00, 0xF7, 0x02, 0xF3, 0x01,                    // escaped bytes (a song select)
              0x0A, 0x90, 0x3C, 0x64,                          // tick 20: C4 on
              0x0A, 0xF0, 0x01, 0xF7,                          // tick 30
              0x0A, 0x3C, 0x00,                                // tick 40, running status after SysEx
              0x00, 0xFF, 0x2F, 0x00}),
         {{0.1, 0x90, 60, 100}, {0.2, 0x90, 60, 0}},
         {1, 1},
         0.2,
         0.2},
        {"meta events of every kind",
         one({0x00, 0xFF, 0x00, 0x02, 0x00, 0x01, 0x00, 0xFF, 0x01, 0x04, 't',  'e',  'x',  't',  0x00, 0xFF,
              0x02, 0x01, 'c',  0x00, 0xFF, 0x03, 0x04, 'L',  'e',  'a',  'd',  0x00, 0xFF, 0x04, 0x01, 'i',
              0x00, 0xFF, 0x05, 0x01, 'l',  0x00, 0xFF, 0x06, 0x01, 'm',  0x00, 0xFF, 0x07, 0x01, 'c',  0x00,
              0xFF, 0x08, 0x01, 'p',  0x00, 0xFF, 0x09, 0x01, 'd',  0x00, 0xFF, 0x20, 0x01, 0x03,  // channel prefix
              0x00, 0xFF, 0x21, 0x01, 0x00,                                                        // port
              0x00, 0xFF, 0x54, 0x05, 0x60, 0x00, 0x00, 0x00, 0x00,                                // SMPTE offset
              0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,                                      // time signature
              0x00, 0xFF, 0x59, 0x02, 0xFF, 0x00,                                                  // key signature
              0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41,                                            // sequencer-specific
              0x00, 0xFF, 0x4B, 0x00,                          // unknown type, empty
              0x00, 0xFF, 0x01, 0x00,                          // empty text
              0x0A, 0x93, 0x3C, 0x64, 0x0A, 0x83, 0x3C, 0x00,  // ticks 10 and 20, channel 4
              0x00, 0xFF, 0x03, 0x03, 'T',  'w',  'o',         // a second name is not the name
              0x00, 0xFF, 0x2F, 0x00}),
         {{0.05, 0x90, 60, 100}, {0.1, 0x80, 60, 0}},
         {4, 4},
         0.1,
         0.1},
        {"running status across meta events",
         one({0x00, 0x92, 0x3C, 0x64, 0x0A, 0xFF, 0x06, 0x01, 'm',  0x0A, 0x3C, 0x00,  // tick 20, running status after a marker
              0x00, 0xFF, 0x7F, 0x01, 0x00, 0x0A, 0x40, 0x50, 0x00, 0xC2, 0x07, 0x00, 0xFF,
              0x01, 0x01, 'x',  0x00, 0x08,  // program changes, running
              0x0A, 0x92, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
         {{0.0, 0x90, 60, 100},
          {0.1, 0x90, 60, 0},
          {0.15, 0x90, 64, 80},
          {0.15, 0xC0, 7, 0},
          {0.15, 0xC0, 8, 0},
          {0.2, 0x90, 64, 0}},
         {3, 3, 3, 3, 3, 3},
         0.2,
         0.2},
        {"tracks of zero length",
         midiFile(1, 4, 100,
                  {chunk("MTrk", {}), chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00}),
                   chunk("MTrk", {0x00, 0x90, 0x3C, 0x64, 0x64, 0x80, 0x3C, 0x00}), chunk("MTrk", {})}),
         {{0.0, 0x90, 60, 100}, {0.5, 0x80, 60, 0}},
         {1, 1},
         0.5,
         0.5},
        // Tick 100 is 0.5 s; from there 60 BPM makes each tick 10 ms, so tick 200 is 1.5 s.
        {"tempo change in the middle of a note",
         midiFile(1, 2, 100,
                  {chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x64, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                                  0x00, 0xFF, 0x2F, 0x00}),
                   chunk("MTrk", {0x00, 0x90, 0x3C, 0x64, 0x81, 0x48, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00})}),
         {{0.0, 0x90, 60, 100}, {1.5, 0x80, 60, 0}},
         {1, 1},
         1.5,
         1.5},
        {"note-on with velocity 0",
         one({0x00, 0x90, 0x3C, 0x64, 0x64, 0x90, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
         {{0.0, 0x90, 60, 100}, {0.5, 0x90, 60, 0}},
         {1, 1},
         0.5,
         0.5},
        {"overlapping notes of one pitch",
         one({0x00, 0x90, 0x3C, 0x64, 0x32, 0x90, 0x3C, 0x50, 0x32, 0x80,
              0x3C, 0x00, 0x32, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}),
         {{0.0, 0x90, 60, 100}, {0.25, 0x90, 60, 80}, {0.5, 0x80, 60, 0}, {0.75, 0x80, 60, 0}},
         {1, 1, 1, 1},
         0.75,
         0.75},
        // A controller at tick 4100 (20.5 s) and the end mark there: the song lasts that long.
        {"last event long after the last note",
         one({0x00, 0x90, 0x3C, 0x64, 0x64, 0x80, 0x3C, 0x00, 0x9F, 0x20, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00}),
         {{0.0, 0x90, 60, 100}, {0.5, 0x80, 60, 0}, {20.5, 0xB0, 7, 100}},
         {1, 1, 1},
         20.5,
         0.5},
    };
    for (const RobustCase& c : cases) {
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
            // The reader stores channels from 0, so 1 is added before comparing.
            EXPECT_EQ(song.events[i].channel + 1, c.channels[i]);
        }
        EXPECT_NEAR(song.endSeconds, c.endSeconds, 1e-9);
        EXPECT_NEAR(song.lastNoteSeconds(), c.lastNoteSeconds, 1e-9);
    }
    MidiSong song;
    std::string error;
    // The first name is six bytes: "Lead", a 0x01 and a space. Of two names, the first is kept.
    const Bytes meta = one({0x00, 0xFF, 0x03, 0x06, 'L', 'e', 'a',  'd',  0x01, ' ', 0x00,
                            0xFF, 0x03, 0x03, 'T',  'w', 'o', 0x00, 0xFF, 0x2F, 0x00});
    ASSERT_TRUE(MidiFileReader::parse(meta.data(), meta.size(), song, error)) << error;
    ASSERT_EQ(song.tracks.size(), 1u);
    // Besides the 0x01 becoming '?', the trailing space is dropped.
    EXPECT_EQ(song.tracks[0].name, "Lead?");  // the first name, control characters shown as '?'
}

// The summary that --midi-info prints comes from these.
TEST(MidiFileReader, SummarisesTracksChannelsProgramsAndTempo) {
    const Bytes file = multiChannel();
    MidiSong song;
    std::string error;
    ASSERT_TRUE(MidiFileReader::parse(file.data(), file.size(), song, error)) << error;
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.division, 480);
    ASSERT_EQ(song.tracks.size(), 4u);
    const char* names[] = {"Conductor", "Piano", "Bass", "Drums"};
    // Channel masks set bit n for channel n + 1: 0x0001 is channel 1, 0x0002 is channel 2, and
    // 0x0200 is channel 10.
    const std::uint16_t channels[] = {0, 0x0001, 0x0002, 0x0200};
    const int notes[] = {0, 2, 2, 2};
    // -1 marks a track that must have no program change.
    const int programs[] = {-1, 5, 33, 0};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(song.tracks[t].name, names[t]);
        EXPECT_EQ(song.tracks[t].channels, channels[t]);
        EXPECT_EQ(song.tracks[t].notes, notes[t]);
        if (programs[t] < 0) {
            EXPECT_TRUE(song.tracks[t].programChanges.empty());
        } else {
            ASSERT_EQ(song.tracks[t].programChanges.size(), 1u);
            EXPECT_EQ(song.tracks[t].programChanges[0].program, programs[t]);
            EXPECT_EQ(song.tracks[t].programChanges[0].seconds, 0.0);
        }
    }
    ASSERT_EQ(song.tempoChanges.size(), 1u);
    EXPECT_DOUBLE_EQ(song.tempoChanges[0].beatsPerMinute, 120.0);
    // 0x0203 is the three track masks combined; noteCount with a mask counts only those channels,
    // here the drums' 2.
    EXPECT_EQ(song.channelsUsed(), 0x0203);
    EXPECT_EQ(song.noteCount(), 6);
    EXPECT_EQ(song.noteCount(0x0200), 2);
    EXPECT_DOUBLE_EQ(song.endSeconds, 2.0);
    EXPECT_DOUBLE_EQ(song.lastNoteSeconds(), 1.75);
}

// Choosing channels keeps exactly their events, program changes only when asked, and the length.
TEST(MidiFileReader, SelectsChannelsAndProgramChanges) {
    const Bytes file = multiChannel();
    struct Case {
        std::uint16_t mask;
        bool programChanges;
        std::vector<Expected> events;
    };
    // With programChanges false, the C0 program change at 0.0 is dropped. 0x0201 merges channels 1
    // and 10 in time order. Channel 3 (0x0004) has no events at all, yet endSeconds stays 2.0 in
    // every case.
    const Case cases[] = {
        {0x0002,
         true,
         {{0.0, 0xC0, 33, 0}, {0.5, 0x90, 45, 100}, {0.75, 0x80, 45, 64}, {1.5, 0x90, 45, 100}, {1.75, 0x80, 45, 64}}},
        {0x0002, false, {{0.5, 0x90, 45, 100}, {0.75, 0x80, 45, 64}, {1.5, 0x90, 45, 100}, {1.75, 0x80, 45, 64}}},
        {0x0201,
         false,
         {{0.0, 0x90, 60, 100},
          {0.25, 0x90, 36, 100},
          {0.3125, 0x80, 36, 64},
          {0.5, 0x80, 60, 64},
          {0.75, 0x90, 38, 100},
          {0.8125, 0x80, 38, 64},
          {1.0, 0x90, 64, 100},
          {1.5, 0x80, 64, 64}}},
        {0x0004, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        MidiSong song;
        std::string error;
        ASSERT_TRUE(MidiFileReader::parse(file.data(), file.size(), song, error)) << error;
        song.select(c.mask, c.programChanges);
        ASSERT_EQ(song.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(song.events[i].seconds, c.events[i].seconds, 1e-9);
            EXPECT_EQ(song.events[i].bytes[0], c.events[i].status);
            EXPECT_EQ(song.events[i].bytes[1], c.events[i].data1);
            EXPECT_EQ(song.events[i].bytes[2], c.events[i].data2);
        }
        EXPECT_DOUBLE_EQ(song.endSeconds, 2.0);
    }
}

struct CorruptCase {
    const char* name;
    Bytes file;
};

TEST(MidiFileReader, RefusesCorruptFiles) {
    // A valid header: chunk length 6, format 0, one track, 96 ticks per quarter note.
    const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    auto track = [](const Bytes& body) { return midiFile(0, 1, 96, {chunk("MTrk", body)}); };
    // The SMPTE 0xE928 case has 0xE9 as its high byte, which is -23 as a signed byte, a frame rate
    // the reader refuses. "Five-byte delta time" keeps the continuation bit set through four
    // bytes. "Status where data belongs" puts 0x90 where the velocity should be.
    const CorruptCase cases[] = {
        {"empty", {}},
        {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
        {"header only", header},
        {"short header length", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 96}},
        {"format 2", midiFile(2, 1, 96, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"no tracks", midiFile(0, 0, 96, {})},
        {"zero division", midiFile(0, 1, 0, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"SMPTE 23 fps", midiFile(0, 1, 0xE928, {chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00})})},
        {"track longer than file",
         [&] {
             // Dropping two bytes leaves the chunk's declared length past the end of the file.
             Bytes b = track({0x00, 0xFF, 0x2F, 0x00});
             b.resize(b.size() - 2);
             return b;
         }()},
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
        {"song of years", midiFile(0, 1, 1,
                                   {chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                                                   0x90, 0x3C, 0x64})})},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        std::string error;
        EXPECT_FALSE(MidiFileReader::parse(c.file.data(), c.file.size(), song, error));
        EXPECT_FALSE(error.empty());
        // Each error must be one line of text.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Every truncation and many random byte changes of the fixtures: the reader may accept or
// refuse them, but reads no byte outside the data (the sanitizer build checks that).
TEST(MidiFileReader, SurvivesTruncatedAndMutatedFiles) {
    // A fixed seed makes every run try the same mutations, so a failure can be reproduced.
    std::mt19937 random(1234);
    for (const Bytes& original : {formatZero(), formatOne(), smpte(), multiChannel()}) {
        for (std::size_t n = 0; n < original.size(); ++n) {
            const Bytes cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n));
            MidiSong song;
            std::string error;
            // A cut inside the track chunks always leaves a chunk shorter than its length.
            EXPECT_FALSE(MidiFileReader::parse(cut.data(), cut.size(), song, error)) << n;
        }
        for (int trial = 0; trial < 3000; ++trial) {
            Bytes mutated = original;
            // Each trial changes 1 to 4 bytes in turn, each at a random position and to a random
            // value.
            const int changes = 1 + trial % 4;
            for (int k = 0; k < changes; ++k) mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
            MidiSong song;
            std::string error;
            // A mutated file that is still accepted must keep the reader's rules: every time falls
            // between 0 and the song's end, status bytes carry no channel nibble, and the channel
            // is below 16.
            if (MidiFileReader::parse(mutated.data(), mutated.size(), song, error)) {
                for (const TimedMidiEvent& e : song.events) {
                    ASSERT_TRUE(e.seconds >= 0.0 && e.seconds <= song.endSeconds);
                    ASSERT_EQ(e.bytes[0] & 0x0F, 0);
                    ASSERT_LT(e.channel, 16);
                }
            }
        }
    }
}

TEST(MidiFileReader, ReportsMissingFiles) {
    MidiSong song;
    std::string error;
    EXPECT_FALSE(MidiFileReader::readFile("no-such-file.mid", song, error));
    // The error must name the path it could not open.
    EXPECT_NE(error.find("cannot open MIDI file no-such-file.mid"), std::string::npos);
}

}  // namespace
