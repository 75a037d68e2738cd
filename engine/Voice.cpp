// engine/Voice.cpp: the voice's control update, mixer, filter/shaper stage and amplifier.
#include "engine/Voice.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/Routing.h"
#include "dsp/ShaperTables.h"
#include "dsp/VectorUnit.h"
#include "engine/FloorToInt.h"
#include "engine/Lfo.h"

namespace {

constexpr int kControlBlock = 32;

// 1 - exp(-1 / (time in control blocks)): the share of the remaining distance a one-pole
// approach covers per block. In double: at 10 s a float 1 - exp would keep only 3 digits.
float blockCoefficient(double blocks) {
    return blocks > 0.0 ? static_cast<float>(-std::expm1(-1.0 / blocks)) : 1.0f;
}

float blockCoefficient(float rateHz, float seconds) {
    return blockCoefficient(static_cast<double>(rateHz) * seconds / kControlBlock);
}

bool sameTimes(const EnvelopeTimes& a, const EnvelopeTimes& b) {
    return a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release;
}

// Recomputes c only when the times, the rate or the step changed since `from` was taken (the
// same inputs give the same coefficients; NaN times never compare equal, so they recompute).
void updateEnvelopeCoefficients(EnvelopeCoefficients& c, const EnvelopeTimes& t, Voice::EnvelopeMemo& from) {
    if (from.valid && sameTimes(from.times, t) && from.rate == c.rate && from.step == c.step) {
        c.attack = from.attack, c.decay = from.decay, c.release = from.release;
        c.sustain = t.sustain;
        return;
    }
    const double blocksPerSecond = static_cast<double>(c.rate) * c.step;
    c.attack = blockCoefficient(blocksPerSecond * std::pow(10.0, t.attack));
    c.decay = blockCoefficient(blocksPerSecond * std::pow(10.0, t.decay));
    c.release = blockCoefficient(blocksPerSecond * std::pow(10.0, t.release));
    c.sustain = t.sustain;
    from = {t, c.rate, c.step, c.attack, c.decay, c.release, true};
}

float noteToHz(float semitones) { return 440.0f * std::exp2((semitones - 69.0f) / 12.0f); }

float clampDuty(float w) {
    if (w < 0.01f) w = 0.01f;
    else if (w > 1.99f) w = 1.99f;
    return w * 0.5f;
}

// tanh(x) read from the transistor table, |x| limited to the table's range (NaN reads 0).
inline float warmCurve(float x) noexcept {
    constexpr float kLast = static_cast<float>(TransistorTable::kSize - 2);
    float p = 128.0f * x + static_cast<float>(TransistorTable::kZero);
    if (!(p >= 0.0f)) p = p < 0.0f ? 0.0f : static_cast<float>(TransistorTable::kZero);
    if (p > kLast) p = kLast;
    const int i = floorToInt(p);
    const float* t = TransistorTable::values;
    return t[i] + (t[i + 1] - t[i]) * (p - static_cast<float>(i));
}

// Four interpolated reads of the transistor table at integer parts i and fractions f: one
// load per lane brings an entry and the one after it, two shuffles sort them.
inline __m128 gatherWarm(__m128i i, __m128 f) noexcept {
    alignas(16) std::int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), i);
    const float* t = TransistorTable::values;
    auto pairAt = [t](std::int32_t k) { return reinterpret_cast<const __m64*>(t + k); };
    const __m128 lo = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pairAt(index[0])), pairAt(index[1]));
    const __m128 hi = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pairAt(index[2])), pairAt(index[3]));
    const __m128 base = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 next = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_ps(base, _mm_mul_ps(_mm_sub_ps(next, base), f));
}

}  // namespace

Voice::Voice(int rateHz, Lfo* vibrato, Lfo* lfo, VoiceParams* voiceParams, RandomSource& random,
             FilterNoiseSeed* filterSeed)
    : params(voiceParams),
      osc1(rateHz, nullptr, random),
      osc2(rateHz, &osc1, random),
      osc3(rateHz, &osc1, random),
      noise(rateHz, random),
      ampEnv(&voiceParams->ampEnvCoef),
      filterEnv(&voiceParams->filterEnvCoef),
      modEnv(&voiceParams->modEnvCoef),
      vibratoLfo(vibrato),
      mainLfo(lfo) {
    buildShaperTables();
    vectorUnit = VectorUnit::available() ? 1 : 0;
    filter1.init(rateHz);
    filter2.init(rateHz);
    filter1.setNoiseSeed(filterSeed);
    filter2.setNoiseSeed(filterSeed);
    setRate(rateHz);
}

void Voice::setRate(int rateHz) {
    rate = rateHz > 0 ? rateHz : 1;
    osc1.setRate(rate);
    osc2.setRate(rate);
    osc3.setRate(rate);
    noise.setRate(rate);
    filter1.changeSampleRate(rate);
    filter2.changeSampleRate(rate);
    for (EnvelopeCoefficients* c : {&params->ampEnvCoef, &params->filterEnvCoef, &params->modEnvCoef}) {
        c->rate = rate;
        c->step = 1.0f / kControlBlock;
    }
    bendCoef = blockCoefficient(static_cast<float>(rate), 0.01f);
}

void Voice::kill() {
    ampEnv.stop();
    filterEnv.stop();
    modEnv.stop();
    state = static_cast<std::int32_t>(VoiceState::Free);
}

void Voice::noteOn(int note, int vel) {
    targetNote = note;
    velocity = vel;
    if (params->hardReset) {
        osc1.resetPhase();
        osc2.resetPhase();
        osc3.resetPhase();
        ampEnv.reset();
        filterEnv.reset();
        modEnv.reset();
    }
    ampEnv.gateOn();
    filterEnv.gateOn();
    modEnv.gateOn();
    state = static_cast<std::int32_t>(VoiceState::GateOn);
}

void Voice::noteOff() {
    ampEnv.gateOff();
    filterEnv.gateOff();
    modEnv.gateOff();
    state = static_cast<std::int32_t>(VoiceState::Released);
}

void Voice::legatoNote(int note, int vel) {
    targetNote = note;
    velocity = vel;
    state = static_cast<std::int32_t>(VoiceState::GateOn);
}

void Voice::idleTick() {
    ampEnv.tick();
    filterEnv.tick();
    modEnv.tick();
}

// Shared work of the control block, done once on voice 0 for all voices.
void Voice::blockUpdate() {
    VoiceParams& p = *params;
    updateEnvelopeCoefficients(p.ampEnvCoef, p.ampEnvTimes, envelopeMemo[0]);
    updateEnvelopeCoefficients(p.filterEnvCoef, p.filterEnvTimes, envelopeMemo[1]);
    updateEnvelopeCoefficients(p.modEnvCoef, p.modEnvTimes, envelopeMemo[2]);
    vibratoLfo->setFrequency(vibratoHz.of(p.vibRate, [](float r) { return 5.0f * std::pow(10.0f, r); }));
    vibratoLfo->setWave(Lfo::kTriangle);
    vibratoLfo->tick();
    mainLfo->setFrequency(lfoHz.of(p.lfoRate, [](float r) { return 5.0f * std::pow(10.0f, r); }));
    mainLfo->setWave(p.lfoWave);
    mainLfo->tick();
}

void Voice::controlUpdate() noexcept {
    const VoiceParams& p = *params;
    const float ea = ampEnv.tick();
    const float ef = filterEnv.tick();
    const float em = modEnv.tick();
    const float vib = vibratoLfo->output();
    const float lfo = mainLfo->output();
    const float vt = static_cast<float>(velocity) / 64.0f - 1.0f;

    ampStart = ampTarget;
    ampTarget = ea * p.ampAmount * (1.0f + vt * p.ampVelocity) * (1.0f + lfo * p.lfoTremolo);

    const float target = static_cast<float>(targetNote);
    const float k = glide ? blockCoefficient(static_cast<float>(rate), p.glideTime) : 1.0f;
    pitch += k * (target - pitch);
    if (std::fabs(target - pitch) < 0.001f) pitch = target;

    bend += bendCoef * (bendTarget - bend);
    if (std::fabs(bendTarget - bend) < 0.001f) bend = bendTarget;

    const float m = p.modVibrato;
    float va = m * std::fabs(m) * em + p.vibDepth * p.vibDepth + modWheel * p.vibWheel * p.vibWheel;
    if (va < 0.0f) va = 0.0f;
    const float vs = 2.0f * va * vib;

    const float base = pitch + 2.0f * bend + vs;
    const float extra[3] = {0.0f, 12.0f * p.modPitch2 * em + 12.0f * p.lfoPitch2 * p.lfoPitch2 * lfo,
                            12.0f * p.modPitch3 * em + 12.0f * p.lfoPitch3 * p.lfoPitch3 * lfo};
    Oscillator* osc[3] = {&osc1, &osc2, &osc3};
    MixChannel* oscMix[3] = {&mixOsc1, &mixOsc2, &mixOsc3};
    for (int j = 0; j < 3; ++j) {
        const float s = base + static_cast<float>(p.tune[j]) + 0.01f * p.fine[j] + extra[j];
        osc[j]->setFrequency(oscHz[j].of(s, noteToHz));
        osc[j]->setPulseWidth(clampDuty(vib * p.pwmDepth[j] + p.pulseWidth[j] + em * p.modPwm));
        osc[j]->setWave(p.wave[j]);
        osc[j]->setAnalog(j == 0 ? p.analog * p.analog : p.analog);
        oscMix[j]->target = p.mixOsc[j];
    }

    ringStart = ringTarget;
    ringTarget = p.mixRing;
    mixNoise.target = std::max(0.0f, p.mixNoise + p.modNoise * em);
    mixExt.target = p.mixExt;

    const float keyed = (pitch - 60.0f) + vs;
    filter1.setCutoffTarget(p.cutoff[0] + ef * (p.envAmount[0] + p.velAmount[0] * vt) +
                            p.keyTrack[0] * keyed / 12.0f + lfo * p.lfoFilter1);
    filter2.setCutoffTarget(p.cutoff[1] + ef * (p.envAmount[1] + p.velAmount[1] * vt) +
                            p.keyTrack[1] * keyed / 12.0f + em * p.modFilter2 + lfo * p.lfoFilter2);
    filter1.setResonance(p.resonance[0]);
    filter2.setResonance(p.resonance[1]);
    filter1.mode = p.filterMode[0];
    filter2.mode = p.filterMode[1];
    filter1.warm = p.filterWarm[0] != 0;
    filter2.warm = p.filterWarm[1] != 0;

    shaper.mode = p.shaperMode;
    shaper.drive = p.shaperDrive;
}

void Voice::MixChannel::mixInto(float* __restrict mix, const float* __restrict in, int n) noexcept {
    if (!audible()) return;
    const float slope = (target - current) * step;
    for (int k = 0; k < n; ++k) mix[k] += in[k] * (current + static_cast<float>(k) * slope);
    current = target;
}

void Voice::renderSources(int n, const float* ext) noexcept {
    std::fill_n(mixBuffer, n, 0.0f);
    // A source nobody hears this block (gain 0 at both ends of its ramp) only keeps its state
    // moving, so the blocks after it sound exactly as if it had rendered.
    const bool ring = ringStart != 0.0f || ringTarget != 0.0f;
    osc1.render(workA, n, mixOsc1.audible());
    mixOsc1.mixInto(mixBuffer, workA, n);
    osc2.render(workA, n, ring || mixOsc2.audible());
    mixOsc2.mixInto(mixBuffer, workA, n);
    osc3.render(workB, n, ring || mixOsc3.audible());
    mixOsc3.mixInto(mixBuffer, workB, n);
    if (ring) {
        const float slope = (ringTarget - ringStart) / static_cast<float>(n);
        float* __restrict mix = mixBuffer;
        const float* a = workA;
        const float* b = workB;
        for (int k = 0; k < n; ++k) mix[k] += (ringStart + static_cast<float>(k) * slope) * a[k] * b[k];
    }
    if (mixNoise.audible()) {
        noise.render(workA, n);
        mixNoise.mixInto(mixBuffer, workA, n);
    } else {
        noise.skip(n);
    }
    if (ext && (mixExt.current != 0.0f || mixExt.target != 0.0f)) {
        // Every voice hears the same input; a non-finite host sample must not reach the
        // filters' state, so it counts as silence.
        for (int k = 0; k < n; ++k) workB[k] = std::isfinite(ext[k]) ? ext[k] : 0.0f;
        mixExt.mixInto(mixBuffer, workB, n);
    }
}

void Voice::amplifierRamp(int n, float& start, float& step) const noexcept {
    step = (ampTarget - ampStart) / static_cast<float>(n);
    start = params->ampWarm != 0 ? ampStart : std::min(ampStart, 1.0f);
}

void Voice::amplify(float* out, int n) noexcept {
    if (n <= 0) return;
    const bool warmAmp = params->ampWarm != 0;
    float s0, d;
    amplifierRamp(n, s0, d);
    const float* x = mixBuffer;

    int k = 0;
    if (vectorUnit) {
        // Four samples per step; the gain advances by 4d per step.
        __m128 g = _mm_add_ps(_mm_set1_ps(s0), _mm_mul_ps(_mm_set1_ps(d), _mm_setr_ps(0, 1, 2, 3)));
        const __m128 g4 = _mm_set1_ps(4.0f * d);
        if (!warmAmp) {
            for (; k + 4 <= n; k += 4) {
                _mm_storeu_ps(out + k, _mm_mul_ps(_mm_load_ps(x + k), g));
                g = _mm_add_ps(g, g4);
            }
        } else {
            const __m128 scale = _mm_set1_ps(128.0f);
            const __m128 zero = _mm_set1_ps(static_cast<float>(TransistorTable::kZero));
            const __m128 lo = _mm_setzero_ps();
            const __m128 hi = _mm_set1_ps(static_cast<float>(TransistorTable::kSize - 2));
            for (; k + 4 <= n; k += 4) {
                __m128 p = _mm_add_ps(_mm_mul_ps(_mm_load_ps(x + k), scale), zero);
                // NaN lanes read the table's centre (0); positions are clamped into the table.
                p = _mm_or_ps(_mm_and_ps(_mm_cmpord_ps(p, p), p), _mm_andnot_ps(_mm_cmpord_ps(p, p), zero));
                p = _mm_min_ps(_mm_max_ps(p, lo), hi);
                const __m128i i = _mm_cvttps_epi32(p);  // positions are >= 0: truncation is floor
                const __m128 f = _mm_sub_ps(p, _mm_cvtepi32_ps(i));
                const __m128 y = gatherWarm(i, f);
                _mm_storeu_ps(out + k, _mm_mul_ps(y, g));
                g = _mm_add_ps(g, g4);
            }
        }
    }
    for (; k < n; ++k) {
        const float g = s0 + static_cast<float>(k) * d;
        out[k] = (warmAmp ? warmCurve(x[k]) : x[k]) * g;
    }
}

void Voice::finishBlock() noexcept {
    if (ampEnv.isOff()) state = static_cast<std::int32_t>(VoiceState::Free);
}

int Voice::clampBlock(float* out, int n) noexcept {
    if (n <= kMaxBlock) return n < 0 ? 0 : n;
    std::memset(out + kMaxBlock, 0, sizeof(float) * static_cast<size_t>(n - kMaxBlock));
    return kMaxBlock;
}

void Voice::render(float* out, int n, const float* ext) {
    n = clampBlock(out, n);
    controlUpdate();
    renderSources(n, ext);
    Routing::process(params->routing, mixBuffer, RoutingVoice{filter1, filter2, shaper, workA}, n);
    amplify(out, n);
    finishBlock();
}
