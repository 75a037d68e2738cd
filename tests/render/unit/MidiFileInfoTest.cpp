// tests/render/unit/MidiFileInfoTest.cpp: the --midi-info listing of a hand-laid file, line by line.
#include "tools/render/MidiFileInfo.h"
#include "tools/render/MidiFileReader.h"

#include "tests/render/MidiFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A parse failure is recorded as a non-fatal failure, but the song is still returned, so the
// caller's comparison runs too.
MidiSong read(const midifixtures::Bytes& file) {
    MidiSong song;
    std::string error;
    EXPECT_TRUE(MidiFileReader::parse(file.data(), file.size(), song, error)) << error;
    return song;
}

// The whole text is compared, column spacing included, so any change to the layout must be made
// here as well. Channels are printed 1-based. Length 2.00 comes from the song end, while the last
// note event is at 1.75.
TEST(MidiFileInfo, ListsTracksChannelsProgramsTempoAndLength) {
    const std::string expected =
        "song.mid: format 1, 4 tracks, 480 ticks per quarter note\n"
        "Length:   0:02.00 (last note event at 0:01.75)\n"
        "Tempo:    120 BPM at 0:00.00\n"
        "Track  Name       Channels    Notes  Program changes (channel:program at time; programs 0-127)\n"
        "    1  Conductor  -               0  -\n"
        "    2  Piano      1               2  1:5 at 0:00.00\n"
        "    3  Bass       2               2  2:33 at 0:00.00\n"
        "    4  Drums      10              2  10:0 at 0:00.00\n"
        "Channels: 1 (2 notes), 2 (2 notes), 10 (2 notes)\n"
        "All channels play the one instrument unless --channel N chooses; --no-program-changes keeps the program.\n";
    EXPECT_EQ(MidiFileInfo::describe(read(midifixtures::multiChannel()), "song.mid"), expected);
    // For this file, with notes on three channels, the note lists them and points at --channel.
    EXPECT_EQ(MidiFileInfo::mergedChannelsNote(read(midifixtures::multiChannel())),
              "Channels 1, 2, 10 all played the one instrument; --channel N plays one part (see --midi-info)\n");
}

// With an SMPTE time base there is no tempo to list. With one channel, neither the listing nor
// mergedChannelsNote mentions --channel.
TEST(MidiFileInfo, SingleChannelAndSmpteFiles) {
    const MidiSong smpte = read(midifixtures::smpte());
    const std::string text = MidiFileInfo::describe(smpte, "t.mid");
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "t.mid: format 0, 1 track, SMPTE 25 frames per second, 40 ticks per frame");
    EXPECT_NE(text.find("Tempo:    set by the time base\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("--channel"), std::string::npos) << text;
    EXPECT_EQ(MidiFileInfo::mergedChannelsNote(smpte), "");
    // Format 0 on channel 4 with a tempo event: one channel, no note about merging.
    const std::string zero = MidiFileInfo::describe(read(midifixtures::formatZero()), "z.mid");
    EXPECT_NE(zero.find("Tempo:    100 BPM at 0:00.00\n"), std::string::npos) << zero;
    EXPECT_NE(zero.find("Channels: 4 (2 notes)\n"), std::string::npos) << zero;
    EXPECT_EQ(MidiFileInfo::mergedChannelsNote(read(midifixtures::formatZero())), "");
}

// Seconds are rounded to two decimals before minutes are split off, so 3599.999 carries to
// 60:00.00 rather than 59:60.00. Minutes are not wrapped into hours.
TEST(MidiFileInfo, Clock) {
    EXPECT_EQ(MidiFileInfo::clock(0.0), "0:00.00");
    EXPECT_EQ(MidiFileInfo::clock(61.234), "1:01.23");
    EXPECT_EQ(MidiFileInfo::clock(3599.999), "60:00.00");
}

}  // namespace
