// tests/render/unit/ScheduleTest.cpp: what the plug-in is sent for a song. It has one note per
// pitch, so overlapping copies of a pitch must not end each other early.
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Sent {
    std::int64_t frame;
    std::uint8_t status, data1, data2;
};

struct ScheduleCase {
    const char* name;
    std::vector<TimedMidiEvent> events;
    double endSeconds;
    // At 1000 frames per second, an event's frame is its seconds × 1000, so 0.25 s is frame 250.
    std::vector<Sent> sent;  // at 1000 frames per second
};

// The channel is kept apart from the status byte, so 0x90 stays a channel-0 status even when
// channel is 1.
TimedMidiEvent ev(double seconds, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                  std::uint8_t channel = 0) {
    TimedMidiEvent e;
    e.seconds = seconds;
    e.bytes[0] = status;
    e.bytes[1] = data1;
    e.bytes[2] = data2;
    e.channel = channel;
    return e;
}

TEST(Schedule, OverlappingCopiesOfAPitchEndWithTheLast) {
    // Each pitch counts its held copies across all channels, and only the note-off that ends the
    // last copy is sent. In the first case, the off at 500 ends one of two copies and is dropped,
    // and the off at 750 is sent. A note-on with velocity 0 counts as an off. Copies still held at
    // endSeconds get one note-off at its frame (2000). Controller 123 clears the counts, so the
    // later on/off pair passes as a single copy. An off with no copy held is still sent.
    const ScheduleCase cases[] = {
        {"second copy starts inside the first",
         {ev(0.0, 0x90, 60, 100), ev(0.25, 0x90, 60, 80), ev(0.5, 0x80, 60, 0), ev(0.75, 0x80, 60, 0)},
         1.0,
         {{0, 0x90, 60, 100}, {250, 0x90, 60, 80}, {750, 0x80, 60, 0}}},
        // Files often start the next note before ending the last at the same tick.
        {"next note-on before the last note-off at the same time",
         {ev(0.0, 0x90, 60, 100), ev(0.5, 0x90, 60, 90), ev(0.5, 0x90, 60, 0), ev(1.0, 0x80, 60, 0)},
         1.0,
         {{0, 0x90, 60, 100}, {500, 0x90, 60, 90}, {1000, 0x80, 60, 0}}},
        {"note-on with velocity 0 ends the note",
         {ev(0.0, 0x90, 60, 100), ev(0.5, 0x90, 60, 0)},
         1.0,
         {{0, 0x90, 60, 100}, {500, 0x90, 60, 0}}},
        {"the same pitch on two merged channels",
         {ev(0.0, 0x90, 45, 100, 0), ev(0.1, 0x90, 45, 100, 1), ev(0.2, 0x80, 45, 0, 0), ev(0.3, 0x80, 45, 0, 1)},
         1.0,
         {{0, 0x90, 45, 100}, {100, 0x90, 45, 100}, {300, 0x80, 45, 0}}},
        {"copies still held at the end are released once",
         {ev(0.0, 0x90, 60, 100), ev(0.5, 0x90, 60, 100)},
         2.0,
         {{0, 0x90, 60, 100}, {500, 0x90, 60, 100}, {2000, 0x80, 60, 0}}},
        {"a stray note-off still reaches the plug-in", {ev(0.5, 0x80, 62, 0)}, 1.0, {{500, 0x80, 62, 0}}},
        {"all notes off forgets the copies",
         {ev(0.0, 0x90, 60, 100), ev(0.1, 0x90, 60, 100), ev(0.2, 0xB0, 123, 0), ev(0.3, 0x90, 60, 100),
          ev(0.4, 0x80, 60, 0)},
         1.0,
         {{0, 0x90, 60, 100}, {100, 0x90, 60, 100}, {200, 0xB0, 123, 0}, {300, 0x90, 60, 100}, {400, 0x80, 60, 0}}},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        song.events = c.events;
        song.endSeconds = c.endSeconds;
        // Each result pairs a frame with the event sent at that frame, in send order.
        const auto sent = Renderer::schedule(song, 1000.0);
        // If the count differs, ASSERT ends the whole test, so the loop below never indexes past
        // either list.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sent[i].first, c.sent[i].frame);
            EXPECT_EQ(sent[i].second.bytes[0], c.sent[i].status);
            EXPECT_EQ(sent[i].second.bytes[1], c.sent[i].data1);
            EXPECT_EQ(sent[i].second.bytes[2], c.sent[i].data2);
        }
    }
}

}  // namespace
