// The LV2 editor's link to the control ports: editor changes leave as real port values on the
// right port, port values arrive as parameter changes, and the host's echo of the editor's own
// writes is not taken back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "frame/ParameterBinding.h"
#include "frame/lv2/Lv2UiBridge.h"
#include "tests/frame/TestPlugin.h"

namespace {

struct PortWrite {
    std::uint32_t port;
    std::uint32_t size;
    std::uint32_t format;
    float value;
};

class Lv2UiBridgeTest : public ::testing::Test {
protected:
    static void record(void* controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                       const void* buffer) {
        static_cast<std::vector<PortWrite>*>(controller)
            ->push_back({port, size, format, *static_cast<const float*>(buffer)});
    }
    void send(std::uint32_t port, float value, std::uint32_t size = 4, std::uint32_t format = 0) {
        bridge.portEvent(port, size, format, &value);
    }
    std::uint32_t portOf(int parameter) const {
        return static_cast<std::uint32_t>(bridge.portMap().portForParameter(parameter));
    }
    float normalized(int parameter) const { return plugin.set.parameter(parameter).normalized(); }
    // True when a host-side change reached the parameter since the last look (the editor's
    // timer repaints exactly these).
    bool changedByHost(int parameter) {
        bool changed = false;
        plugin.set.parameter(parameter).pollChange(changed);
        return changed;
    }

    RecordingHost host;
    TestPlugin plugin;
    std::vector<PortWrite> writes;
    Lv2UiBridge bridge{plugin, plugin.set, &record, &writes};
};

TEST_F(Lv2UiBridgeTest, EditorChangesLeaveAsRealValuesOnTheParametersPort) {
    struct Case {
        int parameter;
        float normalized;
        float port;
    };
    const Case cases[] = {
        {kF1Cutoff, 0.5f, 6.0f},  // continuous 0..12
        {kGlide, 0.0f, -3.0f},    // continuous -3..1, lower end
        {kGlide, 1.0f, 1.0f},     // upper end
        {kTune1, 0.5f, 0.0f},     // stepped -24..24: whole numbers
        {kTune1, 31.2f / 48.0f, 7.0f},
        // Between two steps the parameter keeps the lower one until 0.6 of the way: so does
        // the port, or the plug-in would play a step the panel does not show.
        {kTune1, 31.55f / 48.0f, 7.0f},
        {kTune1, 31.65f / 48.0f, 8.0f},
        {kF1Mode, 1.0f, 5.0f},  // stepped 0..5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plugin.set.parameter(c.parameter).getName());
        writes.clear();
        bridge.parameterEdited(c.parameter, c.normalized);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].port, portOf(c.parameter));
        EXPECT_EQ(writes[0].size, 4u);
        EXPECT_EQ(writes[0].format, 0u);
        EXPECT_NEAR(writes[0].value, c.port, 1e-5f);
    }
    writes.clear();
    for (int parameter : {static_cast<int>(kDummy1), static_cast<int>(kDummy9), -1, static_cast<int>(kSynthParamCount)})
        bridge.parameterEdited(parameter, 0.5f);
    EXPECT_TRUE(writes.empty()) << "a placeholder or an index outside the table has no port";
}

TEST_F(Lv2UiBridgeTest, PortValuesBecomeParameterValuesWithoutWritingBack) {
    struct Case {
        int parameter;
        float port;
        float normalized;
    };
    const Case cases[] = {
        {kF1Cutoff, 3.0f, 0.25f},       {kF1Cutoff, 40.0f, 1.0f},  // outside the range: clamped
        {kGlide, -1.0f, 0.5f},          {kGlide, -9.0f, 0.0f},          {kTune1, 7.0f, 31.0f / 48.0f},
        {kTune1, 7.4f, 31.0f / 48.0f},  // a stepped port takes the step the parameter keeps
        {kTune1, 7.55f, 31.0f / 48.0f}, {kTune1, 7.65f, 32.0f / 48.0f}, {kTune1, -30.0f, 0.0f},
        {kF1Mode, 2.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plugin.set.parameter(c.parameter).getName() + " " + std::to_string(c.port));
        send(portOf(c.parameter), c.port);
        EXPECT_NEAR(normalized(c.parameter), c.normalized, 1e-6f);
        EXPECT_TRUE(changedByHost(c.parameter)) << "the editor is not told to show it";
    }
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(host.count(vst::kHostAutomate), 0);
}

TEST_F(Lv2UiBridgeTest, EventsThatAreNotAControlValueChangeNothing) {
    for (int i = 0; i < plugin.set.count(); ++i) changedByHost(i);  // the program load, seen
    const float before = normalized(kF1Cutoff);
    send(portOf(kF1Cutoff), std::numeric_limits<float>::quiet_NaN());
    send(portOf(kF1Cutoff), 3.0f, 8);      // not one float
    send(portOf(kF1Cutoff), 3.0f, 4, 77);  // an atom or other format
    bridge.portEvent(portOf(kF1Cutoff), 4, 0, nullptr);
    EXPECT_EQ(normalized(kF1Cutoff), before);
    // The fixed ports and ports past the last control are no parameter's.
    for (std::uint32_t port : {0u, 5u, bridge.portMap().portCount(), 100000u}) send(port, 0.5f);
    for (int i = 0; i < plugin.set.count(); ++i) EXPECT_FALSE(changedByHost(i)) << plugin.set.parameter(i).getName();
}

// A host sends the editor's writes back as port events, sometimes while the pointer still
// moves: taken again, the value would come back through the port's rounding.
TEST_F(Lv2UiBridgeTest, TheHostsEchoOfAnEditorWriteIsNotTakenBack) {
    ValuePort& port = plugin.set.binding(kGlide)->valuePort();
    port.setValue(0.3f);  // the editor's own path: stored and shown already
    bridge.parameterEdited(kGlide, 0.3f);
    ASSERT_EQ(writes.size(), 1u);
    const float shown = normalized(kGlide);
    send(writes[0].port, writes[0].value);
    EXPECT_EQ(normalized(kGlide), shown);
    EXPECT_FALSE(changedByHost(kGlide));
    // Anything else from the host is taken, also a value equal to the write after another one.
    send(writes[0].port, -2.0f);
    EXPECT_NEAR(normalized(kGlide), 0.25f, 1e-6f);
    send(writes[0].port, writes[0].value);
    EXPECT_NEAR(normalized(kGlide), 0.3f, 1e-6f);
    EXPECT_TRUE(changedByHost(kGlide));
}

TEST_F(Lv2UiBridgeTest, WritingAllPortsSendsEveryControlPortItsCurrentValue) {
    plugin.setProgram(5);
    bridge.writeAllPorts();
    const Lv2PortMap& map = bridge.portMap();
    ASSERT_EQ(writes.size(), map.controlCount());
    for (std::uint32_t k = 0; k < writes.size(); ++k) {
        const PortWrite& w = writes[k];
        EXPECT_EQ(w.port, Lv2PortMap::kFirstControl + k);
        const int parameter = map.parameterForPort(w.port);
        const Parameter& p = plugin.set.parameter(parameter);
        EXPECT_NEAR(Lv2UiBridge::normalizedValue(p, w.value), p.normalized(), 1e-6f) << p.getName();
    }
}

// Every real parameter: a port value the editor writes reads back as the value it came from,
// and every whole number of a stepped range survives the round trip exactly.
TEST(Lv2UiBridgeValues, PortValuesAndNormalizedValuesRoundTripForTheWholeTable) {
    SynthParameterSet set(nullptr);
    for (int i = 0; i < set.count(); ++i) {
        const Parameter& p = set.parameter(i);
        if (Lv2PortMap::isPlaceholder(p.getName())) continue;
        SCOPED_TRACE(p.getName());
        if (p.isStepped()) {
            for (int v = static_cast<int>(p.getMinimum()); v <= static_cast<int>(p.getMaximum()); ++v) {
                const float x = Lv2UiBridge::normalizedValue(p, static_cast<float>(v));
                EXPECT_EQ(Lv2UiBridge::portValue(p, p.quantize(x)), static_cast<float>(v));
            }
        } else {
            for (float x : {0.0f, 0.1f, 0.37f, 0.5f, 0.999f, 1.0f}) {
                const float v = Lv2UiBridge::portValue(p, x);
                EXPECT_GE(v, p.getMinimum());
                EXPECT_LE(v, p.getMaximum());
                EXPECT_NEAR(Lv2UiBridge::normalizedValue(p, v), x, 1e-6f);
            }
        }
    }
}

}  // namespace
