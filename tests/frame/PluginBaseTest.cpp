// PluginBase: MIDI intake, the render wrappers and the editor's automation path.
#include <gtest/gtest.h>

#include <vector>

#include "TestPlugin.h"
#include "frame/ParameterBinding.h"

namespace {

// Value-initializing the event leaves every field not set here at zero. deltaFrames carries the
// frame offset into the block, and each status and data byte is stored as a char, so a status such
// as 0x94 keeps its bit pattern.
vst::VstMidiEvent midi(int offset, int status, int data1, int data2) {
    vst::VstMidiEvent e{};
    e.type = vst::kEventMidi;
    e.byteSize = sizeof e;
    e.deltaFrames = offset;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

// Hands the plug-in one event list and returns what it queued.
std::vector<QueuedEvent> queued(TestPlugin& plugin, std::vector<vst::VstMidiEvent> events) {
    // The list is built in raw bytes so its pointer array can hold any number of events: room for
    // the header plus one pointer per event, which is never too little.
    std::vector<char> storage(sizeof(vst::VstEvents) + events.size() * sizeof(vst::VstEvent*));
    auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
    list->numEvents = static_cast<std::int32_t>(events.size());
    // Each pointer aims into the by-value copy `events`, which lives until this function returns
    // and so outlasts the processEvents call.
    for (size_t i = 0; i < events.size(); ++i) list->events[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
    // Every list, even one whose events are all skipped, must be acknowledged with 1.
    EXPECT_EQ(plugin.processEvents(list), 1);
    std::vector<QueuedEvent> out;
    while (!plugin.getEventQueue().empty()) out.push_back(plugin.getEventQueue().pop());
    return out;
}

}  // namespace

// Expected events read {frameOffset, kind, data1, data2}. The channel never reaches the queue
// (0x94 and 0x9F give the same kind). A bend rebuilds the 14-bit value data2 * 128 + data1 and
// subtracts 8192, so 0x7F 0x7F gives 16383 - 8192 = 8191 and 0x00 0x40 gives 8192 - 8192 = 0.
TEST(PluginBaseMidi, MessagesBecomeQueuedEvents) {
    RecordingHost host;
    TestPlugin plugin;
    struct Case {
        const char* name;
        vst::VstMidiEvent in;
        std::vector<QueuedEvent> out;
    };
    const Case cases[] = {
        {"note on, channel 5", midi(3, 0x94, 60, 100), {{3, 0, 60, 100}}},
        {"note on velocity 0 is a note off", midi(0, 0x9F, 61, 0), {{0, 0, 61, 0}}},
        {"note off drops release velocity", midi(7, 0x80, 62, 64), {{7, 0, 62, 0}}},
        {"key pressure", midi(1, 0xA2, 64, 33), {{1, 3, 64, 33}}},
        {"channel pressure", midi(1, 0xD0, 90, 0), {{1, 2, 90, 0}}},
        {"mod wheel", midi(2, 0xB0, 1, 77), {{2, 4, 77, 0}}},
        {"sustain is a plain controller", midi(2, 0xB0, 64, 127), {{2, 5, 64, 127}}},
        {"all notes off resets bend and wheel",
         midi(17, 0xB3, 123, 0),
         {{17, 0, -1, 127}, {17, 1, 0, 0}, {17, 4, 0, 0}}},
        {"mono mode on acts like all notes off", midi(5, 0xB0, 126, 1), {{5, 0, -1, 127}, {5, 1, 0, 0}, {5, 4, 0, 0}}},
        {"bend centre", midi(0, 0xE0, 0x00, 0x40), {{0, 1, 0, 0}}},
        {"bend top", midi(0, 0xE0, 0x7F, 0x7F), {{0, 1, 8191, 0}}},
        {"bend bottom", midi(0, 0xE0, 0x00, 0x00), {{0, 1, -8192, 0}}},
        {"system messages are ignored", midi(0, 0xF8, 0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QueuedEvent> got = queued(plugin, {c.in});
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].frameOffset, c.out[i].frameOffset);
            EXPECT_EQ(got[i].kind, c.out[i].kind);
            EXPECT_EQ(got[i].data1, c.out[i].data1);
            EXPECT_EQ(got[i].data2, c.out[i].data2);
        }
    }
}

// Only the sysex-typed entry is dropped; the MIDI event after it in the same list is still queued.
TEST(PluginBaseMidi, NonMidiEventsAreSkipped) {
    RecordingHost host;
    TestPlugin plugin;
    vst::VstMidiEvent sysex = midi(0, 0x90, 60, 100);
    sysex.type = vst::kEventSysEx;
    EXPECT_TRUE(queued(plugin, {sysex, midi(4, 0x90, 62, 90)}).size() == 1);
}

// Before resume, processReplacing neither renders nor writes, so the 9.0 fill survives.
TEST(PluginBaseRender, GateStaysClosedUntilResume) {
    RecordingHost host;
    TestPlugin plugin;
    std::vector<float> left(64, 9.0f), right(64, 9.0f);
    float* out[2] = {left.data(), right.data()};
    plugin.processReplacing(nullptr, out, 64);
    EXPECT_EQ(plugin.renders, 0);
    EXPECT_EQ(left[0], 9.0f);  // untouched
    plugin.resume();
    EXPECT_EQ(host.count(vst::kHostWantMidi), 2);  // once at set-up, once per resume
    plugin.processReplacing(nullptr, out, 64);
    EXPECT_EQ(plugin.renders, 1);
    EXPECT_EQ(left[0], 0.25f);
}

// A block longer than the scratch renders in pieces: the audio thread grows nothing.
TEST(PluginBaseRender, AccumulatingProcessAddsAndRendersLongBlocksInPieces) {
    // After each render pass, left[0] = 1 + 0.25 + 0.25 and left[1024] = 1 + 0.25, since only the
    // second block reaches it. right[0] falling from 1 to 0 over two passes means each pass adds
    // -0.5 there. The capacity staying 1024 after a 1025-frame block shows the block ran in
    // pieces.
    RecordingHost host;
    TestPlugin plugin;
    plugin.resume();
    std::vector<float> left(1025, 1.0f), right(1025, 1.0f);
    float* out[2] = {left.data(), right.data()};
    plugin.process(nullptr, out, 1024);
    EXPECT_EQ(plugin.getScratchCapacity(), 1024);
    plugin.process(nullptr, out, 1025);
    EXPECT_EQ(plugin.getScratchCapacity(), 1024);
    EXPECT_FLOAT_EQ(left[0], 1.5f);      // added twice
    EXPECT_FLOAT_EQ(left[1024], 1.25f);  // added once
    EXPECT_FLOAT_EQ(right[0], 0.0f);
}

// A size announced before resume is reserved up front, so a block of that size leaves the capacity
// unchanged. Later announcements only ever raise it, and even the largest int32 keeps it under 1
// << 20.
TEST(PluginBaseRender, AnnouncedBlockSizeLeavesProcessNothingToGrow) {
    RecordingHost host;
    TestPlugin plugin;
    plugin.setBlockSize(3000);
    plugin.resume();
    std::vector<float> left(5000), right(5000);
    float* out[2] = {left.data(), right.data()};
    const std::int32_t announced = plugin.getScratchCapacity();
    EXPECT_GE(announced, 3000);
    plugin.process(nullptr, out, 3000);
    EXPECT_EQ(plugin.getScratchCapacity(), announced);
    plugin.setBlockSizeAndSampleRate(5000, 48000.0f);
    EXPECT_GE(plugin.getScratchCapacity(), 5000);
    plugin.setBlockSize(1000);  // buffers never shrink
    EXPECT_GE(plugin.getScratchCapacity(), 5000);
    plugin.setBlockSize(0x7FFFFFFF);  // an absurd announcement reserves no gigabytes
    EXPECT_LT(plugin.getScratchCapacity(), 1 << 20);
}

// kTune1 step index 30 on its -24..24 range is -24 + 30 = 6.
TEST(PluginBaseAutomation, EditorWriteReachesTheHostOnceUnquantized) {
    RecordingHost host;
    TestPlugin plugin;
    const int before = host.count(vst::kHostAutomate);
    plugin.set.binding(kWave2)->valuePort().setValue(0.52f);
    EXPECT_EQ(host.count(vst::kHostAutomate), before + 1);
    EXPECT_EQ(host.calls.back().index, kWave2);
    EXPECT_FLOAT_EQ(host.calls.back().opt, 0.52f);          // the host sees the control's value
    EXPECT_NEAR(plugin.getParameter(kWave2), 0.6f, 1e-6f);  // the plug-in keeps the step
    plugin.set.binding(kTune1)->stepPort().setIndex(30);
    EXPECT_EQ(host.count(vst::kHostAutomate), before + 2);
    EXPECT_EQ(plugin.set.engineInteger(kTune1), 6);
}

// 92 is one past the last index; unknown indices read as 0 and empty the text buffer.
TEST(PluginBaseParameters, IndicesOutsideTheTableAreHarmless) {
    RecordingHost host;
    TestPlugin plugin;
    plugin.setParameter(92, 0.7f);
    plugin.setParameter(-1, 0.7f);
    EXPECT_EQ(plugin.getParameter(92), 0.0f);
    EXPECT_EQ(plugin.getParameter(-5), 0.0f);
    char text[256] = "junk";
    plugin.getParameterDisplay(500, text);
    EXPECT_STREQ(text, "");
    plugin.getParameterName(92, text);
    EXPECT_STREQ(text, "");
}
