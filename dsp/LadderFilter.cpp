// dsp/LadderFilter.cpp: the single-voice ladder kernel (double precision, the reference) and
// the hand-over to the lane kernels that filter many voices at once (LaneKernels).
#include "dsp/LadderFilter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <iterator>

#include "dsp/TableLookup.h"
#include "dsp/TanhTable.h"
#include "dsp/LaneKernels.h"

namespace {

constexpr float kStageIn = 0.7692308f;     // 1 / 1.3: weight of the stage's new input
constexpr float kStagePrev = 0.23076923f;  // 0.3 / 1.3: weight of its previous input
constexpr float kCleanDrive = 22.4f, kCleanGain = static_cast<float>(1.0 / 22.4);
constexpr float kWarmDrive = 67.2f, kWarmGain = static_cast<float>(1.0 / 67.2);
constexpr int kMaxScalarLanes = 256;        // samples per block without the vector unit
constexpr float kPairStateLimit = 1024.0f;  // bound on the lane kernels' stored states
// Largest argument (table units) read from TanhTable; beyond it tanh is 1 in single precision.
constexpr double kArgumentLimit = 2048.0;

// Output weights of (u, y1, y2, y3, y4) per response type.
constexpr float kWeights[5][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 1.0f},   // LP24
    {0.0f, 0.0f, 3.0f, -6.0f, 3.0f},  // BP24
    {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},   // LP12
    {0.0f, 1.5f, -1.5f, 0.0f, 0.0f},  // BP12
    {1.0f, -2.0f, 1.0f, 0.0f, 0.0f},  // HP12
};

std::int32_t clampMode(std::int32_t m) {
    return std::clamp<std::int32_t>(m, LadderFilter::kLp24, LadderFilter::kOff);
}

// Marks the branch to the exact, slower read of an argument the fast read cannot take.
inline bool rare(bool condition) {
    return __builtin_expect(condition, 0);
}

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
inline double toSingle(double v) {
    return static_cast<float>(v);
}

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
                     (0.99829576883594 * w - 1.63856842679528 * w2 + 3.06924354945255 * w3 - 4.82669146268268 * w4 +
                      4.92940117812548 * w5 - 2.89961224806283 * w6 + 0.73512564761461 * w7);
    const double c =
        1.00041980769964 + 0.22647247331106 * w - 1.27524039169113 * w2 + 1.42468481282773 * w3 - 0.504278949001 * w4;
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
    // A cutoff that stands still (held notes, settled envelopes) asks for the same coefficients
    // block after block; NaN never compares equal and recomputes.
    if (!(targetMemo.valid && targetMemo.octaves == octaves && targetMemo.rate == sampleRate)) {
        targetMemo.coefficients = coefficientsFor(octaves, sampleRate);
        targetMemo.octaves = octaves;
        targetMemo.rate = sampleRate;
        targetMemo.valid = true;
    }
    cutoffCoefTarget = targetMemo.coefficients.cutoffCoef;
    resoCompTarget = targetMemo.coefficients.resoComp;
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

void LadderFilter::processLanes(VectorUnit::Level level, float* data, int stride, LadderFilter* const* filters,
                                int voices, int count) noexcept {
    voices = std::clamp(voices, 0, std::min(stride, LaneKernels::kMaxLanes));
    if (voices == 0) return;
    LadderFilter& first = *filters[0];
    const std::int32_t m = clampMode(first.mode);
    if (m == kOff || count <= 0) {
        for (int j = 0; j < voices; ++j) filters[j]->handOverCoefficients();
        return;
    }
    if (level < VectorUnit::kSse2) {
        // One voice at a time with the first voice's settings, through a copy of its lane.
        float lane[kMaxScalarLanes];
        const int n = std::min(count, kMaxScalarLanes);
        for (int j = 0; j < voices; ++j) {
            LadderFilter& f = *filters[j];
            const std::int32_t ownMode = f.mode;
            const bool ownWarm = f.warm;
            f.mode = first.mode;
            f.warm = first.warm;
            for (int i = 0; i < n; ++i) lane[i] = data[static_cast<std::ptrdiff_t>(i) * stride + j];
            f.processBlock(lane, n);
            for (int i = 0; i < n; ++i) data[static_cast<std::ptrdiff_t>(i) * stride + j] = lane[i];
            f.mode = ownMode;
            f.warm = ownWarm;
        }
        return;
    }

    LaneKernels::LadderJob job;
    job.stride = stride;
    loadLanes(filters, voices, count, job.filter);
    // Lanes past the last voice keep the zeros they start with: they filter silence.
    constexpr int kPiece = 64;
    float noise[2 * kPiece];
    FilterNoiseSeed seed = first.noise();  // a local copy: stores to the data cannot touch it
    for (int from = 0; from < count; from += kPiece) {
        const int pieceLength = std::min(count - from, kPiece);
        seed.fill(noise, 2 * pieceLength);
        job.data = data + static_cast<std::ptrdiff_t>(from) * stride;
        job.count = pieceLength;
        job.noise = noise;
        LaneKernels::runLadder(level, job);
    }
    first.noise() = seed;
    storeLanes(job.filter, filters, voices);
}

bool LadderFilter::loadLanes(LadderFilter* const* filters, int voices, int count,
                             LaneKernels::LadderLanes& lanes) noexcept {
    voices = std::clamp(voices, 0, LaneKernels::kMaxLanes);
    if (voices == 0) return false;
    const LadderFilter& first = *filters[0];
    const std::int32_t m = clampMode(first.mode);
    if (m == kOff || count <= 0) {
        for (int j = 0; j < voices; ++j) filters[j]->handOverCoefficients();
        return false;
    }
    lanes.inGain = first.warm ? kWarmDrive : kCleanDrive;
    const float outGain = first.warm ? kWarmGain : kCleanGain;
    for (int k = 0; k < 5; ++k) lanes.weights[k] = kWeights[m][k] * outGain;
    const float n = static_cast<float>(count);
    for (int j = 0; j < voices; ++j) {
        const LadderFilter& f = *filters[j];
        lanes.g[j] = 128.0f * f.cutoffCoef;
        lanes.gStep[j] = 128.0f * (f.cutoffCoefTarget - f.cutoffCoef) / n;
        lanes.k[j] = 512.0f * f.resonance * f.resoComp;
        lanes.kStep[j] = 512.0f * f.resonance * (f.resoCompTarget - f.resoComp) / n;
        for (int s = 0; s < 4; ++s) {
            lanes.state[s][j] = f.stage[s];
            lanes.state[4 + s][j] = f.stageInPrev[s];
        }
        lanes.state[8][j] = f.feedbackTanh;
    }
    return true;
}

void LadderFilter::storeLanes(const LaneKernels::LadderLanes& lanes, LadderFilter* const* filters,
                              int voices) noexcept {
    voices = std::clamp(voices, 0, LaneKernels::kMaxLanes);
    // Stored states are clamped (NaN to 0), so nothing unbounded outlives the block.
    for (int j = 0; j < voices; ++j) {
        LadderFilter& f = *filters[j];
        auto clamped = [&](int row) {
            return TableLookup::clampArgument(lanes.state[row][j], -kPairStateLimit, kPairStateLimit);
        };
        for (int s = 0; s < 4; ++s) {
            f.stage[s] = clamped(s);
            f.stageInPrev[s] = clamped(4 + s);
        }
        f.feedbackTanh = clamped(8);
        f.handOverCoefficients();
    }
}
