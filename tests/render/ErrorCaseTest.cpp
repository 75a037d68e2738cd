// tests/render/ErrorCaseTest.cpp: every failure exits non-zero with one line on stderr and
// leaves no output file, not even a temporary one.
#include "RenderTestSupport.h"
#include "tests/render/MidiFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

// Writes 4410 frames, 0.1 s at 44100 Hz, of constant 0.25 as mono 16-bit WAV; keeping the rate at
// 44100 means the "another rate" case differs only by its -r 48000.
void writeSineWav(const std::string& path) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(4410, 0.25f);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// The file of a shared library this test already uses (libsndfile): loadable, but no plug-in.
std::string ordinaryLibrary() {
    // dladdr finds the file of the loaded library that holds sf_open; if it cannot, dli_fname
    // stays null and an empty path is returned.
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&sf_open), &info);
    return info.dli_fname ? info.dli_fname : "";
}

// One row of the table: the case name for the trace, the renderer's arguments, a part of the
// expected stderr line matched as a substring, and the exact expected exit code.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for amsynth's path, "%" for a library that is no plug-in
    const char* message;            // part of the one line
    int exitCode;
};

TEST(ErrorCases, ExitNonZeroWithOneLineAndNoFile) {
    const std::string notes = "C4@0+0.5";
    // Each case expects exit code 1 or 2 as written, compared exactly, so changing which code a
    // failure returns means changing this table.
    const ErrorCase cases[] = {
        {"missing MIDI file", {"-p", "@", "nothing.mid", "-o", "out.wav"}, "cannot open MIDI file nothing.mid", 1},
        {"corrupt MIDI file", {"-p", "@", "corrupt.mid", "-o", "out.wav"}, "MIDI file corrupt.mid is corrupt", 1},
        {"bad note list", {"-p", "@", "--notes", "C4@0", "-o", "out.wav"}, "is not NOTE@START+LENGTH", 1},
        {"missing plug-in", {"-p", "absent.so", "--notes", notes, "-o", "out.wav"}, "cannot load plug-in absent.so", 1},
        {"plug-in file that is not a library",
         {"-p", "fake.so", "--notes", notes, "-o", "out.wav"},
         "cannot load plug-in fake.so",
         1},
        {"library without an entry point",
         {"-p", "%", "--notes", notes, "-o", "out.wav"},
         "exports neither VSTPluginMain nor main",
         1},
        {"unknown program name",
         {"-p", "@", "--program", "No Such Sound", "--notes", notes, "-o", "out.wav"},
         "no program is named \"No Such Sound\"",
         1},
        {"program number out of range",
         {"-p", "@", "--program", "999999", "--notes", notes, "-o", "out.wav"},
         "program 999999 is out of range",
         1},
        {"unknown parameter",
         {"-p", "@", "--set", "Nonsense=1", "--notes", notes, "-o", "out.wav"},
         "no parameter named \"Nonsense\"",
         1},
        {"shown value out of range",
         {"-p", "@", "--set", "amp_attack=99", "--notes", notes, "-o", "out.wav"},
         "value 99 for amp_attack is out of range",
         1},
        {"unknown shown text",
         {"-p", "@", "--set", "osc1_waveform=Banjo", "--notes", notes, "-o", "out.wav"},
         "never shows \"Banjo\"",
         1},
        {"normalized value out of range",
         {"-p", "@", "--set-normalized", "amp_attack=1.5", "--notes", notes, "-o", "out.wav"},
         "is out of range (0 to 1)",
         2},
        {"unwritable output path",
         {"-p", "@", "--notes", notes, "-o", "no/such/folder/out.wav"},
         "cannot write no/such/folder/out.wav",
         1},
        {"output of unknown type", {"-p", "@", "--notes", notes, "-o", "out.mp3"}, "must end in .wav or .flac", 2},
        {"float FLAC",
         {"-p", "@", "--notes", notes, "--format", "float", "-o", "out.flac"},
         "FLAC holds 16- or 24-bit samples",
         1},
        {"damaged program file",
         {"-p", "@", "--load", "damaged.fxp", "--notes", notes, "-o", "out.wav"},
         "preset file damaged.fxp is damaged",
         1},
        {"program file of another plug-in",
         {"-p", "@", "--load", "other.fxp", "--notes", notes, "-o", "out.wav"},
         "was made for plug-in 'zzzz'",
         1},
        {"audio input for a plug-in without inputs",
         {"-p", "@", "--input", "sine.wav", "--notes", notes, "-o", "out.wav"},
         "has no audio inputs",
         1},
        {"missing audio input",
         {"-p", "@", "--input", "absent.wav", "--notes", notes, "-o", "out.wav"},
         "cannot read audio input absent.wav",
         1},
        {"audio input at another rate",
         {"-p", "@", "--input", "sine.wav", "-r", "48000", "--notes", notes, "-o", "out.wav"},
         "runs at 44100 Hz",
         1},
        {"unknown option", {"--loud", "--notes", notes, "-o", "out.wav"}, "unknown option --loud", 2},
        {"sample rate out of range", {"-r", "100", "--notes", notes, "-o", "out.wav"}, "-r 100 is out of range", 2},
        {"unknown quality",
         {"--quality", "best", "--notes", notes, "-o", "out.wav"},
         "--quality takes high or live, not \"best\"",
         2},
    };
    // Cases with an "@" argument are skipped when amsynth is missing; the rest, such as unknown
    // options or the "%" library, still run.
    const bool haveAmsynth = amsynthInstalled();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool needsAmsynth = std::find(c.args.begin(), c.args.end(), "@") != c.args.end();
        if (needsAmsynth && !haveAmsynth) continue;
        // Each case gets a fresh scratch directory with every fixture rewritten, so a file left by
        // one case cannot change another's count.
        const std::string dir = scratchDir();
        // The fixtures are written before the snapshot, so they are part of the count that must
        // stay unchanged.
        writeBytes(dir + "/corrupt.mid",
                   {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 1, 0, 0x00, 0x90});
        writeBytes(dir + "/fake.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
        writeBytes(dir + "/damaged.fxp", {'C', 'c', 'n', 'K', 0, 0, 0, 200, 'F', 'P', 'C', 'h'});
        std::vector<std::uint8_t> other = {'C', 'c', 'n', 'K', 0, 0, 0,   56,  'F', 'P',
                                           'C', 'h', 0,   0,   0, 1, 'z', 'z', 'z', 'z'};
        // Pads the program file with zeros to 64 bytes before setting one byte; the case expects
        // the message to name the 'zzzz' bytes written above.
        other.resize(56 + 4 + 4, 0);
        other[59] = 4;
        writeBytes(dir + "/other.fxp", other);
        writeSineWav(dir + "/sine.wav");
        // Only the number of entries is compared afterwards, not their names.
        const auto before = listDir(dir);

        std::vector<std::string> args = c.args;
        // std::replace swaps whole arguments only, so an "@" inside a note list such as "C4@0+0.5"
        // stays as it is.
        std::replace(args.begin(), args.end(), std::string("@"), std::string(amsynthPath()));
        std::replace(args.begin(), args.end(), std::string("%"), ordinaryLibrary());
        const ToolRun run = runRenderer(dir, args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Stderr must contain exactly one newline, which is the one-line rule.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // rfind with start position 0 checks that stderr begins with the tool's prefix.
        EXPECT_EQ(run.err.rfind("quorvelan-render: ", 0), 0u) << run.err;
        auto after = listDir(dir);
        EXPECT_EQ(after.size(), before.size()) << "left a file behind";
    }
}

}  // namespace
