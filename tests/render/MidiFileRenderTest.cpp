// tests/render/MidiFileRenderTest.cpp: notes of MIDI files sound at the sample positions their
// ticks, tempo map and time base give. amsynth's output starts one frame after a note-on.
#include "RenderTestSupport.h"
#include "tests/render/MidiFixtures.h"
#include "tests/ToolSkip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rendertest;

struct OnsetCase {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::int64_t> frames;  // note-ons after silence, at 44.1 kHz, worked by hand
    std::int64_t endFrame;
};

TEST(MidiFileRender, NotesStartAtTheirSamplePositions) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    const OnsetCase cases[] = {
        // 0.3 s and 1.2 s at 100 BPM, the second note through running status.
        {"format 0", midifixtures::formatZero(), {13230, 52920}, 171990},
        // 0.5 s; then tick 1200 is 1.5 s only because the tempo halves at tick 960.
        {"format 1 with a tempo change", midifixtures::formatOne(), {22050, 66150}, 110250},
    };
    const std::string dir = scratchDir();
    for (const OnsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir + "/song.mid", c.file);
        for (const char* block : {"512", "random:700"}) {
            SCOPED_TRACE(block);
            const ToolRun run =
                runRenderer(dir, {"-p", amsynthPath(), "song.mid", "-b", block, "--format", "float", "-o", "song.wav"});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto audio = readAudio(dir + "/song.wav");
            ASSERT_EQ(audio.size(), 2u);
            const auto found = onsets(audio[0], 2000);
            ASSERT_EQ(found.size(), c.frames.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_GE(found[i], c.frames[i]);
                EXPECT_LE(found[i], c.frames[i] + 2);
            }
            // The file plays to its last end-of-track mark, then a short quiet tail.
            EXPECT_GE(static_cast<std::int64_t>(audio[0].size()), c.endFrame);
            EXPECT_LT(static_cast<std::int64_t>(audio[0].size()), c.endFrame + 44100);
        }
    }
}

}  // namespace
