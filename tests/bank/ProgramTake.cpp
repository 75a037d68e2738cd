// tests/bank/ProgramTake.cpp: the stimulus and measurements of one factory program.
#include "ProgramTake.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr double kHeldSeconds = 0.6;
constexpr double kTakeSeconds = 1.5;
constexpr double kSilentDb = -80.0;
constexpr double kWindow = 0.1;  // seconds per level reading of the release
// A release estimated to end sooner than this is taken at its word (for this bank's pads the
// straight line lands within about 2.5 s of the measured end); a longer one is rendered on
// until it ends or until kGiveUpSeconds after the keys went up.
constexpr double kTrustEstimateSeconds = 6.0;
constexpr double kGiveUpSeconds = 12.0;

std::size_t frameAt(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// A steady harmonic tone at 110 Hz, about -10 dBFS peak: something like a plucked string held
// up to a pickup, for the programs that filter and shape the audio input.
// first: the frame it starts at.
std::vector<float> inputTone(std::size_t first, std::size_t frames) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(first + i) / kRate;
        double v = 0.0;
        for (int k = 1; k <= 12; ++k) v += std::sin(2.0 * M_PI * 110.0 * k * t) / k;
        s[i] = static_cast<float>(0.18 * v);
    }
    return s;
}

double decibels(double level) {
    return level > 0.0 ? 20.0 * std::log10(level) : -300.0;
}

double louderRms(const StereoAudio& a, std::size_t begin, std::size_t end) {
    return std::max(analysis::rms(a.left, begin, end), analysis::rms(a.right, begin, end));
}

// Levels in dB of consecutive windows of the given length over [begin, end), with the times
// of their centres.
struct LevelTrack {
    std::vector<double> seconds, db;
};
LevelTrack levels(const StereoAudio& a, double begin, double end, double window) {
    LevelTrack t;
    for (double s = begin; s + window <= end + 1e-9; s += window) {
        t.seconds.push_back(s + window / 2);
        t.db.push_back(std::max(-120.0, decibels(louderRms(a, frameAt(s), frameAt(s + window)))));
    }
    return t;
}

// Least-squares slope of db over seconds.
double slope(const LevelTrack& t) {
    const double n = static_cast<double>(t.db.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < t.db.size(); ++i) {
        sx += t.seconds[i];
        sy += t.db[i];
        sxx += t.seconds[i] * t.seconds[i];
        sxy += t.seconds[i] * t.db[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

StereoAudio ProgramAuditioner::render(std::size_t frames, bool withInput) {
    const std::vector<float> tone = inputTone(static_cast<std::size_t>(position), frames);
    position += static_cast<std::int64_t>(frames);
    return host.render(static_cast<int>(frames), 512, withInput ? &tone : nullptr);
}

ProgramTake ProgramAuditioner::play(int slot) {
    ProgramTake take;
    vst::AEffect* effect = host.aeffect();
    // A change of play mode stops every voice at once, so the last program's release does not
    // spill into this take; changing it back leaves that program as it was. A short silence
    // then flushes the chorus and the resamplers.
    const float mode = effect->getParameter(effect, kPlayMode);
    host.setParameter(kPlayMode, mode < 0.5f ? 1.0f : 0.0f);
    render(frameAt(0.02), false);
    host.setParameter(kPlayMode, mode);
    render(frameAt(0.02), false);
    effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
    render(frameAt(0.05), false);

    char name[64] = {};
    effect->dispatcher(effect, vst::kEffGetProgramName, 0, 0, name, 0.0f);
    take.name = name;
    take.usesInput = effect->getParameter(effect, kMixExt) > 0.0f;
    take.polyphonic = std::lround(effect->getParameter(effect, kPlayMode) * 3.0f) == 0;

    const std::vector<int> notes = take.polyphonic ? std::vector<int>{60, 64, 67} : std::vector<int>{48};
    for (int note : notes) {
        host.noteOn(position, note, 127);
        host.noteOff(position + static_cast<std::int64_t>(frameAt(kHeldSeconds)), note);
    }
    const std::size_t frames = frameAt(kTakeSeconds);
    const StereoAudio a = render(frames, take.usesInput);

    take.finite = analysis::allFinite(a.left) && analysis::allFinite(a.right);
    take.peak = std::max(analysis::peak(a.left, 0, frames), analysis::peak(a.right, 0, frames));
    const LevelTrack held = levels(a, 0.0, kHeldSeconds, 0.05);
    for (double db : held.db) take.loudestDb = std::max(take.loudestDb, db);

    const LevelTrack release = levels(a, kHeldSeconds, kTakeSeconds, kWindow);
    take.releaseEndDb = release.db.back();
    if (take.releaseEndDb <= kSilentDb) {
        take.silentAfter = 0.0;
        for (std::size_t i = 0; i < release.db.size(); ++i) {
            if (release.db[i] > kSilentDb) take.silentAfter = release.seconds[i] + kWindow / 2 - kHeldSeconds;
        }
        return take;
    }
    // Still sounding: extrapolate the decay from 0.1 s after the keys went up (past the
    // release's first blocks) with a line fitted to the level in dB.
    const double dbPerSecond = -slope(levels(a, kHeldSeconds + 0.1, kTakeSeconds, kWindow));
    const double estimate = dbPerSecond > 0.0
                                ? kTakeSeconds - kHeldSeconds + (take.releaseEndDb - kSilentDb) / dbPerSecond
                                : std::numeric_limits<double>::infinity();
    if (estimate <= kTrustEstimateSeconds) {
        take.silentAfter = estimate;
        return take;
    }
    // Too slow to trust a straight line (a tremolo can bend it): listen on.
    take.silentAfter = std::numeric_limits<double>::infinity();
    const std::size_t step = frameAt(kWindow);
    double quietFor = 0.0;
    for (std::size_t at = frames; at < frameAt(kHeldSeconds + kGiveUpSeconds); at += step) {
        const StereoAudio b = render(step, take.usesInput);
        take.finite = take.finite && analysis::allFinite(b.left) && analysis::allFinite(b.right);
        take.peak = std::max({take.peak, analysis::peak(b.left, 0, step), analysis::peak(b.right, 0, step)});
        if (decibels(louderRms(b, 0, step)) > kSilentDb) {
            quietFor = 0.0;
            continue;
        }
        quietFor += kWindow;
        if (quietFor >= 0.5) {
            take.silentAfter = static_cast<double>(at + step) / kRate - quietFor - kHeldSeconds;
            break;
        }
    }
    return take;
}
