// What a rendered block runs under: the guard against a resume arriving in the middle of a
// render. (The rounding mode is the engine's own: tests/engine/SynthEngineTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "TestPlugin.h"

namespace {

class ProbePlugin : public TestPlugin {
public:
    void renderBlock(float** in, float** out, std::int32_t frames) override {
        if (resumeInside) resume();  // what a broken host does from its other thread
        TestPlugin::renderBlock(in, out, frames);
    }
    bool resumeInside = false;
};

void renderOnce(ProbePlugin& plugin) {
    float left[16], right[16];
    float* out[2] = {left, right};
    plugin.processReplacing(nullptr, out, 16);
}

}  // namespace

TEST(RenderMode, ResumeDuringARenderWarnsOnceAndCarriesOn) {
    RecordingHost host;
    ProbePlugin plugin;
    testing::internal::CaptureStderr();
    plugin.resume();  // a normal resume says nothing
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    plugin.resumeInside = true;
    testing::internal::CaptureStderr();
    renderOnce(plugin);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("Fatal error"), std::string::npos);
    EXPECT_NE(warning.find("resume() called while in process(), broken VST host"), std::string::npos);
    plugin.resumeInside = false;
    renderOnce(plugin);  // the gate is open again afterwards
    EXPECT_EQ(plugin.renders, 2);
}
