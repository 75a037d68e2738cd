// tests/render/PresetFileTest.cpp: program and bank files saved by the renderer load back into
// the plug-in unchanged, in chunk form and in parameter form.
#include "RenderTestSupport.h"
#include "tests/ToolSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

std::string shownLine(const std::string& info, const std::string& name) {
    const auto at = info.find("  " + name + " ");
    return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
}

TEST(PresetFiles, ChunkProgramAndBankRoundTrip) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    const std::string dir = scratchDir();
    const ToolRun save = runRenderer(dir, {"-p", amsynthPath(), "--program", "3", "--set", "amp_attack=0.5",
                                           "--save-program", "a.fxp", "--save-bank", "a.fxb", "--info"});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const auto program = readBytes(dir + "/a.fxp");
    ASSERT_GT(program.size(), 60u);
    // The common header, big-endian, written for this plug-in.
    EXPECT_EQ(std::string(program.begin(), program.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(program.begin() + 8, program.begin() + 12), "FPCh");
    EXPECT_EQ(std::string(program.begin() + 16, program.begin() + 20), "amsy");
    const std::uint32_t byteSize = (program[4] << 24) | (program[5] << 16) | (program[6] << 8) | program[7];
    EXPECT_EQ(byteSize, program.size() - 8);
    const auto bank = readBytes(dir + "/a.fxb");
    ASSERT_GT(bank.size(), 160u);
    EXPECT_EQ(std::string(bank.begin() + 8, bank.begin() + 12), "FBCh");

    // A fresh instance takes the files and gives the same state back. The name field and the
    // bank's current program are the plug-in's answers at saving time, so only chunks compare.
    auto chunkOf = [](const std::vector<std::uint8_t>& file, std::size_t at) {
        return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.size())),
                                         file.end());
    };
    const ToolRun reload =
        runRenderer(dir, {"-p", amsynthPath(), "--load", "a.fxp", "--save-program", "b.fxp", "--info"});
    ASSERT_EQ(reload.exitCode, 0) << reload.err;
    EXPECT_EQ(chunkOf(readBytes(dir + "/b.fxp"), 56), chunkOf(program, 56));
    EXPECT_EQ(shownLine(reload.out, "amp_attack"), shownLine(save.out, "amp_attack"));
    EXPECT_NE(shownLine(reload.out, "amp_attack").find(" 0.5 "), std::string::npos) << reload.out;
    const ToolRun reloadBank = runRenderer(dir, {"-p", amsynthPath(), "--load", "a.fxb", "--save-bank", "b.fxb"});
    ASSERT_EQ(reloadBank.exitCode, 0) << reloadBank.err;
    EXPECT_EQ(chunkOf(readBytes(dir + "/b.fxb"), 156), chunkOf(bank, 156));

    // The loaded program sounds like the one it was saved from.
    for (const char* source : {"a.fxp", ""}) {
        std::vector<std::string> args = {
            "-p",       amsynthPath(), "--notes", "C3@0+0.3",
            "--format", "float",       "-o",      std::string(*source ? "loaded" : "direct") + ".wav"};
        if (*source) args.insert(args.end(), {"--load", source});
        else args.insert(args.end(), {"--program", "3", "--set", "amp_attack=0.5"});
        ASSERT_EQ(runRenderer(dir, args).exitCode, 0);
    }
    // amsynth keeps its chunk as decimal text, so values come back within rounding.
    const auto loaded = readAudio(dir + "/loaded.wav"), direct = readAudio(dir + "/direct.wav");
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_EQ(direct.size(), 2u);
    ASSERT_GT(loaded[0].size(), 13000u);
    float largest = 0.0f;
    for (std::size_t i = 0; i < std::min(loaded[0].size(), direct[0].size()); ++i)
        largest = std::max(largest, std::fabs(loaded[0][i] - direct[0][i]));
    EXPECT_LT(largest, 1e-4f);
}

TEST(PresetFiles, ParameterFormProgramSetsEachValue) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    // An "FxCk" program for amsynth's 41 parameters, all 0.5 except parameter 0 at 0.25.
    std::vector<std::uint8_t> file = {'C', 'c', 'n', 'K', 0,   0,   0, 0, 'F', 'x', 'C', 'k', 0, 0,
                                      0,   1,   'a', 'm', 's', 'y', 0, 0, 0,   1,   0,   0,   0, 41};
    const char name[28] = "Quarter";
    for (char c : name) file.push_back(static_cast<std::uint8_t>(c));
    for (int i = 0; i < 41; ++i) {
        // 0.25 is 0x3E800000 and 0.5 is 0x3F000000, big-endian
        const std::uint8_t value[4] = {static_cast<std::uint8_t>(i == 0 ? 0x3E : 0x3F),
                                       static_cast<std::uint8_t>(i == 0 ? 0x80 : 0x00), 0, 0};
        for (std::uint8_t b : value) file.push_back(b);
    }
    file[7] = static_cast<std::uint8_t>(file.size() - 8);
    file[6] = static_cast<std::uint8_t>((file.size() - 8) >> 8);
    const std::string dir = scratchDir();
    writeBytes(dir + "/q.fxp", file);
    const ToolRun run = runRenderer(dir, {"-p", amsynthPath(), "--load", "q.fxp", "--info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(shownLine(run.out, "amp_attack").find("0.2500"), std::string::npos) << run.out;
    EXPECT_NE(shownLine(run.out, "osc_mix").find("0.5000"), std::string::npos) << run.out;
}

}  // namespace
