// standalone/PianoKeyboard.cpp: key codes to notes, octave and velocity.
#include "standalone/PianoKeyboard.h"

#include <algorithm>

namespace {

// A key's index in this string is its semitone above the octave's C, so K, the thirteenth, gives
// 12: the C one octave up.
constexpr char kPianoKeys[] = "AWSEDFTGYHUJK";  // C, C#, D ... B, C
constexpr std::int32_t kOctaveDown = 'Z';
constexpr std::int32_t kOctaveUp = 'X';
constexpr std::int32_t kVelocityDown = 'C';
constexpr std::int32_t kVelocityUp = 'V';

bool isLetter(std::int32_t keyCode) {
    return keyCode >= 'A' && keyCode <= 'Z';
}

}  // namespace

// Linear search over the 13 piano letters; any other code, the octave and velocity letters
// included, gives -1.
int PianoKeyboard::semitoneForKey(std::int32_t keyCode) {
    for (int i = 0; kPianoKeys[i] != 0; ++i)
        if (kPianoKeys[i] == keyCode) return i;
    return -1;
}

bool PianoKeyboard::takesKey(std::int32_t keyCode) const {
    return semitoneForKey(keyCode) >= 0 || keyCode == kOctaveDown || keyCode == kOctaveUp || keyCode == kVelocityDown ||
           keyCode == kVelocityUp;
}

PianoKeyEvent PianoKeyboard::press(std::int32_t keyCode, bool withCommand) {
    PianoKeyEvent event;
    // Only A to Z have a slot in heldNote, so shortcuts and other codes return Ignored before a
    // slot index is computed.
    if (withCommand || !isLetter(keyCode)) return event;
    // Slot 0 is A and slot 25 is Z.
    const int slot = keyCode - 'A';
    if (heldNote[slot] != 0) return event;  // auto-repeat
    const int semitone = semitoneForKey(keyCode);
    if (semitone >= 0) {
        // At octave 8 the base is 108, so K would give 120; the clamp keeps every note at or below
        // 127.
        const int note = std::min(baseNote() + semitone, 127);
        // Stored plus one so that 0 can mean up: note 0 is stored as 1.
        heldNote[slot] = note + 1;
        event.kind = PianoKeyEvent::Kind::NoteOn;
        event.note = note;
        event.velocity = velocityValue;
        return event;
    }
    // Octave and velocity keys report Changed only when a value really moved, so Z at octave 0 or
    // V at 127 gives Ignored.
    const int octaveBefore = octaveNumber, velocityBefore = velocityValue;
    if (keyCode == kOctaveDown) octaveNumber = std::max(kMinOctave, octaveNumber - 1);
    if (keyCode == kOctaveUp) octaveNumber = std::min(kMaxOctave, octaveNumber + 1);
    // Steps land on 4, 20 ... 116 and 127, so the top is always reachable.
    if (keyCode == kVelocityDown)
        velocityValue = velocityValue == 127 ? 116 : std::max(4, velocityValue - kVelocityStep);
    // From 116 one step would give 132, which the clamp turns into 127.
    if (keyCode == kVelocityUp) velocityValue = std::min(127, velocityValue + kVelocityStep);
    if (octaveNumber != octaveBefore || velocityValue != velocityBefore) event.kind = PianoKeyEvent::Kind::Changed;
    return event;
}

PianoKeyEvent PianoKeyboard::release(std::int32_t keyCode) {
    PianoKeyEvent event;
    if (!isLetter(keyCode)) return event;
    const int slot = keyCode - 'A';
    // A letter that started no note (an octave or velocity key, or one pressed as a shortcut) has
    // nothing stored and gives Ignored.
    if (heldNote[slot] == 0) return event;
    event.kind = PianoKeyEvent::Kind::NoteOff;
    event.note = heldNote[slot] - 1;
    heldNote[slot] = 0;
    return event;
}

int PianoKeyboard::releaseAll(std::array<int, 32>& ended) {
    int count = 0;
    for (int& held : heldNote) {
        if (held == 0) continue;
        // Past 32 notes the count would go on but nothing more is written; with 26 slots every
        // held note fits.
        if (count < static_cast<int>(ended.size())) ended[static_cast<std::size_t>(count)] = held - 1;
        ++count;
        held = 0;
    }
    return count;
}

bool PianoKeyboard::isNoteHeld(int note) const {
    // Each slot holds its note plus one, so the comparison uses note + 1.
    return std::any_of(heldNote.begin(), heldNote.end(), [note](int held) { return held == note + 1; });
}
