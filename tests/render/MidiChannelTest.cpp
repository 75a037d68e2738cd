// tests/render/MidiChannelTest.cpp: rendering single parts of a multi-channel General MIDI style
// file (--channel, --no-program-changes), the --midi-info listing, and --each-program.
#include "RenderTestSupport.h"
#include "tests/render/MidiFixtures.h"
#include "tools/render/ProgramFileName.h"
#include "tests/ToolSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

struct ChannelCase {
    std::vector<std::string> channels;
    std::vector<std::int64_t> frames;  // note-ons after silence, at 44.1 kHz, worked by hand
};

// amsynth's output starts one frame after a note-on.
TEST(MidiChannel, PlaysExactlyTheChosenChannelsNotesAtTheirFrames) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    const ChannelCase cases[] = {
        {{"2"}, {22050, 66150}},               // the bass: 0.5 s and 1.5 s
        {{"10"}, {11025, 33075}},              // the drums: 0.25 s and 0.75 s
        {{"2", "10"}, {11025, 22050, 66150}},  // 0.75 s drum sounds over the bass's release
    };
    const std::string dir = scratchDir();
    writeBytes(dir + "/song.mid", midifixtures::multiChannel());
    for (const ChannelCase& c : cases) {
        std::vector<std::string> args = {"-p", amsynthPath(), "song.mid", "--format", "float", "-o", "part.wav"};
        std::string name;
        for (const std::string& ch : c.channels) {
            args.insert(args.end(), {"--channel", ch});
            name += ch + " ";
        }
        SCOPED_TRACE("channels " + name);
        const ToolRun run = runRenderer(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find("all played the one instrument"), std::string::npos) << run.out;
        const auto audio = readAudio(dir + "/part.wav");
        ASSERT_EQ(audio.size(), 2u);
        const auto found = onsets(audio[0], 2000);
        ASSERT_EQ(found.size(), c.frames.size()) << ::testing::PrintToString(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_GE(found[i], c.frames[i]);
            EXPECT_LE(found[i], c.frames[i] + 2);
        }
        // Every part lasts as long as the file, so parts rendered one by one line up.
        EXPECT_GE(static_cast<std::int64_t>(audio[0].size()), 88200);
    }
    // Without --channel every part plays, and the summary says so in one line.
    const ToolRun merged = runRenderer(dir, {"-p", amsynthPath(), "song.mid", "-o", "all.wav"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_NE(merged.out.find(
                  "\nChannels 1, 2, 10 all played the one instrument; --channel N plays one part (see --midi-info)\n"),
              std::string::npos)
        << merged.out;
    // The file's last program change at tick 0 switches amsynth after the piano's first note-on
    // and cuts it; kept out, the piano's note sounds from the start.
    const ToolRun kept = runRenderer(dir, {"-p", amsynthPath(), "song.mid", "--no-program-changes", "-o", "kept.wav"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    const auto keptOnsets = onsets(readAudio(dir + "/kept.wav")[0], 2000);
    ASSERT_FALSE(keptOnsets.empty());
    EXPECT_LE(keptOnsets.front(), 8);
    EXPECT_GT(onsets(readAudio(dir + "/all.wav")[0], 2000).front(), 8);
}

TEST(MidiChannel, RefusesChannelsWithoutNotesAndBadNumbers) {
    const std::string dir = scratchDir();
    writeBytes(dir + "/song.mid", midifixtures::multiChannel());
    const ToolRun empty = runRenderer(dir, {"-p", amsynthPath(), "song.mid", "--channel", "5", "-o", "x.wav"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "quorvelan-render: channel 5 plays no notes (notes are on 1, 2, 10; see --midi-info)\n");
    for (const char* bad : {"0", "17", "2.5", "ten"}) {
        const ToolRun run = runRenderer(dir, {"-p", amsynthPath(), "song.mid", "--channel", bad, "-o", "x.wav"});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.err.find("--channel"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(listDir(dir) == std::vector<std::string>{"song.mid"});
}

// The listing needs no plug-in: it is shown even when the plug-in could not be loaded.
TEST(MidiChannel, MidiInfoListsTheFileWithoutAPlugin) {
    const std::string dir = scratchDir();
    writeBytes(dir + "/song.mid", midifixtures::multiChannel());
    const ToolRun run = runRenderer(dir, {"--midi-info", "song.mid", "-p", "no-such-plugin.so"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line :
         {"song.mid: format 1, 4 tracks, 480 ticks per quarter note\n",
          "Length:   0:02.00 (last note event at 0:01.75)\n", "    3  Bass       2               2  2:33 at 0:00.00\n",
          "Channels: 1 (2 notes), 2 (2 notes), 10 (2 notes)\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
    }
    const ToolRun broken = runRenderer(dir, {"--midi-info", "missing.mid"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("cannot open MIDI file missing.mid"), std::string::npos) << broken.err;
}

// A file whose last event comes long after its last note plays to that event, then stops
// after a short quiet tail.
TEST(MidiChannel, PlaysToALateLastEvent) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    using namespace midifixtures;
    const std::string dir = scratchDir();
    writeBytes(dir + "/late.mid", midiFile(0, 1, 100,
                                           {chunk("MTrk", {0x00, 0x90, 0x3C, 0x64, 0x64, 0x80, 0x3C, 0x00, 0x9F, 0x20,
                                                           0xB0, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00})}));
    const ToolRun run = runRenderer(dir, {"-p", amsynthPath(), "late.mid", "-o", "late.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto audio = readAudio(dir + "/late.wav");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_GE(audio[0].size(), 904050u);           // 20.5 s
    EXPECT_LT(audio[0].size(), 904050u + 22050u);  // and a quiet tail, not the longest one
    const auto found = onsets(audio[0], 2000);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LE(found[0], 8);
}

#ifdef QV_QUORVELAN_PLUGIN

const std::string kPlugin = QV_QUORVELAN_PLUGIN;

// The bass part with the chosen program must equal the same notes typed in; with the file's
// program changes it plays the file's program 33 instead.
TEST(MidiChannel, NoProgramChangesKeepsTheChosenProgram) {
    const std::string dir = scratchDir();
    writeBytes(dir + "/song.mid", midifixtures::multiChannel());
    const std::vector<std::string> common = {"-p", kPlugin, "--program", "3", "--format", "float"};
    auto render = [&](std::vector<std::string> args, const std::string& out) {
        args.insert(args.begin(), common.begin(), common.end());
        args.insert(args.end(), {"-o", out});
        const ToolRun run = runRenderer(dir, args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readAudio(dir + "/" + out);
    };
    const auto reference = render({"--notes", "A2@0.5+0.25 A2@1.5+0.25"}, "reference.wav");
    const auto kept = render({"song.mid", "--channel", "2", "--no-program-changes"}, "kept.wav");
    const auto changed = render({"song.mid", "--channel", "2"}, "changed.wav");
    ASSERT_EQ(reference.size(), 2u);
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(changed.size(), 2u);
    const std::size_t compared = 83790;  // 1.9 s: the note list ends sooner than the file
    ASSERT_GE(reference[0].size(), compared);
    ASSERT_GE(kept[0].size(), compared);
    ASSERT_GE(changed[0].size(), compared);
    double differenceKept = 0.0, differenceChanged = 0.0, energy = 0.0;
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < compared; ++i) {
            differenceKept = std::max(differenceKept, static_cast<double>(std::fabs(kept[c][i] - reference[c][i])));
            differenceChanged =
                std::max(differenceChanged, static_cast<double>(std::fabs(changed[c][i] - reference[c][i])));
            energy += static_cast<double>(reference[c][i]) * reference[c][i];
        }
    }
    ASSERT_GT(energy, 1.0) << "the bass part is silent";
    EXPECT_EQ(differenceKept, 0.0);
    EXPECT_GT(differenceChanged, 0.01);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One file per program, named by number and program name, each the same as a render with
// --program; the table lists each program once. A range of the bank keeps the test short: every
// instance the tool makes costs the plug-in's whole construction.
TEST(MidiChannel, EachProgramRendersEveryProgramIntoItsOwnFile) {
    const std::string dir = scratchDir();
    const ToolRun names = runRenderer(dir, {"-p", kPlugin, "--list-programs"});
    ASSERT_EQ(names.exitCode, 0) << names.err;
    const auto programs = lines(names.out);
    ASSERT_EQ(programs.size(), 128u);
    const ToolRun run = runRenderer(dir, {"-p", kPlugin, "--each-program", "--programs", "95-98", "--notes", "A3@0+0.2",
                                          "--tail", "0.5", "--format", "float", "-o", "bank"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto table = lines(run.out);
    ASSERT_EQ(table.size(), 5u) << run.out;
    EXPECT_EQ(table[0].find("  #  name"), 0u) << table[0];
    auto files = listDir(dir + "/bank");
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 4u);
    for (std::size_t p = 95; p <= 98; ++p) {
        const std::string name = programs[p].substr(6);  // "%4zu  name"
        const std::string file = ProgramFileName::make(static_cast<int>(p), 3, name, ".wav");
        EXPECT_EQ(files[p - 95], file);
        EXPECT_EQ(table[p - 94].find(" " + std::to_string(p) + "  " + name), 0u) << table[p - 94];  // "%3zu  name"
        EXPECT_NE(table[p - 94].find(file), std::string::npos) << table[p - 94];
    }
    const ToolRun single = runRenderer(dir, {"-p", kPlugin, "--program", "97", "--notes", "A3@0+0.2", "--tail", "0.5",
                                             "--format", "float", "-o", "single.wav"});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    const auto alone = readAudio(dir + "/single.wav");
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_TRUE(alone == readAudio(dir + "/bank/" + files[2]));

    struct Refused {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Refused refused[] = {
        {{"--each-program", "--program", "3", "-o", "b"}, 2, "leave out --program"},
        {{"--each-program", "-o", "b.wav"}, 2, "folder"},
        {{"--programs", "3", "-o", "b.wav"}, 2, "--programs goes with --each-program"},
        {{"--each-program", "--programs", "5-4", "-o", "b"}, 2, "ends before it starts"},
        {{"--each-program", "--programs", "120-128", "-o", "b"}, 1, "past the last program (127)"},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args = {"-p", kPlugin, "--notes", "A3@0+0.2"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const ToolRun bad = runRenderer(dir, args);
        EXPECT_EQ(bad.exitCode, r.exitCode) << r.says;
        EXPECT_NE(bad.err.find(r.says), std::string::npos) << bad.err;
    }
    EXPECT_FALSE(fileExists(dir + "/b"));
}

#endif  // QV_QUORVELAN_PLUGIN

}  // namespace
