// What a rendered block runs under: the rounding mode on both x86 units, and the guard
// against a resume arriving in the middle of a render.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "TestPlugin.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#define QV_X86 1
#endif

namespace {

struct ModeSnapshot {
    int fenv = -1;
    int sse = -1;  // MXCSR rounding field: 1 = toward negative infinity
    int x87 = -1;  // x87 control word rounding field: 1 = toward negative infinity
};

ModeSnapshot snapshot() {
    ModeSnapshot s;
    s.fenv = std::fegetround();
#ifdef QV_X86
    s.sse = static_cast<int>((_mm_getcsr() >> 13) & 3);
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    s.x87 = (control >> 10) & 3;
#endif
    return s;
}

class ProbePlugin : public TestPlugin {
public:
    void renderBlock(float** in, float** out, std::int32_t frames) override {
        during = snapshot();
        if (resumeInside) resume();  // what a broken host does from its other thread
        TestPlugin::renderBlock(in, out, frames);
    }
    ModeSnapshot during;
    bool resumeInside = false;
};

void renderOnce(ProbePlugin& plugin) {
    float left[16], right[16];
    float* out[2] = {left, right};
    plugin.processReplacing(nullptr, out, 16);
}

}  // namespace

TEST(RenderMode, BlocksRoundTowardNegativeInfinityAndRestoreTheMode) {
    RecordingHost host;
    ProbePlugin plugin;
    plugin.resume();
    ASSERT_EQ(std::fesetround(FE_TONEAREST), 0);
    const ModeSnapshot before = snapshot();
    renderOnce(plugin);
    EXPECT_EQ(plugin.during.fenv, FE_DOWNWARD);
#ifdef QV_X86
    EXPECT_EQ(plugin.during.sse, 1);
    EXPECT_EQ(plugin.during.x87, 1);
#endif
    const ModeSnapshot after = snapshot();
    EXPECT_EQ(after.fenv, before.fenv);
    EXPECT_EQ(after.sse, before.sse);
    EXPECT_EQ(after.x87, before.x87);
}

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
