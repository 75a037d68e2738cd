// tools/validate/AudioChecks.cpp
#include "tools/validate/AudioChecks.h"

#include "tools/validate/CheckRunner.h"
#include "tools/validate/Rig.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Rates from 8 kHz to 384 kHz, each rendered in turn on one reconfigured rig.
const std::vector<double> kRates = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000};
// Includes 0 and odd sizes around powers of two, up to kAnnouncedMax.
const std::vector<int> kBlockSizes = {0, 1, 2, 3, 15, 16, 17, 64, 511, 512, 4096, 8192, 16384};
constexpr int kAnnouncedMax = 16384;
constexpr double kSilenceLimitSeconds = 30.0;

// Output longer than 127 characters is cut off; the pattern may use up to three double
// conversions.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

std::string sampleRates(const ValidateOptions& o) {
    Rig rig(o.plugin, 44100.0, 512);
    rig.setInputNoise(0.05f);
    std::string summary;
    for (double rate : kRates) {
        checkStep("rate " + std::to_string(rate));
        rig.configure(rate, 512);
        rig.chord(0, {36, 48, 60, 64, 67, 72, 79, 84});
        // The peak of half a second of an eight-note chord, with input noise on.
        const float peak = rig.run(0.5);
        rig.allNotesOff();
        // The noise is off only while waiting for silence and is turned back on for the next rate.
        rig.setInputNoise(0.0f);
        const double silentAfter = rig.runToSilence(kSilenceLimitSeconds);
        rig.setInputNoise(0.05f);
        // The peak is floored at 1e-9 so a silent run prints -180 dB rather than taking log10 of
        // zero.
        summary += format(" %.0f:%.1fdB/%.1fs", rate, 20.0 * std::log10(std::max(peak, 1e-9f)), silentAfter);
    }
    return std::to_string(kRates.size()) + " rates, peak and seconds to silence:" + summary;
}

std::string blockSizes(const ValidateOptions& o) {
    Rig rig(o.plugin, 44100.0, kAnnouncedMax);
    std::mt19937 random(o.seed);
    // Without a process entry, every block uses the replacing call only.
    const bool hasProcess = rig.host().effect().process != nullptr;
    long blocks = 0;
    for (int size : kBlockSizes) {
        checkStep("blocks of " + std::to_string(size));
        // About a quarter second of each size (at least two blocks), accumulating every third.
        const long count = std::max<long>(2, size > 0 ? 11025 / size : 50);
        rig.chord(0, {48, 60, 64, 67});
        for (long b = 0; b < count; ++b) {
            // The second argument is true on every third block (b = 2, 5, 8...) when process
            // exists.
            rig.block(size, hasProcess && b % 3 == 2);
            ++blocks;
        }
        rig.allNotesOff();
        // One more block of the same size after notes off.
        rig.block(size);
        ++blocks;
    }
    // Random sizes up to an announced maximum, random notes, both calls.
    const int announced = 1024;
    // The rig is reconfigured to announce 1024, and sizes are then drawn from 0 to 1024 inclusive.
    rig.configure(44100.0, announced);
    // The random phase lasts half of secondsPerCheck.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.secondsPerCheck / 2);
    std::uniform_int_distribution<int> size(0, announced), note(24, 100), coin(0, 7);
    long randomBlocks = 0;
    while (std::chrono::steady_clock::now() < until) {
        const int n = size(random);
        // Each coin has 8 faces, so a note-on (at offset n / 2) and a note-off (at offset 0) each
        // come with chance 1/8 per block, and the accumulating call with chance 3/8.
        if (coin(random) == 0) rig.midi(n / 2, 0x90, static_cast<std::uint8_t>(note(random)), 100);
        if (coin(random) == 0) rig.midi(0, 0x80, static_cast<std::uint8_t>(note(random)), 0);
        rig.block(n, hasProcess && coin(random) < 3);
        ++randomBlocks;
    }
    rig.allNotesOff();
    // The time to silence is only reported here, not judged.
    const double silentAfter = rig.runToSilence(kSilenceLimitSeconds);
    return std::to_string(kBlockSizes.size()) + " fixed sizes (" + std::to_string(blocks) + " blocks) and " +
           std::to_string(randomBlocks) + " random sizes up to " + std::to_string(announced) +
           (hasProcess ? ", process and processReplacing mixed" : ", processReplacing only (no process)") +
           format("; silent %.1f s after all notes off", silentAfter);
}

// CPU time of this thread: other processes on the machine do not count.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Exact name match; -1 when no parameter has that name.
int findParameter(Rig& rig, const char* name) {
    for (int i = 0; i < rig.host().numParams(); ++i) {
        if (rig.host().parameterName(i) == name) return i;
    }
    return -1;
}

// A long release, then ten minutes (or what was asked) of nothing: the cost per block must stay
// flat (no denormal slowdown) and the output must decay without NaN.
std::string longRelease(const ValidateOptions& o) {
    // Skipped unless a positive duration was asked for.
    if (o.longRunMinutes <= 0.0) throw CheckSkipped("not asked for (--long-run MINUTES)");
    Rig rig(o.plugin, 44100.0, 512);
    const int release = findParameter(rig, "VCARel");
    if (release < 0) throw CheckSkipped("the plug-in has no \"VCARel\" parameter to lengthen");
    // Parameters that are missing among the three are left alone; only VCARel is required.
    for (const char* name : {"VCARel", "VCFRel", "ModRel"}) {
        const int p = findParameter(rig, name);
        if (p >= 0) rig.host().setParameter(p, 1.0f);
    }
    rig.chord(0, {36, 48, 55, 60, 64, 67, 72, 76, 79, 84, 88, 91});
    rig.run(2.0);
    rig.allNotesOff();
    const int windowSeconds = 10;
    // 10 * 44100 / 512 = 861.3, so 861 blocks of 512 per window.
    const long windowBlocks = static_cast<long>(windowSeconds * 44100.0 / 512);
    // Ten minutes gives 60 windows.
    const int windows = static_cast<int>(o.longRunMinutes * 60.0 / windowSeconds);
    std::vector<double> costs;
    std::vector<float> peaks;
    for (int w = 0; w < windows; ++w) {
        float peak = 0.0f;
        const double start = threadSeconds();
        for (long b = 0; b < windowBlocks; ++b) peak = std::max(peak, rig.block(512));
        // Seconds of this thread's CPU time per block in the window.
        costs.push_back((threadSeconds() - start) / static_cast<double>(windowBlocks));
        peaks.push_back(peak);
        if (std::getenv("QV_VALIDATE_VERBOSE"))
            std::printf("window %d: %.1f us, peak %g\n", w, costs.back() * 1e6, peak);
    }
    for (size_t w = 1; w < peaks.size(); ++w) {
        // A later window may exceed the first window's peak by at most 1 % plus 1e-6.
        if (peaks[w] > peaks[0] * 1.01f + 1e-6f) {
            throw CheckFailure(format("the release grows again: window %.0f peaks at %g above the first %g",
                                      static_cast<double>(w), peaks[w], peaks[0]));
        }
    }
    // The first window has every voice releasing: no later one may cost clearly more (a
    // denormal slowdown shows as cost rising while the level falls). Once the output is quiet
    // the cost stays flat, and by the end the release has decayed by 60 dB at least.
    const double first = costs.front();
    const double worst = *std::max_element(costs.begin(), costs.end());
    std::vector<double> quiet;
    for (size_t w = 0; w < costs.size(); ++w) {
        // Only windows whose peak is below 1e-6 count as quiet.
        if (peaks[w] < 1e-6f) quiet.push_back(costs[w]);
    }
    std::sort(quiet.begin(), quiet.end());
    // The upper median: with 4 quiet windows this is index 2; with none, both values are 0 and the
    // flatness test passes.
    const double quietMedian = quiet.empty() ? 0.0 : quiet[quiet.size() / 2];
    const double quietWorst = quiet.empty() ? 0.0 : quiet.back();
    // With a first window at 20 us per block, the limit is 1.25 * 20 + 5 = 30 us.
    if (worst > 1.25 * first + 5e-6) {
        throw CheckFailure(format("cost rises during the release: first window %.1f us per block, worst %.1f us",
                                  first * 1e6, worst * 1e6));
    }
    if (quietWorst > 3.0 * quietMedian + 5e-6) {
        throw CheckFailure(format("cost not flat once quiet: median %.1f us per block, worst %.1f us",
                                  quietMedian * 1e6, quietWorst * 1e6));
    }
    // An amplitude ratio of 1e-3 is 60 dB.
    if (peaks.back() > peaks.front() * 1e-3f) {
        throw CheckFailure(
            format("the release has not decayed by 60 dB at the end: peak %g against %g", peaks.back(), peaks.front()));
    }
    const double median = quietMedian;
    return format("%.0f min after a long release: CPU per block releasing %.1f us, quiet %.1f us", o.longRunMinutes,
                  first * 1e6, median * 1e6) +
           format(" (worst %.1f us, %.0f quiet windows)", worst * 1e6, static_cast<double>(quiet.size())) +
           format("; peak first 10 s %.2e, last 10 s %.2e", peaks.front(), peaks.back());
}

}  // namespace

// The shared "audio." prefix lets "audio." in a run's only or skip list select all three checks.
void AudioChecks::addTo(CheckRunner& runner) {
    runner.add("audio.rates", sampleRates);
    runner.add("audio.blocksizes", blockSizes);
    runner.add("audio.longrun", longRelease);
}
