// tests/render/DemoSongTest.cpp: the generated demo song is a valid MIDI file of the promised
// shape, and every bar of it sounds through our plug-in.
#include "RenderTestSupport.h"
#include "tools/render/MidiFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#ifdef QV_DEMO_SONG

namespace {

using namespace rendertest;

TEST(DemoSong, SwitchesProgramsAndPlaysChordsWithinFortySeconds) {
    MidiSong song;
    std::string error;
    ASSERT_TRUE(MidiFileReader::readFile(QV_DEMO_SONG, song, error)) << error;
    EXPECT_GT(song.endSeconds, 30.0);
    EXPECT_LT(song.endSeconds, 40.0);
    std::vector<int> programs;
    std::map<double, int> noteOnsAt;
    for (const TimedMidiEvent& e : song.events) {
        if (e.bytes[0] == 0xC0) programs.push_back(e.bytes[1]);
        if (e.bytes[0] == 0x90 && e.bytes[2] > 0) ++noteOnsAt[e.seconds];
    }
    // Pad, brass, bass, lead, pad: the factory bank's "Warm Pad", "Brass Section", "Square Bass",
    // "Saw Lead".
    EXPECT_EQ(programs, (std::vector<int>{46, 70, 8, 29, 46}));
    int chords = 0;
    for (const auto& entry : noteOnsAt) chords += entry.second >= 3;
    EXPECT_GT(chords, 10);
}

#ifdef QV_QUORVELAN_PLUGIN
TEST(DemoSong, EveryBarSounds) {
    const std::string dir = scratchDir();
    const ToolRun run = runRenderer(dir, {"-p", QV_QUORVELAN_PLUGIN, QV_DEMO_SONG, "--format", "float", "-o", "demo.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto audio = readAudio(dir + "/demo.wav");
    ASSERT_EQ(audio.size(), 2u);
    const std::size_t bar = 105840;  // 2.4 s at 100 BPM
    for (std::size_t start = 0; start + bar <= 14 * bar; start += bar) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + bar; ++i) sum += static_cast<double>(audio[0][i]) * audio[0][i];
        EXPECT_GT(10.0 * std::log10(sum / bar + 1e-30), -35.0) << "bar " << start / bar + 1;
    }
}
#endif

}  // namespace

#endif  // QV_DEMO_SONG
