// engine/MonoRenderer.h: the "Mono", "Unison" and "Chord" play modes: a key table with
// last-note priority drives all active voices on one note (plus chord offsets), with legato
// and glide chosen by the trigger mode.
#pragma once

#include <array>
#include <cstdint>

#include "engine/VoiceRenderer.h"

class MonoRenderer : public VoiceRenderer {
public:
    static constexpr int kAccumulationSize = 16448;
    static constexpr int kChordVoices = 6;
    static constexpr int kChordSlotOff = -128;  // an offset below -36 silences its voice

    enum GlideMode : int { kGlideNever = 0, kGlideFingered = 1, kGlideAlways = 2 };

    MonoRenderer(int hostRate, int factor, AbstractVoice* const* voices, int totalVoices, VoicePass* pass = nullptr);

    // Audio thread. Kills voices [n, count) or [count, n); n clamped to 0..total voices.
    // A count of 0 hands the voices over to the other renderer: the key table is cleared,
    // so keys held now are not taken up again later.
    void setVoiceCount(int n) override;
    void clearControllers() override;
    // Six semitone offsets for voices 0..5; voices whose slot is off and whose gate is on
    // are released.
    void setChordOffsets(const std::int32_t* offsets);
    // No chord: every voice plays the note itself; voices 1..5 of a chord are released.
    void clearChordOffsets();
    void setLegato(bool on) { legato = on; }
    void setGlideMode(int mode) { glideMode = mode; }

    int currentNoteNumber() const { return currentNote; }

protected:
    void applyEvent(const EngineEvent& event) override;
    void endOfBatch() override;

private:
    void allNotesOff();

    std::array<std::int32_t, 128> pressStamp;  // order of presses; -1 = key up
    std::array<std::int32_t, 128> keyVelocity{};
    std::int32_t nextStamp = 1;
    int currentNote = -1;
    bool sustain = false;  // recorded only; the mono modes hold no notes with the pedal
    bool legato = false;
    int glideMode = kGlideNever;
    bool chordMode = false;
    std::array<std::int32_t, kChordVoices> chordOffsets{};
    bool notesInBatch = false;
};
