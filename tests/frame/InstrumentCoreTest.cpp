// The instrument core as the new formats drive it: one process call with timed events, the
// note ends it reports, and the parameter texts both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestPlugin.h"
#include "frame/Instrument.h"

namespace {

// Records every rendered part: its length, what was queued for it and a parameter's value.
class PartRecorder : public TestPlugin {
public:
    struct Part {
        std::int32_t frames;
        std::vector<QueuedEvent> events;
        float mix;
    };
    void renderBlock(float** in, float** out, std::int32_t frames) override {
        Part part{frames, {}, getParameter(kMix1)};
        while (!getEventQueue().empty()) part.events.push_back(getEventQueue().pop());
        parts.push_back(part);
        TestPlugin::renderBlock(in, out, frames);
    }
    std::vector<Part> parts;
};

struct Buffers {
    std::vector<float> left = std::vector<float>(256, 9.0f), right = std::vector<float>(256, 9.0f);
    float* out[2] = {left.data(), right.data()};
};

ProcessBlock blockOf(Buffers& b, std::int32_t frames, const std::vector<InstrumentEvent>& events) {
    ProcessBlock block;
    block.frames = frames;
    block.outputs = b.out;
    block.events = events.data();
    block.eventCount = static_cast<std::int32_t>(events.size());
    return block;
}

TEST(InstrumentCore, ParameterChangesSplitTheBlockAndNotesKeepTheirFrames) {
    RecordingHost host;
    PartRecorder plugin;
    Instrument& core = plugin;
    core.activate();
    core.setParameter(kMix1, 0.0f);
    Buffers b;
    const std::vector<InstrumentEvent> events = {
        InstrumentEvent::noteOn(10, 60, 100), InstrumentEvent::parameterChange(20, kMix1, 0.5f),
        InstrumentEvent::noteOff(30, 60), InstrumentEvent::noteOn(200, 64, 90),  // beyond the block: its last frame
    };
    ProcessBlock block = blockOf(b, 64, events);
    core.process(block);
    ASSERT_EQ(plugin.parts.size(), 2u);
    EXPECT_EQ(plugin.parts[0].frames, 20);
    EXPECT_EQ(plugin.parts[0].mix, 0.0f);
    ASSERT_EQ(plugin.parts[0].events.size(), 1u);
    EXPECT_EQ(plugin.parts[0].events[0].frameOffset, 10);
    EXPECT_EQ(plugin.parts[1].frames, 44);
    EXPECT_EQ(plugin.parts[1].mix, 0.5f);
    ASSERT_EQ(plugin.parts[1].events.size(), 2u);
    EXPECT_EQ(plugin.parts[1].events[0].frameOffset, 10);  // frame 30, 20 into the part
    EXPECT_EQ(plugin.parts[1].events[1].frameOffset, 43);
    EXPECT_EQ(b.left[63], 0.25f);
    EXPECT_EQ(b.left[64], 9.0f);  // nothing past the block
}

TEST(InstrumentCore, EventsOutOfOrderOrOddStayInsideTheBlock) {
    RecordingHost host;
    PartRecorder plugin;
    Instrument& core = plugin;
    core.activate();
    Buffers b;
    const std::vector<InstrumentEvent> events = {
        InstrumentEvent::parameterChange(40, kMix1, 0.25f),
        InstrumentEvent::noteOn(5, 60, 100),                         // earlier than the split
        InstrumentEvent::parameterChange(-3, kMix1, std::nanf("")),  // ignored value
        InstrumentEvent::parameterChange(50, 500, 0.5f),             // no such parameter
    };
    ProcessBlock block = blockOf(b, 64, events);
    core.process(block);
    ASSERT_EQ(plugin.parts.size(), 3u);
    EXPECT_EQ(plugin.parts[0].frames + plugin.parts[1].frames + plugin.parts[2].frames, 64);
    ASSERT_EQ(plugin.parts[1].events.size(), 1u);
    EXPECT_EQ(plugin.parts[1].events[0].frameOffset, 0);
    EXPECT_EQ(core.getParameter(kMix1), 0.25f);
}

TEST(InstrumentCore, BeforeActivationNothingRendersAndNotesAreDropped) {
    RecordingHost host;
    PartRecorder plugin;
    Instrument& core = plugin;
    Buffers b;
    const std::vector<InstrumentEvent> events = {InstrumentEvent::noteOn(0, 60, 100),
                                                 InstrumentEvent::parameterChange(0, kMix1, 0.75f)};
    ProcessBlock block = blockOf(b, 64, events);
    core.process(block);
    EXPECT_TRUE(plugin.parts.empty());
    EXPECT_EQ(b.left[0], 9.0f);
    EXPECT_TRUE(plugin.getEventQueue().empty());
    EXPECT_EQ(core.getParameter(kMix1), 0.75f);
}

TEST(InstrumentCore, ReleasedNotesAreReportedOnceWithTheirIdentity) {
    RecordingHost host;
    TestPlugin plugin;
    Instrument& core = plugin;
    core.activate();
    Buffers b;
    NoteEnd ends[1];
    const auto run = [&](std::vector<InstrumentEvent> events) {
        ProcessBlock block = blockOf(b, 32, events);
        block.noteEnds = ends;
        block.noteEndCapacity = 1;
        core.process(block);
        return block.noteEndCount;
    };
    EXPECT_EQ(run({InstrumentEvent::noteOn(0, 60, 100, 3, 71), InstrumentEvent::noteOn(1, 62, 100, 4, 72)}), 0);
    // Both released: the list holds one, the other follows in the next block.
    EXPECT_EQ(run({InstrumentEvent::noteOff(2, 60, 3, 71), InstrumentEvent::noteOff(2, 62, 4, -1)}), 1);
    EXPECT_EQ(ends[0].key, 60);
    EXPECT_EQ(ends[0].channel, 3);
    EXPECT_EQ(ends[0].noteId, 71);
    EXPECT_EQ(ends[0].frame, 31);
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(ends[0].key, 62);
    EXPECT_EQ(ends[0].noteId, 72);  // released by key and channel, reported with its id
    EXPECT_EQ(run({}), 0);
    // All notes off releases what is held; a note on with velocity 0 is a release.
    EXPECT_EQ(run({InstrumentEvent::noteOn(0, 40, 100), InstrumentEvent::noteOn(0, 41, 0),
                   InstrumentEvent::midi(5, InstrumentEventType::Controller, 123, 0)}),
              1);
}

// Every parameter: the text of a value is what the VST 2 display shows once the value is set,
// and reading the text back gives a value with the same text.
TEST(InstrumentCore, ParameterTextsRoundTripAndMatchTheDisplay) {
    RecordingHost host;
    TestPlugin plugin;
    Instrument& core = plugin;
    ASSERT_EQ(core.parameterCount(), kSynthParamCount);
    int hidden = 0;
    for (std::int32_t i = 0; i < core.parameterCount(); ++i) {
        ParameterInfo info;
        ASSERT_TRUE(core.parameterInfo(i, info));
        hidden += info.hidden;
        EXPECT_EQ(info.automatable, !info.hidden);
        for (float v : {0.0f, 0.13f, 0.5f, 0.52f, 0.77f, 1.0f}) {
            SCOPED_TRACE(std::string(info.name) + " at " + std::to_string(v));
            char text[64], shown[256], again[64];
            ASSERT_TRUE(core.parameterText(i, v, text, sizeof text));
            plugin.setParameter(i, v);
            plugin.getParameterDisplay(i, shown);
            EXPECT_STREQ(text, shown);
            float back = -1.0f;
            ASSERT_TRUE(core.parameterValue(i, text, back));
            ASSERT_TRUE(core.parameterText(i, back, again, sizeof again));
            EXPECT_STREQ(again, text);
        }
    }
    EXPECT_EQ(hidden, 9);  // the reserved slots; 83 real parameters remain
    float untouched = 0.5f;
    EXPECT_FALSE(core.parameterValue(kF1Cutoff, "loud", untouched));
    EXPECT_FALSE(core.parameterValue(kF1Cutoff, "", untouched));
    EXPECT_FALSE(core.parameterValue(-1, "1", untouched));
    EXPECT_EQ(untouched, 0.5f);
    EXPECT_TRUE(core.parameterValue(kF1Cutoff, "99", untouched));  // beyond the range: its end
    EXPECT_EQ(untouched, 1.0f);
    char text[8] = "junk";
    EXPECT_FALSE(core.parameterText(kSynthParamCount, 0.5f, text, sizeof text));
    EXPECT_STREQ(text, "");
}

}  // namespace
