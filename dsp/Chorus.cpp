// dsp/Chorus.cpp: pre-filter, LFO smoothing and the modulated delay read.
#include "dsp/Chorus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// processBlock pre-filters at most this many samples at a time into a stack buffer, so a host
// block of any length needs no allocation.
constexpr int kChunk = 64;
constexpr float kFlushBelow = 1e-12f;  // filter feedback states this small become denormal soon

// b0 (= b2), b1, a1, a2, c, d, e, f per host-rate band; the upper band limits follow.
const float kPreFilterSets[4][8] = {
    {0.1772f, 0.3545f, -0.5087f, 0.2177f, 0.2882f, -0.4236f, 0.4598f, -0.0803f},
    {0.1772f, 0.3545f, -0.5087f, 0.2177f, 0.2965f, -0.461f, 0.4308f, -0.1383f},
    {0.0572f, 0.1144f, -1.2189f, 0.4477f, 0.163f, -0.674f, 0.269f, -0.462f},
    {0.0495f, 0.099f, -1.2796f, 0.4776f, 0.1515f, -0.697f, 0.2514f, -0.4972f},
};
// changeSampleRate takes the first set whose top is not exceeded: 44100 Hz gives set 0, 48000 Hz
// set 1, 96000 Hz exceeds all three and gives set 3.
const int32_t kPreFilterTop[3] = {46000, 56000, 93000};

// Used only on the recursive outputs, once per chunk, never inside the sample loop.
float flushTiny(float v) {
    return std::fabs(v) < kFlushBelow ? 0.0f : v;
}

}  // namespace

// The ring has the smallest power of two above len entries (len 230 gives 256, mask 255), so the
// value written len samples ago is still there to be subtracted as each new one enters; the zeroed
// ring keeps sum at 0 consistent.
void Chorus::RunningSum::init(int32_t len) {
    length = len;
    uint32_t size = 1;
    while (size < static_cast<uint32_t>(len) + 1) size <<= 1;
    ring.assign(size, 0);
    mask = size - 1;
    writeIndex = 0;
    sum = 0;
}

Chorus::Chorus(int shortLength, int longLength, uint32_t initialPhase)
    : phase(initialPhase),
      lenShort(std::clamp(shortLength, 1, 2047)),
      lenLong(std::clamp(longLength, 1, 2047)) {
    // 2047 * 2^20 still fits the 32-bit running sums.
    smoothShort.init(lenShort);
    smoothLong.init(lenLong);
    // q is at most 2^20, so sum * scale is the mean of the triangle over the window, in 0..1.
    smoothShortScale = 1.0 / 1048576.0 / lenShort;
    smoothLongScale = 1.0 / 1048576.0 / lenLong;
    delayLine.assign(kLineSize, 0.0f);
    changeSampleRate(44100);
}

void Chorus::changeSampleRate(int32_t rateHz) {
    if (rateHz < 1) return;
    sampleRate = rateHz;
    updatePhaseInc();
    // Integer division truncates: at 48000 Hz the left unit's 68 and 230 become 74 and 250.
    delayMin = static_cast<float>(static_cast<int64_t>(sampleRate) * lenShort / 44100);
    delayMax = static_cast<float>(static_cast<int64_t>(sampleRate) * lenLong / 44100);
    filterSet = 0;
    while (filterSet < 3 && sampleRate > kPreFilterTop[filterSet]) ++filterSet;
    const float* k = kPreFilterSets[filterSet];
    b0 = k[0];
    b1 = k[1];
    a1 = k[2];
    a2 = k[3];
    c = k[4];
    d = k[5];
    e = k[6];
    f = k[7];
}

void Chorus::setRate(float hz) {
    rate = std::isnan(hz) ? 0.0f : std::clamp(hz, 0.0f, static_cast<float>(sampleRate));
    updatePhaseInc();
}

void Chorus::updatePhaseInc() {
    // 2^32 * rate / rate of samples per step: 0.55 Hz at 44100 Hz gives 53565. The 64-bit value is
    // kept modulo 2^32, as the phase wraps.
    const int64_t inc = static_cast<int64_t>(4294967296.0 * rate / sampleRate);
    phaseInc = static_cast<uint32_t>(inc);
}

// The states are copied to locals and written back after the loop, so stores to work cannot alias
// them; only the feedback states are flushed.
void Chorus::preFilter(float* work, const float* input, int count) noexcept {
    float x1 = bx1, x2 = bx2, y1 = by1, y2 = by2, sy = s1y1, v1 = s1v1, sv = s2v1, z1 = s2z1;
    for (int i = 0; i < count; ++i) {
        const float x = input[i];
        const float y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const float v = c * (y + sy) - d * v1;
        sy = y;
        v1 = v;
        const float z = e * (v + sv) - f * z1;
        sv = v;
        z1 = z;
        work[i] = z;
    }
    bx1 = x1;
    bx2 = x2;
    by1 = flushTiny(y1);
    by2 = flushTiny(y2);
    s1y1 = sy;
    s1v1 = flushTiny(v1);
    s2v1 = sv;
    s2z1 = flushTiny(z1);
}

void Chorus::resetFilterStates() {
    bx1 = bx2 = by1 = by2 = s1y1 = s1v1 = s2v1 = s2z1 = 0.0f;
}

// Runs only for a block in which the recursion went non-finite, zeroing every non-finite sample
// anywhere in the line.
void Chorus::scrubLine() {
    for (float& v : delayLine)
        if (!std::isfinite(v)) v = 0.0f;
}

// The sweep is centred on the mid delay M with half-width H scaled by depth: the left unit at
// 44100 Hz has M 149, H 81, so depth 1 sweeps 68..230 and depth 1.75 sweeps 7.25..290.75.
void Chorus::processBlock(float* output, const float* input, int count) noexcept {
    if (count <= 0 || !output || !input) return;
    const float D = std::isnan(depth) ? 0.0f : std::clamp(depth, 0.0f, kMaxDepth);
    const float M = (delayMin + delayMax) * 0.5f;
    const float H = (delayMax - delayMin) * 0.5f;
    const float lo = M - H * D;
    const float range = 2.0f * H * D;
    // k + 1 must stay within the line: the read then never reaches the slot written next.
    constexpr float kLongest = static_cast<float>(kLineSize - 2);
    constexpr uint32_t kMask = kLineSize - 1;
    float* line = delayLine.data();
    bool lineDirty = false;

    for (int start = 0; start < count; start += kChunk) {
        const int n = std::min(kChunk, count - start);
        float work[kChunk];
        preFilter(work, input + start, n);
        // NaN or infinity in the input leaves the recursion non-finite for good: start it over,
        // and clean whatever reached the line once the block is done.
        if (!std::isfinite(by1 + by2 + s1y1 + s1v1 + s2v1 + s2z1 + bx1 + bx2)) {
            resetFilterStates();
            lineDirty = true;
        }
        // Locals for the loop: the ring stores could otherwise alias the members.
        uint32_t ph = phase;
        const uint32_t inc = phaseInc;
        int32_t* ringS = smoothShort.ring.data();
        int32_t* ringL = smoothLong.ring.data();
        const uint32_t maskS = smoothShort.mask, maskL = smoothLong.mask;
        const uint32_t lagS = static_cast<uint32_t>(smoothShort.length);
        const uint32_t lagL = static_cast<uint32_t>(smoothLong.length);
        uint32_t wS = smoothShort.writeIndex, wL = smoothLong.writeIndex;
        int32_t sumS = smoothShort.sum, sumL = smoothLong.sum;
        uint32_t w = lineWrite;
        float delay = recentDelay;
        const float wetG = wetGain, dryG = dryGain;
        for (int i = 0; i < n; ++i) {
            ph += inc;
            // |phase - 2^31| is tri * 2^31, so q = trunc(tri * 2^20) is exact in integers.
            const uint32_t dist = ph >= 0x80000000u ? ph - 0x80000000u : 0x80000000u - ph;
            const float tri = static_cast<float>(static_cast<int32_t>(dist >> 1)) * (1.0f / 1073741824.0f);
            const int32_t q = static_cast<int32_t>(dist >> 11);
            // Subtract the value leaving the window before its slot is overwritten.
            sumS += q - ringS[(wS - lagS) & maskS];
            ringS[wS & maskS] = q;
            ++wS;
            sumL += q - ringL[(wL - lagL) & maskL];
            ringL[wL & maskL] = q;
            ++wL;
            const float sShort = static_cast<float>(sumS * smoothShortScale);
            const float sLong = static_cast<float>(sumL * smoothLongScale);
            const float mix = (1.0f - tri) * sShort + tri * sLong;
            // The floor of 1 keeps the read off slot w, the oldest, which this sample overwrites.
            delay = std::clamp(lo + mix * range, 1.0f, kLongest);
            const int k = static_cast<int>(delay);  // delay >= 1, so truncation is the floor
            const float frac = delay - static_cast<float>(k);
            const float a = line[(w - static_cast<uint32_t>(k)) & kMask];
            const float b = line[(w - static_cast<uint32_t>(k) - 1u) & kMask];
            // Delay 10.25 reads 10 and 11 samples back and gives 0.75 a + 0.25 b.
            const float wet = a * (1.0f - frac) + b * frac;
            // Written after the read, so a delay of 1 reads the previous input sample.
            line[w] = work[i];
            w = (w + 1u) & kMask;
            output[start + i] = wet * wetG + input[start + i] * dryG;
        }
        // Locals go back to the members after each chunk, before the next chunk's pre-filter.
        phase = ph;
        smoothShort.writeIndex = wS;
        smoothLong.writeIndex = wL;
        smoothShort.sum = sumS;
        smoothLong.sum = sumL;
        lineWrite = w;
        recentDelay = delay;
    }
    if (lineDirty) scrubLine();
}
