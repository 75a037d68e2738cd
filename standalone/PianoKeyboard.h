// standalone/PianoKeyboard.h: the computer keyboard as a piano. Two rows of letter keys make one
// octave and a bit (A S D F G H J K white, W E T Y U black), Z and X move the octave, C and V the
// velocity. Only letters are taken: the panel keeps Tab, Return, Space, Escape, the arrows and the
// page keys for its controls and menus. Keys are Windows virtual-key codes (letters are their
// upper-case ASCII), as the toolkit's key events carry them on every platform.
#pragma once

#include <array>
#include <cstdint>

struct PianoKeyEvent {
    enum class Kind { Ignored, NoteOn, NoteOff, Changed };  // Changed: octave or velocity moved
    Kind kind = Kind::Ignored;
    int note = 0;
    int velocity = 0;
};

class PianoKeyboard {
public:
    static constexpr int kMinOctave = 0;  // C0 = note 12
    static constexpr int kMaxOctave = 8;
    static constexpr int kDefaultOctave = 4;  // A = middle C, note 60
    static constexpr int kDefaultVelocity = 100;
    static constexpr int kVelocityStep = 16;

    // UI thread. A press of a key already down (auto-repeat) gives Ignored. withCommand: Control
    // or Alt is held, so the key is a shortcut and plays nothing.
    PianoKeyEvent press(std::int32_t keyCode, bool withCommand = false);
    // The note a key started ends with it, whatever the octave is by now.
    PianoKeyEvent release(std::int32_t keyCode);
    // The window lost focus: every held key is released; returns how many notes ended, written
    // to ended (up to its size).
    int releaseAll(std::array<int, 32>& ended);

    // Offset in semitones from the octave's C, or -1 for a key that is not a piano key.
    static int semitoneForKey(std::int32_t keyCode);
    bool takesKey(std::int32_t keyCode) const;

    int octave() const { return octaveNumber; }
    int velocity() const { return velocityValue; }
    // The note A plays now.
    int baseNote() const { return 12 * (octaveNumber + 1); }
    bool isNoteHeld(int note) const;

private:
    static constexpr int kKeySlots = 26;  // the letters
    int octaveNumber = kDefaultOctave;
    int velocityValue = kDefaultVelocity;
    std::array<int, kKeySlots> heldNote{};  // note + 1 per letter; 0: up
};
