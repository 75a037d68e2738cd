// tools/render/LoudnessMeter.cpp: the libebur128 calls, and the renderer's summary line.
#include "tools/render/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {
ebur128_state* meterState(void* state) {
    return static_cast<ebur128_state*>(state);
}
}  // namespace

// The count is clamped to 1..2, so 0 or a negative count gives a mono meter and 6 gives stereo. A
// rate of zero or less leaves state null: valid() is false, add() does nothing and both queries
// return -infinity. Both mode flags are needed, the first for integrated loudness and the second
// for true peak.
LoudnessMeter::LoudnessMeter(int channels, long rateHz) : channelCount(std::clamp(channels, 1, 2)) {
    if (rateHz <= 0) return;
    state = ebur128_init(static_cast<unsigned>(channelCount), static_cast<unsigned long>(rateHz),
                         EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
}

// ebur128_destroy takes the address of a pointer, so a local copy of the cast state is handed to
// it.
LoudnessMeter::~LoudnessMeter() {
    if (!state) return;
    ebur128_state* s = meterState(state);
    ebur128_destroy(&s);
}

// The buffer must hold frames times the clamped channel count of floats. When every sample is
// finite, it goes straight to the library with no copy. Otherwise a copy is measured, with each
// NaN or infinity set to 0.
void LoudnessMeter::add(const float* interleaved, std::int64_t frames) {
    if (!state || frames <= 0) return;
    const bool clean =
        std::all_of(interleaved, interleaved + frames * channelCount, [](float v) { return std::isfinite(v); });
    if (clean) {
        ebur128_add_frames_float(meterState(state), interleaved, static_cast<std::size_t>(frames));
        return;
    }
    std::vector<float> copy(interleaved, interleaved + frames * channelCount);
    for (float& v : copy) {
        if (!std::isfinite(v)) v = 0.0f;
    }
    ebur128_add_frames_float(meterState(state), copy.data(), static_cast<std::size_t>(frames));
}

double LoudnessMeter::integratedLufs() const {
    double lufs = -std::numeric_limits<double>::infinity();
    if (!state || ebur128_loudness_global(meterState(state), &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return std::isfinite(lufs) ? lufs : -std::numeric_limits<double>::infinity();
}

// Peaks are linear, and largest starts at 0, so silence, a null state or failing channels give
// -infinity. A peak of 0.5 gives 20*log10(0.5), about -6.0 dBTP.
double LoudnessMeter::truePeakDb() const {
    double largest = 0.0;
    for (int c = 0; state && c < channelCount; ++c) {
        double peak = 0.0;
        if (ebur128_true_peak(meterState(state), static_cast<unsigned>(c), &peak) == EBUR128_SUCCESS)
            largest = std::max(largest, peak);
    }
    return largest > 0.0 ? 20.0 * std::log10(largest) : -std::numeric_limits<double>::infinity();
}

void printLoudness(double lufs, double truePeakDb) {
    char loudness[32] = "-inf", truePeak[32] = "-inf";
    if (std::isfinite(lufs)) std::snprintf(loudness, sizeof loudness, "%.1f", lufs);
    if (std::isfinite(truePeakDb)) std::snprintf(truePeak, sizeof truePeak, "%.1f", truePeakDb);
    std::printf("  loudness %s LUFS   true peak %s dBTP\n", loudness, truePeak);
}
