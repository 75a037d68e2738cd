// engine/Oscillator.cpp: waveform loops with their step (jump) and ramp (slope) corrections.
#include "engine/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/BlepRampTable.h"
#include "dsp/BlepStepTable.h"
#include "dsp/OscSineTable.h"
#include "engine/RandomSource.h"

namespace {

constexpr double kTwoPow32 = 4294967296.0;
constexpr float kTwoPowMinus32 = 1.0f / 4294967296.0f;
constexpr std::uint32_t kHalfCycle = 0x80000000u;

// Adds a band-limited jump of height h that happened r/128 sample before the sample at at[8].
// The naive waveform already holds the jump, so the taps after it subtract the ideal step.
inline void addStep(float* at, int r, float h) noexcept {
    const float* s = BlepStepTable::row(r);
    for (int k = 0; k < 8; ++k) at[k] += h * s[k];
    for (int k = 8; k < 16; ++k) at[k] += h * (s[k] - 1.0f);
}

// Adds a band-limited slope change of g per sample, r/128 sample before the sample at at[8].
inline void addRamp(float* at, int r, float g) noexcept {
    const float* s = BlepRampTable::row(r);
    for (int k = 0; k < 16; ++k) at[k] += g * s[k];
}

// floor(128 x x / d) for 0 <= x < d: how long ago, in 1/128 sample, x was 0.
inline int fraction128(std::uint32_t x, std::uint32_t d) noexcept {
    return static_cast<int>((static_cast<std::uint64_t>(x) << 7) / d);
}

// The same at the sync resolution of 1/16384 sample.
inline int fraction16384(std::uint32_t x, std::uint32_t d) noexcept {
    return static_cast<int>((static_cast<std::uint64_t>(x) << 14) / d);
}

// Sum of 100 uniform values in [0, 1]: centred on 50, nearly normal.
double sumOfUniforms(RandomSource& random) {
    double sum = 0.0;
    for (int i = 0; i < 100; ++i) sum += random.nextUnit();
    return sum;
}

}  // namespace

Oscillator::Oscillator(int rateHz, const Oscillator* syncMaster, RandomSource& random) : master(syncMaster) {
    const double s1 = sumOfUniforms(random);
    const double s2 = sumOfUniforms(random);
    analogOffsetHz = static_cast<float>((s1 - 50.0) * 0.33 * 0.08);
    analogRatio = static_cast<float>(std::pow(2.0, (s2 - 50.0) * 0.33 * 0.7 / 1200.0) - 1.0);
    setRate(rateHz);
}

void Oscillator::setRate(int rateHz) {
    rate = rateHz > 0 ? rateHz : 1;
    phaseScale = kTwoPow32 / rate;
}

// Frequencies at or above the rate (or NaN) cannot be stepped in 32 bits: they are held just
// below the rate, negative ones (a large negative analog offset on a very low note) at 0.
std::uint32_t Oscillator::incrementFor(double hz, double scale) noexcept {
    const double inc = hz * scale;
    if (!(inc > 0.0)) return 0;
    if (inc >= kTwoPow32 - 1.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(inc);
}

std::uint32_t Oscillator::phaseIncrement() const noexcept {
    const double hz = static_cast<double>(frequency) * (1.0 + double(analogAmount) * analogRatio) +
                      double(analogAmount) * analogOffsetHz;
    return incrementFor(hz, phaseScale);
}

void Oscillator::render(float* buffer, int n, bool heard) noexcept {
    if (n < 0) n = 0;
    const std::uint32_t startPhase = phase;
    const std::uint32_t d = phaseIncrement();
    // Sample i's corrections reach buffer[i + 15] at most, so the next block's tail comes from
    // the last kTail samples of this one alone, and only a heard block needs it. An unheard
    // block of a free-running wave (its phase moves by d per sample) only steps the phase and
    // notes what its tail needs; the tail is worked out when a block is heard again. The
    // hard-synced waves restart at the master's wraps and always render in full.
    const bool freeRunning = wave == kSaw || wave == kPulse || wave == kTriangle || wave == kSine;
    if (!heard && freeRunning && n >= kTail) {
        unheard = {startPhase, d, n, wave, prevPulseWidth, pulseWidth, true};
        phase = startPhase + static_cast<std::uint32_t>(n) * d;
    } else {
        if (unheard.pending) settleTail();
        std::memcpy(buffer, tail, sizeof tail);
        std::fill_n(buffer + kTail, n, 0.0f);
        switch (wave) {
            case kSaw: renderSaw(buffer, 0, n, d); break;
            case kPulse: renderPulse(buffer, 0, n, d, false); break;
            case kTriangle: renderTriangle(buffer, 0, n, d); break;
            case kSine: renderSine(buffer, 0, n, d); break;
            case kSyncSaw: renderSyncSaw(buffer, n, d); break;
            case kSyncPulse: renderPulse(buffer, 0, n, d, true); break;
            default: break;  // silence; the tail still drains
        }
        std::memcpy(tail, buffer + n, sizeof tail);
    }
    blockStartPhase = startPhase;
    prevPhase = phase;
    prevPulseWidth = pulseWidth;
    edgePhase = static_cast<std::uint32_t>(static_cast<double>(pulseWidth) * kTwoPow32);
}

// The tail the last unheard block would have left: its last kTail samples, rendered into
// scratch as they were (phase, increment, wave and pulse widths of that block).
void Oscillator::settleTail() noexcept {
    const Unheard b = unheard;
    unheard.pending = false;
    const std::uint32_t nowPhase = phase;
    const float nowFrom = prevPulseWidth, nowTo = pulseWidth;
    phase = b.startPhase;
    prevPulseWidth = b.widthFrom;
    pulseWidth = b.widthTo;
    float scratch[2 * kTail] = {};
    const int first = b.n - kTail;
    switch (b.wave) {
        case kSaw: renderSaw(scratch, first, b.n, b.d); break;
        case kPulse: renderPulse(scratch, first, b.n, b.d, false); break;
        case kTriangle: renderTriangle(scratch, first, b.n, b.d); break;
        default: renderSine(scratch, first, b.n, b.d); break;
    }
    std::memcpy(tail, scratch + kTail, sizeof tail);
    phase = nowPhase;
    prevPulseWidth = nowFrom;
    pulseWidth = nowTo;
}

// Falling ramp +0.5 .. -0.5 that jumps up by one at each wrap.
void Oscillator::renderSaw(float* buffer, int first, int n, std::uint32_t d) noexcept {
    std::uint32_t p = phase + static_cast<std::uint32_t>(first) * d;
    const float scale = kTwoPowMinus32 * level;
    const int count = n - first;
    if (d >= 2 && count > 0 && static_cast<std::uint64_t>(p) + static_cast<std::uint64_t>(count) * d < (1ull << 32)) {
        // No wrap in this stretch, so no corrections, and every phase is at least 2: the ramp
        // 2^31 + 1 - p fits an int32, whose conversion rounds exactly as the double's would.
        // Element by element, so the loop vectorises.
        for (int i = 0; i < count; ++i) {
            p += d;
            buffer[i + 8] += static_cast<float>(static_cast<std::int32_t>(0x80000001u - p)) * scale;
        }
        phase = p;
        return;
    }
    for (int i = 0; i < n - first; ++i) {
        p += d;
        if (p < d) {
            const int r = fraction128(p, d);
            addStep(buffer + i, r < 128 ? r : 128, level);
        }
        buffer[i + 8] += static_cast<float>(2147483649.0 - static_cast<double>(p)) * scale;
    }
    phase = p;
}

namespace {

// Time since the pulse edge was crossed in this sample, in 1/units sample, or -1 if it was
// not. Kind 1: the phase passed the edge; kind 2: it wrapped and passed the edge in one sample.
// Phase and edge close in on each other at d - edgeStep per sample, so the crossing lay
// (p - edge) / (d - edgeStep) samples back. (Measuring from the previous sample's edge instead
// would place it edgeStep / (d - edgeStep) samples too early whenever the width moves.)
inline std::int64_t edgeCrossing(std::uint32_t p, std::uint32_t edge, std::uint32_t lastPhase, std::uint32_t lastEdge,
                                 std::uint32_t d, std::int32_t edgeStep, std::int64_t units) noexcept {
    int kind = 0;
    if (p >= edge && lastPhase < lastEdge) kind = 1;
    else if (p >= edge && p - edge < d) kind = 2;
    if (kind == 0) return -1;
    const std::int64_t den = static_cast<std::int64_t>(d) - edgeStep;
    std::int64_t t = den > 0 ? static_cast<std::int64_t>(p - edge) * units / den : 0;
    if (t >= units) {
        if (kind == 2) return -1;
        t = units - 1;
    }
    return t;
}

}  // namespace

// Low for the first pulseWidth of the cycle, high for the rest; the edge moves linearly from
// the previous block's width to the new one across the block. Synced: oscillator 1's wraps
// restart the cycle.
void Oscillator::renderPulse(float* buffer, int first, int n, std::uint32_t d, bool synced) noexcept {
    const std::int32_t edgeStep =
        static_cast<std::int32_t>(static_cast<double>(pulseWidth - prevPulseWidth) / n * kTwoPow32);
    const auto skipped = static_cast<std::uint32_t>(first);  // free running only
    std::uint32_t edge = static_cast<std::uint32_t>(static_cast<double>(prevPulseWidth) * kTwoPow32) +
                         skipped * static_cast<std::uint32_t>(edgeStep);
    std::uint32_t p = phase + skipped * d;
    const float half = 0.5f * level;

    std::uint32_t m = 0, c = 0;
    if (synced) {
        m = master ? master->blockStartPhase : 0;
        c = master ? incrementFor(master->frequency, phaseScale) : 0;
    }

    for (int i = 0; i < n - first; ++i) {
        const std::uint32_t lastPhase = p, lastEdge = edge;
        p += d;
        edge += static_cast<std::uint32_t>(edgeStep);
        m += c;
        float* at = buffer + i;

        if (!synced || m >= c) {  // free running, or the master did not wrap
            if (p < d) addStep(at, fraction128(p, d), -level);
            const std::int64_t t = edgeCrossing(p, edge, lastPhase, lastEdge, d, edgeStep, 128);
            if (t >= 0) addStep(at, static_cast<int>(t), level);
        } else {
            // Replay this sample up to the reset instant, tM/16384 sample ago: the slave's own
            // wrap and its edge count only if they came before it, and the reset drops the
            // pulse only if it was high then.
            const int tM = fraction16384(m, c);
            const int tS = p < d ? fraction16384(p, d) : -1;
            bool high = lastPhase >= lastEdge;
            if (tS > tM) {
                addStep(at, tS >> 7, -level);
                high = false;
            }
            const std::int64_t tE = edgeCrossing(p, edge, lastPhase, lastEdge, d, edgeStep, 16384);
            if (tE > tM) {
                addStep(at, static_cast<int>(tE >> 7), level);
                high = true;
            }
            if (high) addStep(at, tM >> 7, -level);
            p = (d >> 14) * static_cast<std::uint32_t>(tM);
            if (p >= edge) {  // a very narrow pulse rises again before the sample ends
                const std::int64_t den = static_cast<std::int64_t>(d) - edgeStep;
                std::int64_t r = den > 0 ? static_cast<std::int64_t>(p - edge) * 128 / den : 0;
                addStep(at, static_cast<int>(std::min<std::int64_t>(r, tM >> 7)), level);
            }
        }
        buffer[i + 8] += p < edge ? -half : half;
    }
    phase = p;
}

// -0.5 at phase 0, +0.5 at half cycle; the slope turns at both points.
void Oscillator::renderTriangle(float* buffer, int first, int n, std::uint32_t d) noexcept {
    // The slope turns by 4 level per cycle at each corner; taken from the increment actually
    // used, so it matches the naive wave even when the frequency was clamped.
    const float g = 4.0f * level * static_cast<float>(d) * kTwoPowMinus32;
    const float scale = level * (1.0f / 2147483648.0f);
    std::uint32_t p = phase + static_cast<std::uint32_t>(first) * d;
    for (int i = 0; i < n - first; ++i) {
        p += d;
        if (p < d) addRamp(buffer + i, fraction128(p, d), g);
        const std::uint32_t sinceHalf = p - kHalfCycle;
        if (sinceHalf < d) addRamp(buffer + i, fraction128(sinceHalf, d), -g);
        const float magnitude = std::fabs(static_cast<float>(static_cast<std::int32_t>(p)));
        buffer[i + 8] += magnitude * scale - 0.5f * level;
    }
    phase = p;
}

void Oscillator::renderSine(float* buffer, int first, int n, std::uint32_t d) noexcept {
    const float half = 0.5f * level;
    std::uint32_t p = phase + static_cast<std::uint32_t>(first) * d;
    for (int i = 0; i < n - first; ++i) {
        p += d;
        buffer[i + 8] += half * OscSineTable::interpolate(p);
    }
    phase = p;
}

// Rising ramp -0.5 .. +0.5, restarted at each wrap of oscillator 1. Oscillator 1's phase is
// rebuilt from its block start and frequency (its analog deviation is not followed).
void Oscillator::renderSyncSaw(float* buffer, int n, std::uint32_t d) noexcept {
    std::uint32_t m = master ? master->blockStartPhase : 0;
    const std::uint32_t c = master ? incrementFor(master->frequency, phaseScale) : 0;
    const float scale = kTwoPowMinus32 * level;
    std::uint32_t p = phase;
    for (int i = 0; i < n; ++i) {
        m += c;
        p += d;
        float* at = buffer + i;
        if (m < c) {
            const int tM = fraction16384(m, c);
            if (p < d) {
                const int tS = fraction16384(p, d);
                if (tM < tS) addStep(at, tS >> 7, -level);  // the slave wrapped before the reset
            }
            // The slave's phase at the reset instant, tM/16384 sample ago (modulo one cycle, so
            // a slave wrap after the reset instant is undone).
            const std::uint32_t back = static_cast<std::uint32_t>((static_cast<std::uint64_t>(d) * tM) >> 14);
            const std::uint32_t atReset = p - back;
            addStep(at, tM >> 7, -level * static_cast<float>(atReset) * kTwoPowMinus32);
            p = (d >> 14) * static_cast<std::uint32_t>(tM);
        } else if (p < d) {
            addStep(at, fraction128(p, d), -level);
        }
        buffer[i + 8] += static_cast<float>(static_cast<double>(p) - 2147483648.0) * scale;
    }
    phase = p;
}
