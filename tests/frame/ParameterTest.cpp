// Parameter storage: name hashes and tags, quantization, fixed point, change polling,
// smoothing and engine values.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Listener.h"
#include "frame/ByteStream.h"
#include "frame/ParameterBinding.h"
#include "frame/ParameterSet.h"

namespace {

// Counts notifications from one port.
class CountingListener : public Listener {
public:
    void update() override { ++updates; }
    int updates = 0;
};

// A small set: one stepped parameter with 5 steps, one continuous, one wide stepped.
class SmallSet : public ::testing::Test {
protected:
    SmallSet() : set("TST", 0) {
        set.addParameter("Steps5", 0, 5, 0, true);
        set.addParameter("Level", -50, 50, 0.5f, false);
        set.addParameter("Semis", -24, 24, 0.5f, true);
        set.createBindings(nullptr);
    }
    ParameterSet set;
};

}  // namespace

TEST(ParameterNames, HashAndTagOfKnownNames) {
    // One-at-a-time hash of "Wave1" worked by hand: 0x98B3B27C.
    EXPECT_EQ(ParameterSet::hashName("Wave1"), 0x98B3B27Cu);
    const std::uint32_t tag = ParameterSet::tagName("Wave1");
    const char bytes[4] = {static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(tag >> 16),
                           static_cast<char>(tag >> 24)};
    EXPECT_EQ(std::string(bytes, 4), "Wae1");
    EXPECT_EQ(ParameterSet::tagName("PW1"), ParameterSet::tagName("PWW1"));  // middle repeated
    EXPECT_EQ(ParameterSet::tagName("VCAVel"), ParameterSet::tagName("VCARel"));
    EXPECT_NE(ParameterSet::hashName("VCAVel"), ParameterSet::hashName("VCARel"));
}

TEST_F(SmallSet, SteppedValuesMoveToTheNextStepAtSixTenths) {
    struct Case {
        const char* name;
        float in;
        float stored;
    };
    const Case cases[] = {
        {"0.5 is step 2.5: stays on 2", 0.5f, 0.4f},    {"0.52 is step 2.6: moves to 3", 0.52f, 0.6f},
        {"0.51 is step 2.55: stays on 2", 0.51f, 0.4f}, {"top", 1.0f, 1.0f},
        {"above the range clamps", 7.0f, 1.0f},         {"below the range clamps", -3.0f, 0.0f},
        {"NaN counts as 0", std::nanf(""), 0.0f},
    };
    Parameter& p = set.parameter(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.setFromHost(c.in);
        EXPECT_NEAR(p.normalized(), c.stored, 1e-6f);
        EXPECT_NEAR(p.getEngineValue(), c.stored, 1e-6f);
        EXPECT_EQ(p.engineInteger(), static_cast<int>(std::lround(c.stored * 5)));
    }
}

TEST_F(SmallSet, HostValueIsTruncatedTo24BitFixedPoint) {
    Parameter& p = set.parameter(1);
    const float x = 1.0f / 3.0f;  // 11184811 * 2^-25, so x * 2^24 = 5592405.5: truncated
    p.setFromHost(x);
    EXPECT_EQ(p.normalized(), 5592405.0f / 16777216.0f);
    p.setFromHost(1.5f);
    EXPECT_EQ(p.normalized(), 1.0f);
}

TEST_F(SmallSet, SteppedEngineIntegerStaysInRangeWhateverIsLoaded) {
    // A blob value above the maximum must not reach the engine outside the range.
    Parameter& semis = set.parameter(2);
    std::uint8_t bytes[4] = {100, 0, 0, 0};  // int32 100, range -24..24
    ByteStream in = ByteStream::reader(bytes, 4);
    semis.readValue(in);
    EXPECT_EQ(semis.engineInteger(), 24);
    std::uint8_t low[4] = {0x9C, 0xFF, 0xFF, 0xFF};  // -100
    in = ByteStream::reader(low, 4);
    semis.readValue(in);
    EXPECT_EQ(semis.engineInteger(), -24);
}

TEST_F(SmallSet, ContinuousHostChangeReachesEngineInOneTickAndSettlesOnTheNext) {
    Parameter& p = set.parameter(1);
    EXPECT_FLOAT_EQ(p.engineReal(), 0.0f);
    p.setFromHost(0.75f);
    EXPECT_FLOAT_EQ(p.engineReal(), 0.0f);  // the engine sees nothing before the tick
    set.smoothingTick();
    EXPECT_FLOAT_EQ(p.engineReal(), 25.0f);
    EXPECT_TRUE(p.isSmoothing());
    set.smoothingTick();
    EXPECT_FALSE(p.isSmoothing());
    EXPECT_FLOAT_EQ(p.engineReal(), 25.0f);
}

TEST_F(SmallSet, RefreshNotifiesHostChangesOnceAndEditorChangesNever) {
    ParameterBinding& b = *set.binding(1);
    auto* value = new CountingListener;
    auto* text = new CountingListener;
    value->addRef();  // ours as well as the ports'
    text->addRef();
    b.valuePort().attach(value);
    b.textPort().attach(text);

    set.refreshChanged();  // a fresh parameter has not been seen yet
    EXPECT_EQ(value->updates, 1);
    set.refreshChanged();
    EXPECT_EQ(value->updates, 1);

    set.parameter(1).setFromHost(0.25f);
    set.refreshChanged();
    set.refreshChanged();
    EXPECT_EQ(value->updates, 2);
    EXPECT_EQ(text->updates, 2);
    EXPECT_EQ(b.textPort().getText(), "-25.000");

    b.valuePort().setValue(0.75f);  // the editor write notifies at once...
    EXPECT_EQ(value->updates, 3);
    set.refreshChanged();  // ...and the refresh does not repeat it
    EXPECT_EQ(value->updates, 3);

    set.parameter(1).setFromHost(0.5f);
    EXPECT_FLOAT_EQ(b.valuePort().getValue(), 0.5f);  // reading through the port marks it seen
    set.refreshChanged();
    EXPECT_EQ(value->updates, 3);

    b.valuePort().detach(value);
    b.textPort().detach(text);
    value->release();
    text->release();
}

TEST_F(SmallSet, StepPortMapsIndicesOntoTheRange) {
    ParameterBinding& steps5 = *set.binding(0);
    ParameterBinding& semis = *set.binding(2);
    EXPECT_EQ(steps5.getStepCount(), 6);
    EXPECT_EQ(semis.getStepCount(), 49);
    steps5.stepPort().setIndex(3);
    EXPECT_EQ(steps5.stepPort().getIndex(), 3);
    EXPECT_EQ(set.parameter(0).engineInteger(), 3);
    steps5.stepPort().setIndex(9);  // beyond the last step: clamped
    EXPECT_EQ(steps5.stepPort().getIndex(), 5);
    semis.stepPort().setIndex(0);
    EXPECT_EQ(set.parameter(2).engineInteger(), -24);
    EXPECT_EQ(semis.textPort().getText(), "-24");
}
