// dsp/Shaper.cpp: the shaper curves, a scalar path and a four-sample vector path.
#include "dsp/Shaper.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

#include "dsp/TableLookup.h"
#include "dsp/VectorUnit.h"

namespace {

using TableLookup::clampArgument;

// Drive x 128 turns an argument of 1 into 128 table entries. With drive 1 and x = 0.5, the
// argument is 64, and the transistor curve reads entry kZero + 64, tanh(0.5).
constexpr float kUnits = 128.0f;         // table entries per unit of argument
constexpr float kInvUnits = 0.0078125f;  // 1 / 128
// The clamp keeps reads inside both tables. Transistor reads reach kZero + 1025, and diode reads
// stop at 2049, its last entry.
constexpr float kTableLimit = 1024.0f;   // +-8 in table units: the end of both clipper tables
// Clip mode is a hard clip at ±1 after drive. x = 2 gives 256, which clamps to 128 and times 1/128
// gives 1.0.
constexpr float kClipLimit = 128.0f;     // +-1
// The sine position wraps; this only keeps the index conversion defined for huge inputs.
constexpr float kSineLimit = 8388608.0f;  // 2^23

// Any mode outside kOff..kRectified takes the nearest end, so for example 9 acts as kRectified.
std::int32_t clampMode(std::int32_t m) {
    return std::clamp<std::int32_t>(m, Shaper::kOff, Shaper::kRectified);
}

// Scalar read around the nearest entry (f from -0.5 to 0.5); t points at argument 0's entry.
inline float readNearest(const float* t, float c) {
    // The rounding ignores the rounding mode, so the scalar index does not depend on it. For c
    // below i, the read extends the segment from i to i + 1 backward instead of using entry i - 1.
    const int i = TableLookup::roundHalfEven(c);
    return t[i] + (t[i + 1] - t[i]) * (c - static_cast<float>(i));
}

// The index wraps into one period and is read from kZero onward. With c = -10.4, i = -10, -10 &
// 255 = 246, and f = -0.4.
inline float sineScalar(float v) {
    const float c = clampArgument(v, -kSineLimit, kSineLimit);
    const int i = TableLookup::roundHalfEven(c);
    const float* t = SineShapeTable::values + SineShapeTable::kZero + (i & (SineShapeTable::kPeriod - 1));
    return t[0] + (t[1] - t[0]) * (c - static_cast<float>(i));
}

template <typename Fn>
inline void mapSamples(float* buffer, int count, Fn fn) {
    for (int i = 0; i < count; ++i) buffer[i] = fn(buffer[i]);
}

// Four samples per step; a tail shorter than four goes through a padded group.
template <typename Fn>
inline void mapGroups(float* buffer, int count, Fn fn) {
    // Whole groups of four are read and written unaligned, straight in the buffer.
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_ps(buffer + i, fn(_mm_loadu_ps(buffer + i)));
    if (i < count) {
        // The tail is padded with zeros, and only its count - i results are copied back, so the
        // buffer is never read or written past count.
        alignas(16) float group[4] = {};
        std::copy(buffer + i, buffer + count, group);
        _mm_store_ps(group, fn(_mm_load_ps(group)));
        std::copy(group, group + (count - i), buffer + i);
    }
}

// Vector read from the entry below pos (f from 0 to 1); pos >= 0 and inside the table.
inline __m128 readBelow(const float* table, __m128 pos) {
    // The fraction runs from 0 to 1 only because pos is never negative, since bias kZero is added
    // after the clamp.
    const __m128i i = _mm_cvttps_epi32(pos);
    return TableLookup::lerpGather4(table, i, _mm_sub_ps(pos, _mm_cvtepi32_ps(i)));
}

}  // namespace

// Both paths give the same curves. The choice follows VectorUnit's level, including any limit set
// there.
void Shaper::processBlock(float* buffer, int count) const noexcept {
    if (VectorUnit::available()) processVector(buffer, count);
    else processScalar(buffer, count);
}

void Shaper::processScalar(float* buffer, int count) const noexcept {
    // k is the same drive-times-128 scale that the vector path builds.
    const float k = kUnits * drive;
    switch (clampMode(mode)) {
        case kOff: break;
        case kTransistor: {
            const float* t = TransistorTable::values + TransistorTable::kZero;
            mapSamples(buffer, count,
                       [=](float x) { return readNearest(t, clampArgument(k * x, -kTableLimit, kTableLimit)); });
            break;
        }
        case kDiode: {
            const float* t = DiodeTable::values + DiodeTable::kZero;
            mapSamples(buffer, count,
                       [=](float x) { return readNearest(t, clampArgument(k * x, -kTableLimit, kTableLimit)); });
            break;
        }
        case kClip:
            mapSamples(buffer, count,
                       [=](float x) { return clampArgument(k * x, -kClipLimit, kClipLimit) * kInvUnits; });
            break;
        case kSine: mapSamples(buffer, count, [=](float x) { return sineScalar(k * x); }); break;
        // Rectified ignores drive.
        case kRectified: mapSamples(buffer, count, [](float x) { return std::fabs(x); }); break;
    }
}

// Transistor and diode read from the entry below, after adding kZero, while the scalar path reads
// around the nearest entry; the same sample can differ slightly between the two.
void Shaper::processVector(float* buffer, int count) const noexcept {
    const __m128 k = _mm_set1_ps(kUnits * drive);
    const __m128 tableHi = _mm_set1_ps(kTableLimit), tableLo = _mm_set1_ps(-kTableLimit);
    switch (clampMode(mode)) {
        case kOff: break;
        case kTransistor: {
            const __m128 bias = _mm_set1_ps(static_cast<float>(TransistorTable::kZero));
            mapGroups(buffer, count, [=](__m128 x) {
                const __m128 c = clampArgument(_mm_mul_ps(k, x), tableLo, tableHi);
                return readBelow(TransistorTable::values, _mm_add_ps(c, bias));
            });
            break;
        }
        case kDiode: {
            const __m128 bias = _mm_set1_ps(static_cast<float>(DiodeTable::kZero));
            mapGroups(buffer, count, [=](__m128 x) {
                const __m128 c = clampArgument(_mm_mul_ps(k, x), tableLo, tableHi);
                return readBelow(DiodeTable::values, _mm_add_ps(c, bias));
            });
            break;
        }
        case kClip: {
            const __m128 hi = _mm_set1_ps(kClipLimit), lo = _mm_set1_ps(-kClipLimit);
            const __m128 scale = _mm_set1_ps(kInvUnits);
            mapGroups(buffer, count,
                      [=](__m128 x) { return _mm_mul_ps(clampArgument(_mm_mul_ps(k, x), lo, hi), scale); });
            break;
        }
        case kSine: {
            const __m128 hi = _mm_set1_ps(kSineLimit), lo = _mm_set1_ps(-kSineLimit);
            const __m128 bias = _mm_set1_ps(static_cast<float>(SineShapeTable::kZero));
            const __m128i period = _mm_set1_epi32(SineShapeTable::kPeriod - 1);
            mapGroups(buffer, count, [=](__m128 x) {
                // Truncation: below position 0 the read runs from the entry above (f down to -1).
                const __m128 pos = _mm_add_ps(clampArgument(_mm_mul_ps(k, x), lo, hi), bias);
                // kZero is a multiple of the 256-entry period, so masking with kPeriod - 1 wraps
                // into entries 0..256, the same phase the scalar path reads at kZero onward.
                const __m128i i = _mm_cvttps_epi32(pos);
                const __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(i));
                return TableLookup::lerpGather4(SineShapeTable::values, _mm_and_si128(i, period), f);
            });
            break;
        }
        case kRectified: {
            // Clearing the sign bit gives |x| for every lane, the same as fabs in the scalar path.
            const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
            mapGroups(buffer, count, [=](__m128 x) { return _mm_and_ps(x, magnitude); });
            break;
        }
    }
}
