// tests/render/NormalizedSettingTest.cpp: --set-normalized takes every value the option parser
// accepts, including ones too small for a float, and the plug-in receives it.
#include "RenderTestSupport.h"
#include "tests/ToolSkip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rendertest;

TEST(NormalizedSetting, EveryAcceptedValueReachesThePlugin) {
    if (!amsynthInstalled()) QV_SKIP_WITHOUT_TOOL("amsynth (Debian package amsynth) is not installed");
    const struct {
        const char* value;
        const char* normalized;
    } cases[] = {
        {"0.25", "0.2500"},
        {"1e-50", "0.0000"},  // below the smallest float: rounds to zero, not an error
        {"1", "1.0000"},
    };
    for (const auto& c : cases) {
        const std::string dir = scratchDir();
        const ToolRun run =
            runRenderer(dir, {"-p", amsynthPath(), "--set-normalized", std::string("amp_attack=") + c.value, "--info"});
        ASSERT_EQ(run.exitCode, 0) << c.value << ": " << run.err;
        const auto at = run.out.find("  amp_attack ");
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.size() - 6), c.normalized) << c.value << ": " << line;
    }
}

}  // namespace
