// tests/render/unit/NoteListTest.cpp: note lists typed on the command line.
#include "tools/render/NoteList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each text is a MIDI note number from 0 to 127 or a letter name with an optional sharp or flat
// and an octave, where C4 is 60. The expected value -1 marks text that must be refused. For
// example, A4 gives 60 + 9 = 69 and C-1 gives 0. G9 gives 127, so G#9 would be 128 and is refused.
// Cb4 drops below C4 to 59.
TEST(NoteList, NamesNotesWithMiddleCAsC4) {
    const struct {
        const char* text;
        int note;
    } cases[] = {
        {"60", 60},  {"0", 0},    {"127", 127}, {"C4", 60},  {"c4", 60},  {"A4", 69},
        {"F#3", 54}, {"Bb2", 46}, {"C-1", 0},   {"G9", 127}, {"Cb4", 59}, {"128", -1},
        {"G#9", -1}, {"H4", -1},  {"C", -1},    {"4.5", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteList::noteNumber(c.text), c.note) << c.text;
}

TEST(NoteList, TurnsItemsIntoOrderedNoteOnsAndOffs) {
    MidiSong song;
    std::string error;
    // The repeated E4 ends exactly where it starts again: its note-off must come first.
    ASSERT_TRUE(NoteList::parse("E4@0.5+0.5/90, C4@0+1  E4@1+0.25", song, error)) << error;
    // Items have the form note@start+length in seconds, with an optional /velocity that defaults
    // to 100. The output is sorted by time. At 1.0 both note-offs (status 0x80, velocity 0) come
    // before the new E4 note-on.
    const struct {
        double seconds;
        int status, note, velocity;
    } expected[] = {
        {0.0, 0x90, 60, 100}, {0.5, 0x90, 64, 90},  {1.0, 0x80, 64, 0},
        {1.0, 0x80, 60, 0},   {1.0, 0x90, 64, 100}, {1.25, 0x80, 64, 0},
    };
    ASSERT_EQ(song.events.size(), std::size(expected));
    for (std::size_t i = 0; i < song.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(song.events[i].seconds, expected[i].seconds);
        EXPECT_EQ(song.events[i].bytes[0], expected[i].status);
        EXPECT_EQ(song.events[i].bytes[1], expected[i].note);
        EXPECT_EQ(song.events[i].bytes[2], expected[i].velocity);
    }
    // The song ends where its last note ends: 1 + 0.25.
    EXPECT_DOUBLE_EQ(song.endSeconds, 1.25);
}

TEST(NoteList, RefusesMalformedOrOutOfRangeItems) {
    // Refused inputs include a missing start or length, a bad note name, a zero, negative, NaN or
    // very large length, and a velocity outside 1–127 or not a whole number.
    for (const char* text : {"", "  ,", "C4", "C4@1", "C4@x+1", "X4@0+1", "C4@0+0", "C4@-1+1", "C4@0+1/0", "C4@0+1/128",
                             "C4@0+1/64.5", "C4@0+1/", "C4@0+nan", "C4@0+5000"}) {
        MidiSong song;
        std::string error;
        EXPECT_FALSE(NoteList::parse(text, song, error)) << text;
        // A refusal must also explain itself in error.
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
