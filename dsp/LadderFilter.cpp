// dsp/LadderFilter.cpp: the ladder kernel, written once over a lane type: double precision for
// a single voice, a single-precision vector with one voice per lane for a voice pair.
#include "dsp/LadderFilter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <iterator>

#include "dsp/TableLookup.h"
#include "dsp/TanhTable.h"
#include "dsp/VectorUnit.h"

namespace {

constexpr float kStageIn = 0.7692308f;     // 1 / 1.3: weight of the stage's new input
constexpr float kStagePrev = 0.23076923f;  // 0.3 / 1.3: weight of its previous input
constexpr float kCleanDrive = 22.4f, kCleanGain = static_cast<float>(1.0 / 22.4);
constexpr float kWarmDrive = 67.2f, kWarmGain = static_cast<float>(1.0 / 67.2);
constexpr float kPairStateLimit = 1024.0f;
// Largest argument (table units) read from TanhTable; beyond it tanh is 1 in single precision.
constexpr double kArgumentLimit = 2048.0;

// Output weights of (u, y1, y2, y3, y4) per response type.
constexpr float kWeights[5][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 1.0f},    // LP24
    {0.0f, 0.0f, 3.0f, -6.0f, 3.0f},   // BP24
    {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},    // LP12
    {0.0f, 1.5f, -1.5f, 0.0f, 0.0f},   // BP12
    {1.0f, -2.0f, 1.0f, 0.0f, 0.0f},   // HP12
};

std::int32_t clampMode(std::int32_t m) { return std::clamp<std::int32_t>(m, LadderFilter::kLp24, LadderFilter::kOff); }

// Marks the branch to the exact, slower read of an argument the fast read cannot take.
inline bool rare(bool condition) { return __builtin_expect(condition, 0); }

// Single-voice lane: T(v) read around the entry nearest to v in single precision (ties to
// even); f runs from -0.5 to 0.5. The sum below is exact in double precision, so the index does
// not depend on the FPU rounding mode. Kept out of line: the filter loop calls it rarely, and
// inlined it crowds the loop's registers.
__attribute__((noinline)) double saturateExact(double v) {
    v = TableLookup::clampArgument(v, -kArgumentLimit, kArgumentLimit);
    const double pos = static_cast<double>(static_cast<float>(v)) + (TanhTable::kZero + 0.5);
    int i = static_cast<int>(pos);           // pos > 0: truncation rounds down
    if (pos == i && (i & 1)) --i;            // exactly halfway: take the even neighbour
    const float* t = TanhTable::values + i;  // entry of the rounded argument
    return t[0] + (static_cast<double>(t[1]) - t[0]) * (v + TanhTable::kZero - i);
}

// The same reads with a shorter dependency chain, which sets the filter's speed. The entry
// comes from adding 2^52, which rounds to a whole number in the FPU's rounding mode; the shift
// makes that mode round to the nearest entry. Whatever entry n this gives, f = v + 2048 - n is
// the exact form's f whenever |f| < 0.4995: n is then the entry nearest to v, and v lies too
// far from a halfway point for its single-precision rounding (within 2^-13) to choose another.
// Other arguments (near halfway, beyond the table, NaN) take the exact form. Relies on double
// arithmetic in double precision (the vector unit's, not the x87's extended registers).
static_assert(FLT_EVAL_METHOD == 0, "the 2^52 rounding needs double arithmetic without excess precision");
struct NearestReader {
    double shift;

    // For the rounding mode in force now (the engine renders with rounding toward -inf).
    static NearestReader forCurrentRounding() {
        constexpr double kZero = TanhTable::kZero;
        switch (_mm_getcsr() & _MM_ROUND_MASK) {
        case _MM_ROUND_NEAREST: return {kZero};
        case _MM_ROUND_UP: return {kZero - 0.5};
        default: return {kZero + 0.5};  // down, toward zero: positions here are positive
        }
    }

    double read(double v) const {
        constexpr double kWhole = 0x1p52;  // from here on doubles are whole numbers
        const double n = (v + shift) + kWhole;
        const double f = v + TanhTable::kZero - (n - kWhole);
        if (rare(!(std::fabs(v) < kArgumentLimit - 1.0) || !(std::fabs(f) < 0.4995))) return saturateExact(v);
        // The low bits of 2^52 + n are n.
        std::uint64_t bits;
        std::memcpy(&bits, &n, sizeof bits);
        const TanhTable::Segment& s = TanhTable::segments[static_cast<std::uint32_t>(bits)];
        return s.base + s.slope * f;
    }
    double readInput(double u) const { return read(u); }  // NaN reads as 0 in the exact form
};
inline double toSingle(double v) { return static_cast<float>(v); }

// Pair lane type: four single-precision lanes, voices in lanes 0 and 1.
struct Lanes {
    __m128 v;
};
inline Lanes operator+(Lanes a, Lanes b) { return {_mm_add_ps(a.v, b.v)}; }
inline Lanes operator-(Lanes a, Lanes b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Lanes splat(float x) { return {_mm_set1_ps(x)}; }
inline Lanes lanes(float a, float b) { return {_mm_set_ps(0.0f, 0.0f, b, a)}; }

// Pair lane: T(v) read from the entry below the position; f runs from 0 to 1. The stage states
// cannot be NaN (every term is a table value times a finite gain); were one NaN anyway, the
// max below still picks the bound, so the read stays inside the table.
inline Lanes saturateClamped(Lanes x) {
    const float top = static_cast<float>(TanhTable::kZero + kArgumentLimit);
    const __m128 shifted = _mm_add_ps(x.v, _mm_set1_ps(static_cast<float>(TanhTable::kZero)));
    const __m128 pos = _mm_min_ps(_mm_max_ps(shifted, _mm_setzero_ps()), _mm_set1_ps(top));
    const __m128i i = _mm_cvttps_epi32(pos);
    const __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(i));
    return {TableLookup::lerpGather2(TanhTable::values, i, f)};
}

// Table positions the fast pair read takes: 1 .. 4095, where the clamp changes nothing.
constexpr unsigned kFastPositions = 2 * TanhTable::kZero - 1;

// The same value with a shorter dependency chain: no clamp while both positions lie where it
// changes nothing, and base and slope of each segment in one load. The ladder input carries
// the external signal, which may be NaN: with maskNaN, NaN reads as 0.
template <bool maskNaN>
inline Lanes saturateLanes(Lanes x) {
    const __m128 pos = _mm_add_ps(x.v, _mm_set1_ps(static_cast<float>(TanhTable::kZero)));
    const __m128i i = _mm_cvttps_epi32(pos);  // NaN: INT_MIN
    const auto i0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(i));
    const auto i1 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, _MM_SHUFFLE(1, 1, 1, 1))));
    if (rare(i0 - 1 >= kFastPositions || i1 - 1 >= kFastPositions))
        return saturateClamped(maskNaN ? Lanes{_mm_and_ps(x.v, _mm_cmpord_ps(x.v, x.v))} : x);
    const __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(i));
    const TanhTable::SegmentSingle* s = TanhTable::segmentsSingle;
    __m128 pair = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s + i0));
    pair = _mm_loadh_pi(pair, reinterpret_cast<const __m64*>(s + i1));
    const __m128 base = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 slope = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(3, 1, 3, 1));
    return {_mm_add_ps(base, _mm_mul_ps(slope, f))};
}
struct PairReader {
    Lanes read(Lanes x) const { return saturateLanes<false>(x); }
    Lanes readInput(Lanes u) const { return saturateLanes<true>(u); }
};
inline Lanes toSingle(Lanes v) { return v; }

// The four stages and their saturated outputs during a block.
template <typename Real, typename Reader>
struct Ladder {
    Real y1, y2, y3, y4;  // stage outputs, table units
    Real p1, p2, p3, p4;  // each stage's saturated input on the previous sample
    Real t1, t2, t3, t4;  // T(y1)..T(y4)
    Real feedback;        // T(y4) of the previous sample

    // One sample. u: ladder input (table units), g: stage gain, d1, d2: noise.
    void step(Real u, Real g, Real d1, Real d2, Real in, Real prev, const Reader& table) {
        const Real s0 = table.readInput(u);
        y1 = y1 + g * (s0 * in + p1 * prev - t1 + d1);
        p1 = s0;
        t1 = table.read(y1);
        y2 = y2 + g * (t1 * in + p2 * prev - t2);
        p2 = t1;
        t2 = table.read(y2);
        y3 = y3 + g * (t2 * in + p3 * prev - t3 + d2);
        p3 = t2;
        t3 = table.read(y3);
        y4 = y4 + g * (t3 * in + p4 * prev - t4);
        p4 = t3;
        t4 = table.read(y4);
        feedback = t4;
    }

    // The response: weights w (output gain included) over u, y1..y4.
    Real mix(const Real (&w)[5], Real u) const {
        return w[0] * toSingle(u) + w[1] * y1 + w[2] * y2 + w[3] * y3 + w[4] * y4;
    }
};

bool allFinite(const float* v, int n) {
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(v[k])) return false;
    return true;
}

}  // namespace

LadderFilter::Coefficients LadderFilter::coefficientsFor(double octaves, std::int32_t rate) {
    const double rateHz = static_cast<double>(static_cast<std::uint32_t>(rate));
    double f = 20.0 * std::pow(2.0, octaves);
    if (!(f <= 0.275 * rateHz)) f = 0.275 * rateHz;  // NaN cutoffs land on the limit
    f = std::min(f, 33000.0);
    const double w = rateHz > 0.0 ? 2.0 * f / rateHz : 0.0;
    const double w2 = w * w, w3 = w2 * w, w4 = w3 * w, w5 = w4 * w, w6 = w5 * w, w7 = w6 * w;
    const double g = 3.14159265358979 *
                     (0.99829576883594 * w - 1.63856842679528 * w2 + 3.06924354945255 * w3 -
                      4.82669146268268 * w4 + 4.92940117812548 * w5 - 2.89961224806283 * w6 +
                      0.73512564761461 * w7);
    const double c = 1.00041980769964 + 0.22647247331106 * w - 1.27524039169113 * w2 +
                     1.42468481282773 * w3 - 0.504278949001 * w4;
    return {static_cast<float>(g), static_cast<float>(c)};
}

void LadderFilter::init(std::int32_t rate) {
    TanhTable::build();
    sampleRate = rate;
    mode = kLp24;
    warm = false;
    std::fill(std::begin(stage), std::end(stage), 0.0f);
    std::fill(std::begin(stageInPrev), std::end(stageInPrev), 0.0f);
    feedbackTanh = 0.0f;
    resonance = 0.0f;
    setCutoffNow(7.0f);
    setCutoffTarget(7.0f);
}

void LadderFilter::setCutoffNow(float octaves) {
    const Coefficients k = coefficientsFor(octaves, sampleRate);
    cutoffCoef = k.cutoffCoef;
    resoComp = k.resoComp;
}

void LadderFilter::setCutoffTarget(float octaves) {
    const Coefficients k = coefficientsFor(octaves, sampleRate);
    cutoffCoefTarget = k.cutoffCoef;
    resoCompTarget = k.resoComp;
}

void LadderFilter::processBlock(float* buffer, int count) noexcept {
    const std::int32_t m = clampMode(mode);
    if (m == kOff) {
        handOverCoefficients();
        return;
    }
    if (count > 0) {
        const double inGain = warm ? kWarmDrive : kCleanDrive;
        const float outGain = warm ? kWarmGain : kCleanGain;
        double w[5];
        for (int k = 0; k < 5; ++k) w[k] = kWeights[m][k] * outGain;
        double g = 128.0 * cutoffCoef;
        const double gStep = 128.0 * (static_cast<double>(cutoffCoefTarget) - cutoffCoef) / count;
        double k = 512.0 * resonance * resoComp;
        const double kStep = 512.0 * resonance * (static_cast<double>(resoCompTarget) - resoComp) / count;

        const NearestReader table = NearestReader::forCurrentRounding();
        Ladder<double, NearestReader> s;
        s.y1 = stage[0], s.y2 = stage[1], s.y3 = stage[2], s.y4 = stage[3];
        s.p1 = stageInPrev[0], s.p2 = stageInPrev[1], s.p3 = stageInPrev[2], s.p4 = stageInPrev[3];
        s.t1 = table.read(s.y1), s.t2 = table.read(s.y2), s.t3 = table.read(s.y3), s.t4 = table.read(s.y4);
        s.feedback = feedbackTanh;
        FilterNoiseSeed seed = noise();  // a local copy: stores to the buffer cannot touch it
        for (int n = 0; n < count; ++n) {
            const double u = buffer[n] * inGain - s.feedback * k;
            const double d1 = seed.next();
            const double d2 = seed.next();
            s.step(u, g, d1, d2, kStageIn, kStagePrev, table);
            buffer[n] = static_cast<float>(s.mix(w, u));
            g += gStep;
            k += kStep;
        }
        noise() = seed;
        stage[0] = static_cast<float>(s.y1), stage[1] = static_cast<float>(s.y2);
        stage[2] = static_cast<float>(s.y3), stage[3] = static_cast<float>(s.y4);
        stageInPrev[0] = static_cast<float>(s.p1), stageInPrev[1] = static_cast<float>(s.p2);
        stageInPrev[2] = static_cast<float>(s.p3), stageInPrev[3] = static_cast<float>(s.p4);
        feedbackTanh = static_cast<float>(s.feedback);
        // A non-finite ramp (NaN resonance from upstream, say) must not outlive its block.
        if (!allFinite(stage, 4) || !allFinite(stageInPrev, 4) || !std::isfinite(feedbackTanh)) {
            std::fill(std::begin(stage), std::end(stage), 0.0f);
            std::fill(std::begin(stageInPrev), std::end(stageInPrev), 0.0f);
            feedbackTanh = 0.0f;
        }
    }
    handOverCoefficients();
}

void LadderFilter::processPair(float* bufferA, LadderFilter& filterA, float* bufferB,
                               LadderFilter& filterB, int count) noexcept {
    if (!VectorUnit::available()) {
        // Same settings as the vector path: filterA's mode and warm for both.
        const std::int32_t ownMode = filterB.mode;
        const bool ownWarm = filterB.warm;
        filterB.mode = filterA.mode;
        filterB.warm = filterA.warm;
        filterA.processBlock(bufferA, count);
        filterB.processBlock(bufferB, count);
        filterB.mode = ownMode;
        filterB.warm = ownWarm;
        return;
    }
    const std::int32_t m = clampMode(filterA.mode);
    if (m == kOff) {
        filterA.handOverCoefficients();
        filterB.handOverCoefficients();
        return;
    }
    if (count > 0) {
        LadderFilter& a = filterA;
        LadderFilter& b = filterB;
        const Lanes inGain = splat(a.warm ? kWarmDrive : kCleanDrive);
        const float outGain = a.warm ? kWarmGain : kCleanGain;
        Lanes w[5];
        for (int k = 0; k < 5; ++k) w[k] = splat(kWeights[m][k] * outGain);
        const float n = static_cast<float>(count);
        Lanes g = lanes(128.0f * a.cutoffCoef, 128.0f * b.cutoffCoef);
        const Lanes gStep = lanes(128.0f * (a.cutoffCoefTarget - a.cutoffCoef) / n,
                                  128.0f * (b.cutoffCoefTarget - b.cutoffCoef) / n);
        Lanes k = lanes(512.0f * a.resonance * a.resoComp, 512.0f * b.resonance * b.resoComp);
        const Lanes kStep = lanes(512.0f * a.resonance * (a.resoCompTarget - a.resoComp) / n,
                                  512.0f * b.resonance * (b.resoCompTarget - b.resoComp) / n);

        const PairReader table;
        Ladder<Lanes, PairReader> s;
        s.y1 = lanes(a.stage[0], b.stage[0]), s.y2 = lanes(a.stage[1], b.stage[1]);
        s.y3 = lanes(a.stage[2], b.stage[2]), s.y4 = lanes(a.stage[3], b.stage[3]);
        s.p1 = lanes(a.stageInPrev[0], b.stageInPrev[0]), s.p2 = lanes(a.stageInPrev[1], b.stageInPrev[1]);
        s.p3 = lanes(a.stageInPrev[2], b.stageInPrev[2]), s.p4 = lanes(a.stageInPrev[3], b.stageInPrev[3]);
        s.t1 = table.read(s.y1), s.t2 = table.read(s.y2), s.t3 = table.read(s.y3), s.t4 = table.read(s.y4);
        s.feedback = lanes(a.feedbackTanh, b.feedbackTanh);
        const Lanes in = splat(kStageIn), prev = splat(kStagePrev);
        FilterNoiseSeed seed = a.noise();  // a local copy: stores to the buffers cannot touch it
        for (int i = 0; i < count; ++i) {
            const Lanes x = {_mm_unpacklo_ps(_mm_load_ss(bufferA + i), _mm_load_ss(bufferB + i))};
            const Lanes u = x * inGain - s.feedback * k;
            const Lanes d1 = splat(seed.next());  // both voices take the same noise
            const Lanes d2 = splat(seed.next());
            s.step(u, g, d1, d2, in, prev, table);
            const __m128 out = s.mix(w, u).v;
            _mm_store_ss(bufferA + i, out);
            _mm_store_ss(bufferB + i, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
            g = g + gStep;
            k = k + kStep;
        }
        a.noise() = seed;
        // Stored states are clamped (NaN to 0), so nothing unbounded outlives the block.
        const __m128 hi = _mm_set1_ps(kPairStateLimit), lo = _mm_set1_ps(-kPairStateLimit);
        auto store = [&](Lanes v, float& toA, float& toB) {
            alignas(16) float lane[4];
            _mm_store_ps(lane, TableLookup::clampArgument(v.v, lo, hi));
            toA = lane[0];
            toB = lane[1];
        };
        store(s.y1, a.stage[0], b.stage[0]), store(s.y2, a.stage[1], b.stage[1]);
        store(s.y3, a.stage[2], b.stage[2]), store(s.y4, a.stage[3], b.stage[3]);
        store(s.p1, a.stageInPrev[0], b.stageInPrev[0]), store(s.p2, a.stageInPrev[1], b.stageInPrev[1]);
        store(s.p3, a.stageInPrev[2], b.stageInPrev[2]), store(s.p4, a.stageInPrev[3], b.stageInPrev[3]);
        store(s.feedback, a.feedbackTanh, b.feedbackTanh);
    }
    filterA.handOverCoefficients();
    filterB.handOverCoefficients();
}
