// tests/bank/BankAudition.cpp: the standard phrase, the input tone and the measurements.
#include "BankAudition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"
#include "tools/render/LoudnessMeter.h"

// The three key lists that play() presses on frame 0 and releases kHeldSeconds later: the loudness
// phrase uses kPolyChord or kSingleNote, and the headroom take uses kPeakChord.
const std::vector<int> BankPhrase::kPolyChord = {48, 64, 67};
const std::vector<int> BankPhrase::kSingleNote = {48};
const std::vector<int> BankPhrase::kPeakChord = {48, 55, 60, 64};

namespace {

// Frames per render call; the 1.5 s phrase of 66150 frames is rendered in these blocks.
constexpr int kBlock = 512;
// The input tone: a sawtooth's partials up to 8.8 kHz; the sum peaks at about 1.85, so the
// tone peaks near -3 dBFS.
constexpr int kInputPartials = 80;
// 0.38 times the sum's peak of about 1.85 gives about 0.70, which is about -3.1 dBFS.
constexpr double kInputScale = 0.38;
// Indexed by lround(PlayMode * 3); for example 0.7 gives 2.1, which rounds to 2, "Unison".
const char* const kPlayModes[4] = {"Poly", "Mono", "Unison", "Chord"};

// Truncates to whole frames: 1.0 s gives 44100 frames and 1.5 s gives 66150.
std::size_t frameAt(double seconds) {
    return static_cast<std::size_t>(seconds * BankPhrase::kRate);
}

// loaded stays false when the plug-in could not be loaded, and audio is then left empty.
struct Take {
    StereoAudio audio;
    bool loaded = false;
};

// One fresh instance, the program selected, the notes held from the first frame.
Take play(int slot, const std::vector<int>& notes, int velocity, bool withInput) {
    Take t;
    // A new host for every take, so no voice, phase or effect tail carries over from the previous
    // render.
    TimelineHost host(BankPhrase::kRate, kBlock);
    if (!host.loaded()) return t;
    t.loaded = true;
    vst::AEffect* effect = host.aeffect();
    effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
    for (int note : notes) {
        host.noteOn(0, note, velocity);
        // Each key's release is queued at frame 44100, before render runs.
        host.noteOff(static_cast<std::int64_t>(frameAt(BankPhrase::kHeldSeconds)), note);
    }
    const std::size_t frames = frameAt(BankPhrase::kPhraseSeconds);
    // Generated from frame 0 so that it lines up with the rendered span; it is passed only when
    // withInput is set.
    const std::vector<float> input = bankInputSignal(0, frames);
    t.audio = host.render(static_cast<int>(frames), kBlock, withInput ? &input : nullptr);
    return t;
}

void measure(const StereoAudio& a, LoudnessMeter& meter) {
    // Frame i goes to slots 2i and 2i+1. The right channel is read at the left channel's length.
    std::vector<float> interleaved(2 * a.left.size());
    for (std::size_t i = 0; i < a.left.size(); ++i) {
        interleaved[2 * i] = a.left[i];
        interleaved[2 * i + 1] = a.right[i];
    }
    meter.add(interleaved.data(), static_cast<std::int64_t>(a.left.size()));
}

}  // namespace

std::vector<float> bankInputSignal(std::size_t first, std::size_t frames) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The time comes from the absolute frame first + i, so successive calls continue the same
        // waveform without a phase jump.
        const double t = static_cast<double>(first + i) / BankPhrase::kRate;
        double v = 0.0;
        // The 80th partial lies at 8800 Hz, well below the 22050 Hz Nyquist limit.
        for (int k = 1; k <= kInputPartials; ++k) v += std::sin(2.0 * M_PI * 110.0 * k * t) / k;
        s[i] = static_cast<float>(kInputScale * v);
    }
    return s;
}

std::string bankCategory(int slot) {
    struct Range {
        int last;
        const char* name;
    };
    // Sorted by last slot; the first range whose last is at or above slot wins. For example, 30
    // passes 7 and 27 and lands in "lead", and 128 or more finds no range.
    static const Range kRanges[] = {
        {7, "basic"},           {27, "bass"},
        {45, "lead"},           {63, "pad"},
        {75, "strings, brass"}, {93, "keys, plucks, bells"},
        {103, "chord, unison"}, {113, "effect"},
        {121, "percussion"},    {127, "external input"},
    };
    for (const Range& r : kRanges) {
        if (slot <= r.last) return r.name;
    }
    return "";
}

BankEntry auditionProgram(int slot) {
    BankEntry e;
    e.slot = slot;
    e.category = bankCategory(slot);
    {
        TimelineHost host(BankPhrase::kRate, kBlock);
        if (!host.loaded()) {
            e.finite = false;
            return e;
        }
        vst::AEffect* effect = host.aeffect();
        effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
        char name[64] = {};
        effect->dispatcher(effect, vst::kEffGetProgramName, 0, 0, name, 0.0f);
        e.name = name;
        e.usesInput = effect->getParameter(effect, kMixExt) > 0.0f;
        const long mode = std::lround(effect->getParameter(effect, kPlayMode) * 3.0f);
        e.playMode = kPlayModes[std::clamp(mode, 0L, 3L)];
        // A zero amplifier sustain counts as decaying and so gets the wider percussive tolerance.
        const bool decays = effect->getParameter(effect, kVCASus) <= 0.0f;
        e.percussive = e.category == "effect" || e.category == "percussion" || decays;
    }
    const Take phrase = play(slot, e.playMode == "Poly" ? BankPhrase::kPolyChord : BankPhrase::kSingleNote,
                             BankPhrase::kVelocity, e.usesInput);
    const Take chord = play(slot, BankPhrase::kPeakChord, BankPhrase::kPeakVelocity, e.usesInput);
    // finite stays true only if both takes loaded and every sample of both channels is finite.
    for (const Take* t : {&phrase, &chord}) {
        e.finite = e.finite && t->loaded && analysis::allFinite(t->audio.left) && analysis::allFinite(t->audio.right);
    }
    // Non-finite or unloaded entries return with lufs and both peak figures still at 0.
    if (!e.finite) return e;
    LoudnessMeter loudness(2, static_cast<long>(BankPhrase::kRate));
    measure(phrase.audio, loudness);
    e.lufs = loudness.integratedLufs();
    LoudnessMeter peak(2, static_cast<long>(BankPhrase::kRate));
    measure(chord.audio, peak);
    // The phrase can peak above the chord, so the larger of both meters' true peaks is kept.
    e.truePeakDb = std::max(peak.truePeakDb(), loudness.truePeakDb());
    const std::size_t n = chord.audio.left.size();
    const double samplePeak = std::max(analysis::peak(chord.audio.left, 0, n), analysis::peak(chord.audio.right, 0, n));
    // For example, a peak of 0.5 gives -6.02 dB, and silence is floored at -300.
    e.samplePeakDb = samplePeak > 0.0 ? 20.0 * std::log10(samplePeak) : -300.0;
    return e;
}
