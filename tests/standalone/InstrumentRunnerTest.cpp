// tests/standalone/InstrumentRunnerTest.cpp: what reaches the instrument from the ports and the
// window's piano: channel filter, MIDI translation, order and frames.
#include <gtest/gtest.h>

#include <vector>

#include "FakeInstrument.h"
#include "standalone/InstrumentRunner.h"

namespace {

// Both buffers start at -1, so a sample still at -1 was never written. outputs points at this
// Block's own vectors, set when it is built.
struct Block {
    std::vector<float> left = std::vector<float>(64, -1.0f), right = std::vector<float>(64, -1.0f);
    float* outputs[2] = {left.data(), right.data()};
};

TEST(InstrumentRunner, TranslatesEveryChannelMessage) {
    struct Case {
        MidiMessage message;
        InstrumentEventType type;
        int key, velocity, number, value;
    };
    // Every message is on frame 3 with status nibble 2. A note-on with velocity 0 becomes NoteOff,
    // and NoteOff velocity comes out as 0 even when 64 is sent. Bend joins data1 as the low 7 bits
    // and data2 as the high 7, centred: 0x40<<7 = 8192 gives 0, 0x7F/0x7F = 16383 gives 8191, and
    // 0/0 gives -8192.
    const Case cases[] = {
        {{3, 0x92, 60, 100}, InstrumentEventType::NoteOn, 60, 100, 0, 0},
        {{3, 0x92, 60, 0}, InstrumentEventType::NoteOff, 60, 0, 0, 0},
        {{3, 0x82, 61, 64}, InstrumentEventType::NoteOff, 61, 0, 0, 0},
        {{3, 0xA2, 62, 33}, InstrumentEventType::KeyPressure, 62, 0, 62, 33},
        {{3, 0xB2, 1, 90}, InstrumentEventType::Controller, 0, 0, 1, 90},
        {{3, 0xC2, 17, 0}, InstrumentEventType::ProgramChange, 0, 0, 17, 0},
        {{3, 0xD2, 45, 0}, InstrumentEventType::ChannelPressure, 0, 0, 0, 45},
        {{3, 0xE2, 0x00, 0x40}, InstrumentEventType::PitchBend, 0, 0, 0, 0},
        {{3, 0xE2, 0x7F, 0x7F}, InstrumentEventType::PitchBend, 0, 0, 0, 8191},
        {{3, 0xE2, 0x00, 0x00}, InstrumentEventType::PitchBend, 0, 0, 0, -8192},
    };
    for (const Case& c : cases) {
        InstrumentEvent event;
        ASSERT_TRUE(InstrumentRunner::translate(c.message, event)) << int(c.message.status);
        EXPECT_EQ(event.type, c.type) << int(c.message.status);
        EXPECT_EQ(event.frame, 3);
        EXPECT_EQ(event.channel, 2);
        EXPECT_EQ(event.key, c.key);
        EXPECT_EQ(event.velocity, c.velocity);
        EXPECT_EQ(event.number, c.number);
        EXPECT_EQ(event.value, c.value);
    }
    // System messages (clock 0xF8, song position 0xF2) have no instrument event, so translate
    // returns false.
    InstrumentEvent unused;
    EXPECT_FALSE(InstrumentRunner::translate({0, 0xF8, 0, 0}, unused));
    EXPECT_FALSE(InstrumentRunner::translate({0, 0xF2, 1, 2}, unused));
}

TEST(InstrumentRunner, FiltersPortsByChannelButNotThePianoAndPutsItsNotesFirst) {
    FakeInstrument instrument;
    InstrumentRunner runner;
    runner.attach(&instrument);
    runner.prepare(44100.0, 64);
    EXPECT_TRUE(instrument.active);
    EXPECT_EQ(instrument.rate, 44100.0);
    // Channel 2 here accepts nibble 1 (0x91, 0x81) and rejects nibble 0 (0x90): the channel
    // numbers start at 1, and 0 is omni.
    runner.setChannel(2);
    runner.queueFromUi({0, 0x90, 70, 90});  // the window's piano: channel 1, still plays
    const MidiMessage port[] = {{5, 0x91, 60, 100}, {9, 0x90, 61, 100}, {80, 0x81, 60, 0}};
    Block block;
    // The expected result is the piano's note first at frame 0 and port 0x91 at frame 5; port 0x90
    // at frame 9 is filtered out. Port 0x81 at frame 80 is clamped to 63, the last frame of 64.
    runner.process(port, 3, nullptr, block.outputs, 64);
    ASSERT_EQ(instrument.seenCount, 3u);
    EXPECT_EQ(instrument.seen[0].key, 70);
    EXPECT_EQ(instrument.seen[0].frame, 0);
    EXPECT_EQ(instrument.seen[1].key, 60);
    EXPECT_EQ(instrument.seen[1].frame, 5);
    EXPECT_EQ(instrument.seen[2].type, InstrumentEventType::NoteOff);
    EXPECT_EQ(instrument.seen[2].frame, 63) << "clamped into the block";
    EXPECT_EQ(block.left[10], 0.5f);

    runner.setChannel(0);
    // Under omni all three port messages pass. The piano's queue was emptied by the first process
    // call, so the count is 3, not 4.
    runner.process(port, 3, nullptr, block.outputs, 64);
    EXPECT_EQ(instrument.seenCount, 3u) << "omni: every port message, the queues drained before";
}

TEST(InstrumentRunner, InactiveInstrumentGivesSilenceAndAFullQueueRefuses) {
    FakeInstrument instrument;
    InstrumentRunner runner;
    runner.attach(&instrument);
    Block block;
    // The runner was never prepared, so the instrument is inactive and the runner writes zeros
    // over the -1s.
    runner.process(nullptr, 0, nullptr, block.outputs, 64);
    EXPECT_EQ(block.left[0], 0.0f);
    EXPECT_EQ(block.right[63], 0.0f);
    int accepted = 0;
    while (runner.queueFromUi({0, 0x90, 60, 1}) && accepted < 100000) ++accepted;
    EXPECT_EQ(accepted, static_cast<int>(InstrumentRunner::kQueueSize));
}

// The panel's size requests wait for the window's loop: the last one wins, each is taken once,
// and an empty size is refused.
TEST(InstrumentRunner, KeepsThePanelsLastSizeRequestForTheWindow) {
    InstrumentRunner runner;
    int width = 0, height = 0;
    // Nothing is pending before any request.
    EXPECT_FALSE(runner.takeEditorResize(width, height));
    EXPECT_TRUE(runner.requestEditorResize(1720, 1040));
    EXPECT_TRUE(runner.requestEditorResize(2580, 1560));
    // A zero or negative size is refused and leaves the pending 2580 x 1560 request in place.
    EXPECT_FALSE(runner.requestEditorResize(0, 600));
    EXPECT_FALSE(runner.requestEditorResize(900, -1));
    ASSERT_TRUE(runner.takeEditorResize(width, height));
    EXPECT_EQ(width, 2580);
    EXPECT_EQ(height, 1560);
    EXPECT_FALSE(runner.takeEditorResize(width, height));
}

}  // namespace
