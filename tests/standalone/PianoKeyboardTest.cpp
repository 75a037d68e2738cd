// tests/standalone/PianoKeyboardTest.cpp: letters to notes, octave and velocity keys, held notes.
#include <gtest/gtest.h>

#include "standalone/PianoKeyboard.h"

namespace {

using Kind = PianoKeyEvent::Kind;

TEST(PianoKeyboard, TwoRowsPlayAChromaticOctaveFromMiddleC) {
    PianoKeyboard piano;
    // The sequence runs from A on C (60) up to K on the next C (72), thirteen semitones, with the
    // W/E/T/Y/U row giving the sharps.
    const char* keys = "AWSEDFTGYHUJK";
    for (int i = 0; keys[i]; ++i) {
        const PianoKeyEvent on = piano.press(keys[i]);
        ASSERT_EQ(on.kind, Kind::NoteOn) << keys[i];
        EXPECT_EQ(on.note, 60 + i) << keys[i];
        EXPECT_EQ(on.velocity, PianoKeyboard::kDefaultVelocity);
    }
}

TEST(PianoKeyboard, PanelKeysAndShortcutsAreLeftAlone) {
    PianoKeyboard piano;
    // Tab, Return, Space, Escape, arrows, page keys: the panel's controls and menus use them.
    for (int key : {0x09, 0x0D, 0x20, 0x1B, 0x25, 0x26, 0x27, 0x28, 0x21, 0x22, 0x24, 0x23, int('1')}) {
        EXPECT_FALSE(piano.takesKey(key)) << key;
        EXPECT_EQ(piano.press(key).kind, Kind::Ignored) << key;
    }
    // The second argument marks Control as held.
    EXPECT_EQ(piano.press('A', true).kind, Kind::Ignored) << "Control+A is a shortcut";
    EXPECT_EQ(piano.release('A').kind, Kind::Ignored);
}

TEST(PianoKeyboard, AutoRepeatPlaysOnceAndReleaseEndsTheNoteThatStarted) {
    PianoKeyboard piano;
    EXPECT_EQ(piano.press('A').note, 60);
    // A repeated press while A is held is ignored. The release then ends 60, the note A started,
    // even though X has moved the octave up in between.
    EXPECT_EQ(piano.press('A').kind, Kind::Ignored);
    EXPECT_EQ(piano.press('X').kind, Kind::Changed);  // octave up while A is held
    const PianoKeyEvent off = piano.release('A');
    EXPECT_EQ(off.kind, Kind::NoteOff);
    EXPECT_EQ(off.note, 60);
    EXPECT_EQ(piano.press('A').note, 72);
    std::array<int, 32> ended{};
    // releaseAll writes each held note into the array and returns how many it ended.
    EXPECT_EQ(piano.releaseAll(ended), 1);
    EXPECT_EQ(ended[0], 72);
    EXPECT_FALSE(piano.isNoteHeld(72));
}

TEST(PianoKeyboard, OctaveAndVelocityStopAtTheirEnds) {
    PianoKeyboard piano;
    // Z lowers the octave until kMinOctave, where A plays 12. X raises it until kMaxOctave, where
    // K plays 120.
    for (int i = 0; i < 20; ++i) piano.press('Z'), piano.release('Z');
    EXPECT_EQ(piano.octave(), PianoKeyboard::kMinOctave);
    EXPECT_EQ(piano.press('A').note, 12);
    piano.release('A');
    for (int i = 0; i < 20; ++i) piano.press('X'), piano.release('X');
    EXPECT_EQ(piano.octave(), PianoKeyboard::kMaxOctave);
    EXPECT_EQ(piano.press('K').note, 120);
    // V raises velocity up to 127, and at the top a further press does nothing. C lowers it, but
    // never below 1, ending at most one kVelocityStep above zero.
    for (int i = 0; i < 20; ++i) piano.press('V'), piano.release('V');
    EXPECT_EQ(piano.velocity(), 127);
    EXPECT_EQ(piano.press('V').kind, Kind::Ignored) << "no change at the top";
    piano.release('V');
    for (int i = 0; i < 20; ++i) piano.press('C'), piano.release('C');
    EXPECT_GE(piano.velocity(), 1);
    EXPECT_LE(piano.velocity(), PianoKeyboard::kVelocityStep);
}

}  // namespace
