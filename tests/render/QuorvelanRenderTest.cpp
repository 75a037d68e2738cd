// tests/render/QuorvelanRenderTest.cpp: the renderer with our own plug-in, as built: identity,
// delay compensation, shown values, program names, program and bank files, external input.
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <cmath>
#include <sndfile.h>
#include <string>
#include <vector>

#ifdef QV_QUORVELAN_PLUGIN

namespace {

using namespace rendertest;

const std::string kPlugin = QV_QUORVELAN_PLUGIN;

// Finds the parameter's line in the --info output by its name, indented two spaces and followed by
// a space, and returns the second whitespace-separated word of that line, which is the shown
// value. It returns an empty string when the name is absent, and a shown value containing spaces
// comes back as its first word only.
std::string shownOf(const std::string& info, const std::string& name) {
    const auto at = info.find("  " + name + " ");
    if (at == std::string::npos) return {};
    std::istringstream line(info.substr(at, info.find('\n', at) - at));
    std::string n, shown;
    line >> n >> shown;
    return shown;
}

double rmsDb(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? -999.0 : 10.0 * std::log10(sum / static_cast<double>(x.size()) + 1e-30);
}

TEST(QuorvelanRender, ReportsItsIdentity) {
    const std::string dir = scratchDir();
    const ToolRun run = runRenderer(dir, {"-p", kPlugin, "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each fragment only has to appear somewhere in the output, so added lines or a changed line
    // order do not fail the test.
    for (const char* line :
         {"Name:        Quorvelan", "Vendor:      Marrowby Audio (version 1000)", "'176x' (0x31373678)",
          "2 inputs, 2 outputs, initial delay 24 samples", "Programs:    128", "Parameters:  92"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

TEST(QuorvelanRender, TrimsExactlyTheInitialDelay) {
    // Each quality reports its own delay: the offline decimator adds 19 frames.
    const struct {
        const char* quality;
        std::size_t delay;
    } cases[] = {{"live", 24}, {"high", 43}};
    const std::string dir = scratchDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        for (const char* name : {"trimmed", "kept"}) {
            // A tail that ends in silence, not at its limit: a fade placed from the end of each
            // file would fall on different samples of the two renders.
            std::vector<std::string> args = {"-p",        kPlugin,   "--notes", "A3@0.1+0.4",
                                             "--format",  "float",   "--tail",  "2",
                                             "--quality", c.quality, "-o",      std::string(name) + ".wav"};
            // Only the second render keeps the plug-in's delay at the start. Both files are
            // written into the same scratch directory and compared after the inner loop.
            if (std::string(name) == "kept") args.push_back("--keep-delay");
            const ToolRun run = runRenderer(dir, args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.out.find(std::string("quality ") + c.quality), std::string::npos) << run.out;
        }
        const auto trimmed = readAudio(dir + "/trimmed.wav"), kept = readAudio(dir + "/kept.wav");
        ASSERT_EQ(trimmed.size(), 2u);
        ASSERT_EQ(kept.size(), 2u);
        // Without this check, two silent renders would match trivially.
        ASSERT_GT(rmsDb(trimmed[0]), -40.0) << "the note is silent";
        // The kept file carries c.delay extra leading frames, so the comparison runs over the
        // shorter aligned length. For "high", frame 0 of the trimmed file must equal frame 43 of
        // the kept one.
        const std::size_t n = std::min(trimmed[0].size(), kept[0].size() - c.delay);
        ASSERT_GT(n, 20000u);
        std::size_t mismatches = 0;
        // Exact float equality with no tolerance: once aligned, the two renders must be
        // sample-identical. Only the first channel is compared.
        for (std::size_t i = 0; i < n; ++i) mismatches += trimmed[0][i] != kept[0][i + c.delay];
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(QuorvelanRender, SetsParametersByTheValuesTheyShow) {
    // Display formats: plain "%3.3f", time 10^(4x-3) s, lists, and the voice-count list.
    const struct {
        const char* setting;
        const char* name;
        const char* shown;
    } cases[] = {
        {"F1Cutoff=6.5", "F1Cutoff", "6.500"}, {"F1Cutoff=12", "F1Cutoff", "12.000"},
        {"Fine1=-3.7", "Fine1", "-3.700"},     {"VCAAtt=0.1", "VCAAtt", "0.100"},
        {"VCAAtt=10", "VCAAtt", "10.000"},     {"Tune1=-24", "Tune1", "-24"},
        {"Wave1=pulse", "Wave1", "Pulse"},     {"Routing=S->(A+B)", "Routing", "S->(A+B)"},
        {"Voices=6", "Voices", "6"},           {"PlayMode=Unison", "PlayMode", "Unison"},
    };
    const std::string dir = scratchDir();
    for (const auto& c : cases) {
        const ToolRun run = runRenderer(dir, {"-p", kPlugin, "--set", c.setting, "--info"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The check is on the text the plug-in shows, so "Wave1=pulse" must come back as "Pulse",
        // and "Tune1=-24" must come back without decimals.
        EXPECT_EQ(shownOf(run.out, c.name), c.shown) << c.setting;
    }
    // 12.5 lies just above F1Cutoff's range of 0 to 12, and the tool refuses it with exit code 1.
    const ToolRun tooHigh = runRenderer(dir, {"-p", kPlugin, "--set", "F1Cutoff=12.5", "--info"});
    EXPECT_EQ(tooHigh.exitCode, 1);
    EXPECT_NE(tooHigh.err.find("out of range (0 to 12)"), std::string::npos) << tooHigh.err;
}

TEST(QuorvelanRender, SelectsProgramsByName) {
    const std::string dir = scratchDir();
    const ToolRun list = runRenderer(dir, {"-p", kPlugin, "--list-programs"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // 128 newline characters means 128 program lines, each one newline-terminated.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 128);
    // Program 2's name, whatever the factory bank calls it, typed in capitals.
    const auto at = list.out.find("\n   2  ");
    ASSERT_NE(at, std::string::npos);
    // at + 7 skips the newline and the six-character "   2  " prefix, and the name runs to the
    // next newline. Uppercasing it checks that --program matches names regardless of case.
    std::string name = list.out.substr(at + 7, list.out.find('\n', at + 1) - at - 7);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const ToolRun run = runRenderer(dir, {"-p", kPlugin, "--program", name, "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "(current 2: " in the --info output shows that the name resolved to program 2.
    EXPECT_NE(run.out.find("(current 2: "), std::string::npos) << run.out;
}

TEST(QuorvelanRender, ProgramAndBankFilesRoundTripByteForByte) {
    const std::string dir = scratchDir();
    const ToolRun save = runRenderer(dir, {"-p", kPlugin, "--program", "2", "--set", "F1Cutoff=6.5", "--save-program",
                                           "a.fxp", "--save-bank", "a.fxb"});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    // Header (60 bytes) around one program blob of 1156 bytes; bank header (160) around 152084.
    EXPECT_EQ(readBytes(dir + "/a.fxp").size(), 60u + 1156u);
    EXPECT_EQ(readBytes(dir + "/a.fxb").size(), 160u + 152084u);
    const ToolRun program = runRenderer(dir, {"-p", kPlugin, "--load", "a.fxp", "--save-program", "b.fxp", "--info"});
    ASSERT_EQ(program.exitCode, 0) << program.err;
    // Equality of the whole file, headers included, means one load-then-save cycle leaves the
    // program file unchanged.
    EXPECT_EQ(readBytes(dir + "/b.fxp"), readBytes(dir + "/a.fxp"));
    EXPECT_EQ(shownOf(program.out, "F1Cutoff"), "6.500");
    const ToolRun bank = runRenderer(dir, {"-p", kPlugin, "--load", "a.fxb", "--save-bank", "b.fxb", "--info"});
    ASSERT_EQ(bank.exitCode, 0) << bank.err;
    EXPECT_EQ(readBytes(dir + "/b.fxb"), readBytes(dir + "/a.fxb"));
    // Loading the bank also restores the current program, 2, together with that program's edited
    // cutoff.
    EXPECT_NE(bank.out.find("(current 2: "), std::string::npos) << bank.out;
    EXPECT_EQ(shownOf(bank.out, "F1Cutoff"), "6.500");
}

TEST(QuorvelanRender, FeedsExternalAudioToTheInputs) {
    const std::string dir = scratchDir();
    // A one-second mono float WAV of 44100 frames, holding a 220 Hz sine at half amplitude,
    // becomes the external input.
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((dir + "/sine.wav").c_str(), SFM_WRITE, &info);
    std::vector<float> sine(44100);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * i / 44100.0));
    sf_writef_float(file, sine.data(), static_cast<sf_count_t>(sine.size()));
    sf_close(file);
    // Only the external input is mixed into the voice.
    const std::vector<std::string> common = {"-p",     kPlugin, "--notes",    "C4@0+0.5", "--set",
                                             "Mix1=0", "--set", "MixExt=200", "--tail",   "0"};
    std::vector<std::string> with = common, without = common;
    with.insert(with.end(), {"--input", "sine.wav", "-o", "with.wav"});
    without.insert(without.end(), {"-o", "without.wav"});
    ASSERT_EQ(runRenderer(dir, with).exitCode, 0);
    ASSERT_EQ(runRenderer(dir, without).exitCode, 0);
    // Only the first channel's level is measured. Both renders differ in nothing but the --input
    // option, so the gap between the two levels is what the input path contributes.
    const double fed = rmsDb(readAudio(dir + "/with.wav")[0]), unfed = rmsDb(readAudio(dir + "/without.wav")[0]);
    EXPECT_GT(fed, -30.0);         // measured about -15 dBFS
    // The fed render must be at least 40 dB louder than the render without input.
    EXPECT_GT(fed, unfed + 40.0);  // measured about -90 dBFS without input
}

}  // namespace

#endif  // QV_QUORVELAN_PLUGIN
