// tests/bank/BankGeneratorTest.cpp: the bank generator reads settings as the editor shows them
// (list texts, seconds, plain numbers), starts every program from the defaults, and refuses a
// source line it cannot place instead of writing a wrong bank.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TimelineHost.h"
#include "frame/SynthParameterSet.h"
#include "plugin/FxFormat.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder, created in SetUp and removed in TearDown. generate() writes the
// source there and runs the generator, which writes bank.fxb beside it; loadInto() then hands that
// file to a plug-in.
class BankGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("qv-bankgen-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the generator on source; returns its exit status.
    int generate(const std::string& source) {
        // The temporary stream is flushed and closed at the end of this statement, before the
        // generator reads the file.
        std::ofstream(folder / "programs.txt") << source;
        // Both paths are quoted so that spaces in the temp directory survive the shell. The
        // generator's error messages are discarded.
        const std::string command = std::string("\"") + QV_BANKGEN_PATH + "\" \"" + (folder / "programs.txt").string() +
                                    "\" \"" + (folder / "bank.fxb").string() + "\" 2>/dev/null";
        const int status = std::system(command.c_str());
        // A run that did not exit normally, for example one killed by a signal, reports -1 rather
        // than 0 or 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Loads the written bank into the plug-in as a host loads a bank file's chunk.
    bool loadInto(TimelineHost& host) {
        std::ifstream in(folder / "bank.fxb", std::ios::binary);
        std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing file reads as empty, and any file no longer than the header fails here before
        // the chunk is handed over.
        if (file.size() <= FxFormat::kBankChunkOffset) return false;
        vst::AEffect* effect = host.aeffect();
        // The plug-in signals an accepted chunk with a nonzero return.
        return effect->dispatcher(effect, vst::kEffSetChunk, 0,
                                  static_cast<vst::intptr>(file.size() - FxFormat::kBankChunkOffset),
                                  file.data() + FxFormat::kBankChunkOffset, 0.0f) != 0;
    }

    // Selects the slot first, because the display text describes the current program's value.
    static std::string shown(TimelineHost& host, int slot, int index) {
        vst::AEffect* effect = host.aeffect();
        effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
        char text[64] = {};
        effect->dispatcher(effect, vst::kEffGetParamDisplay, index, 0, text, 0.0f);
        return text;
    }

    fs::path folder;
};

}  // namespace

TEST_F(BankGeneratorTest, ValuesAreReadAsTheEditorShowsThem) {
    ASSERT_EQ(generate("program First\n"
                       "  Wave2 Sync Pulse      # list entries by their text\n"
                       "  F1Mode bp12           # in any case\n"
                       "  LFOWave Pos Sqr\n"
                       "  TrigMode Stacc./Finger\n"
                       "  Voices 6              # the voice count, not the third entry\n"
                       "  Tune2 -12             # integer steps by their number\n"
                       "  VCARel 250ms          # times in milliseconds\n"
                       "  Glide 0.05s           # or seconds\n"
                       "  VCAAtt 0.5            # or as the plain value\n"
                       "  Mix2 150\n"
                       "program Second\n"
                       "  Mix3 20\n"),
              0);
    TimelineHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_TRUE(loadInto(host));
    struct Case {
        int slot;
        int index;
        const char* text;
    };
    // Each expectation is the plug-in's own display text, so units are checked after conversion.
    // For example, 250ms reads back as 0.250 and 0.05s reads back as 0.050.
    const Case cases[] = {
        {0, kWave2, "Sync Pulse"},
        {0, kF1Mode, "BP12"},
        {0, kLFOWave, "Pos Sqr"},
        {0, kTrigMode, "Stacc./Finger"},
        {0, kVoices, "6"},
        {0, kTune2, "-12"},
        {0, kVCARel, "0.250"},
        {0, kGlide, "0.050"},
        {0, kVCAAtt, "0.100"},
        {0, kMix2, "150.000"},
        // The second program starts from the defaults, not from the first one's settings.
        {1, kWave2, "Saw"},
        {1, kVoices, "12"},
        {1, kMix2, "0.000"},
        {1, kMix3, "20.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + ", parameter " + std::to_string(c.index));
        EXPECT_EQ(shown(host, c.slot, c.index), c.text);
    }
    vst::AEffect* effect = host.aeffect();
    char name[64] = {};
    // Slot 2 is not in the source, so it keeps the one-based placeholder name.
    effect->dispatcher(effect, vst::kEffGetProgramNameIndexed, 2, 0, name, 0.0f);
    EXPECT_STREQ(name, "Init 3");
}

TEST_F(BankGeneratorTest, RefusesLinesItCannotPlace) {
    const struct {
        const char* name;
        const char* source;
    } cases[] = {
        {"no such list entry", "program A\n  Voices 5\n"},
        {"entry of another list", "program A\n  Wave1 Sync Saw\n"},
        {"list index instead of its text", "program A\n  Wave1 1\n"},
        {"outside the range", "program A\n  Mix2 250\n"},
        {"seconds for a level", "program A\n  Mix2 10s\n"},
        {"longer than the longest time", "program A\n  VCARel 20s\n"},
        {"unknown unit", "program A\n  VCARel 20min\n"},
        {"unknown parameter", "program A\n  Bogus 1\n"},
        {"value missing", "program A\n  Mix2\n"},
        {"setting before any program", "Mix2 50\nprogram A\n"},
        {"name longer than 23 characters", "program Twenty-four characters!!\n"},
        {"two programs of one name", "program A\nprogram A\n"},
    };
    // Every case must exit with exactly 1, so both a silent success (0) and a crash (-1) fail it.
    // Each case overwrites programs.txt in the same folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(generate(c.source), 1);
    }
}
