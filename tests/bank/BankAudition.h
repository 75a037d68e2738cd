// tests/bank/BankAudition.h: the bank's loudness audition: every program played with one
// standard phrase, measured as broadcasters measure programme loudness (integrated LUFS and
// true peak, ITU-R BS.1770 through libebur128), with the targets the programs are levelled to.
#pragma once

#include <string>
#include <vector>

// The standard phrase, at 44100 Hz on a fresh instance:
// - loudness: velocity 100, keys down for kHeldSeconds, measured over kPhraseSeconds from the
//   first key. "Poly" programs play the chord C3 E4 G4; the other play modes (which give one
//   key one voice, a stack or a chord) play C3 alone.
// - headroom: the four-note chord C3 G3 C4 E4 at velocity 127, keys down for kHeldSeconds,
//   measured over kPhraseSeconds. The program's true peak is the larger of this chord's and
//   the loudness phrase's (a unison stack that restarts its phases peaks on a single key).
// Programs that take the audio input (MixExt above 0) hear bankInputSignal() on both inputs
// throughout.
struct BankPhrase {
    static constexpr float kRate = 44100.0f;
    static constexpr double kHeldSeconds = 1.0;
    static constexpr double kPhraseSeconds = 1.5;
    static constexpr int kVelocity = 100;
    static constexpr int kPeakVelocity = 127;
    static const std::vector<int> kPolyChord;   // 48, 64, 67
    static const std::vector<int> kSingleNote;  // 48
    static const std::vector<int> kPeakChord;   // 48, 55, 60, 64
};

// Loudness targets: every program's loudness lies within its tolerance of kTargetLufs, and its
// true peak stays at or below kTruePeakLimitDb. The target is set by the bank's peakiest sound:
// "Huge Unison Saw" starts twelve voices in phase on every key, 24 dB above its loudness, and
// must still fit below the true-peak limit within 2 LU of the target.
struct BankTargets {
    static constexpr double kTargetLufs = -24.0;
    static constexpr double kSustainedToleranceLu = 2.0;
    static constexpr double kPercussiveToleranceLu = 4.0;
    static constexpr double kTruePeakLimitDb = -1.0;
};

struct BankEntry {
    int slot = 0;
    std::string name;
    std::string category;     // the bank section the slot lies in
    bool percussive = false;  // effects, percussion, and sounds whose amplifier sustain is 0
    bool usesInput = false;
    std::string playMode;       // "Poly", "Mono", "Unison" or "Chord"
    double lufs = 0.0;          // integrated loudness of the phrase
    double truePeakDb = 0.0;    // of the headroom chord or the phrase, whichever is higher
    double samplePeakDb = 0.0;  // of the headroom chord
    bool finite = true;
    double tolerance() const {
        return percussive ? BankTargets::kPercussiveToleranceLu : BankTargets::kSustainedToleranceLu;
    }
};

// The test tone for the external-input programs at frame `first` onwards, frames long: a
// band-limited sawtooth on A2 (110 Hz, 80 partials falling as 1/k) peaking near -3 dBFS, a
// bright line-level source such as a synthesizer or a hot guitar pickup.
std::vector<float> bankInputSignal(std::size_t first, std::size_t frames);

// The bank section of a slot, by the layout of resources/bank/factory-programs.txt.
std::string bankCategory(int slot);

// Plays the loudness phrase and the headroom chord through the program at slot, each on a fresh
// instance of the built plug-in. finite false (and no figures) when it does not load.
BankEntry auditionProgram(int slot);
