// engine/Voice.cpp: the voice's control update, mixer, filter/shaper stage and amplifier.
#include "engine/Voice.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/ShaperTables.h"
#include "dsp/VectorUnit.h"
#include "dsp/WarmCurve.h"
#include "engine/BlockCoefficient.h"
#include "engine/Lfo.h"

namespace {

// Equal-tempered note number to Hz, with note 69 at 440 Hz and 12 notes per octave: 81 gives 880
// Hz, 57 gives 220 Hz. Fractional notes come from fine tuning and modulation.
float noteToHz(float semitones) {
    return 440.0f * std::exp2((semitones - 69.0f) / 12.0f);
}

// Limits the summed width to 0.01..1.99 and halves it into a duty of 0.005..0.995. For example, a
// width of 1 gives 0.5, and 2.5 gives 0.995.
float clampDuty(float w) {
    if (w < 0.01f) w = 0.01f;
    else if (w > 1.99f) w = 1.99f;
    return w * 0.5f;
}

}  // namespace

// osc1 is built with no other oscillator; osc2 and osc3 are each given osc1. setRate runs last,
// after both filters' init and noise seed.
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
    // Chosen once at construction. It selects the four-sample path in amplify.
    vectorUnit = VectorUnit::available() ? 1 : 0;
    filter1.init(rateHz);
    filter2.init(rateHz);
    filter1.setNoiseSeed(filterSeed);
    filter2.setNoiseSeed(filterSeed);
    setRate(rateHz);
}

// A rate of zero or less becomes 1. Every voice writes the same rate and step into the shared
// envelope coefficients. SharedVoiceState compares those fields with its memo, so a rate change
// recomputes the envelopes on its next block.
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
        c->step = 1.0f / BlockCoefficient::kControlBlock;
    }
    bendCoef = BlockCoefficient::forTime(static_cast<float>(rate), 0.01f);
}

// Stops the envelopes and frees the voice at once, with no release.
void Voice::kill() {
    ampEnv.stop();
    filterEnv.stop();
    modEnv.stop();
    state = static_cast<std::int32_t>(VoiceState::Free);
}

// Without hardReset, the oscillator phases and envelope states carry over into gateOn.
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

// Changes only the target and velocity. The envelopes are not retriggered, and the pitch moves
// toward the new note in controlUpdate.
void Voice::legatoNote(int note, int vel) {
    targetNote = note;
    velocity = vel;
    state = static_cast<std::int32_t>(VoiceState::GateOn);
}

// Keeps the envelopes moving for a voice that renders no audio this block.
void Voice::idleTick() {
    ampEnv.tick();
    filterEnv.tick();
    modEnv.tick();
}

// The control update runs first, so this block's sources use the new frequencies and mix targets.
void Voice::startBlock(int n, const float* ext) noexcept {
    controlUpdate();
    renderSources(n, ext);
}

// This block's amplitude ramps from the previous block's target to the new one.
void Voice::controlUpdate() noexcept {
    const VoiceParams& p = *params;
    const float ea = ampEnv.tick();
    const float ef = filterEnv.tick();
    const float em = modEnv.tick();
    const float vib = vibratoLfo->output();
    const float lfo = mainLfo->output();
    // Velocity 64 gives 0, velocity 0 gives -1, and velocity 127 gives about 0.98.
    const float vt = static_cast<float>(velocity) / 64.0f - 1.0f;

    ampStart = ampTarget;
    ampTarget = ea * p.ampAmount * (1.0f + vt * p.ampVelocity) * (1.0f + lfo * p.lfoTremolo);

    const float target = static_cast<float>(targetNote);
    // With glide off, k is 1 and the pitch jumps straight to the note.
    const float k = glide ? BlockCoefficient::forTime(static_cast<float>(rate), p.glideTime) : 1.0f;
    pitch += k * (target - pitch);
    // Snapping to the target makes the pitch settle exactly, so the oscillator frequency memo
    // stops recomputing.
    if (std::fabs(target - pitch) < 0.001f) pitch = target;

    bend += bendCoef * (bendTarget - bend);
    if (std::fabs(bendTarget - bend) < 0.001f) bend = bendTarget;

    const float m = p.modVibrato;
    // The modulation depth is squared with its sign kept. The sum is clamped at 0 below, because a
    // negative depth can pull it under zero.
    float va = m * std::fabs(m) * em + p.vibDepth * p.vibDepth + modWheel * p.vibWheel * p.vibWheel;
    if (va < 0.0f) va = 0.0f;
    const float vs = 2.0f * va * vib;

    // A bend of 1 moves the pitch 2 semitones.
    const float base = pitch + 2.0f * bend + vs;
    // osc1 gets no extra offset. osc2 and osc3 take the mod envelope in 12-semitone units plus the
    // LFO scaled by the squared depth.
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

    // Key tracking is in octaves from note 60. Note 72 with a keyTrack of 1 raises the cutoff by
    // 1.
    const float keyed = (pitch - 60.0f) + vs;
    filter1.setCutoffTarget(p.cutoff[0] + ef * (p.envAmount[0] + p.velAmount[0] * vt) + p.keyTrack[0] * keyed / 12.0f +
                            lfo * p.lfoFilter1);
    filter2.setCutoffTarget(p.cutoff[1] + ef * (p.envAmount[1] + p.velAmount[1] * vt) + p.keyTrack[1] * keyed / 12.0f +
                            em * p.modFilter2 + lfo * p.lfoFilter2);
    filter1.setResonance(p.resonance[0]);
    filter2.setResonance(p.resonance[1]);
    filter1.mode = p.filterMode[0];
    filter2.mode = p.filterMode[1];
    filter1.warm = p.filterWarm[0] != 0;
    filter2.warm = p.filterWarm[1] != 0;

    shaper.mode = p.shaperMode;
    shaper.drive = p.shaperDrive;
}

// The gain at sample k is current + k × slope, and current is set to target afterwards.
void Voice::MixChannel::mixInto(float* __restrict mix, const float* __restrict in, int n) noexcept {
    if (!audible()) return;
    const float slope = (target - current) * step;
    for (int k = 0; k < n; ++k) mix[k] += in[k] * (current + static_cast<float>(k) * slope);
    current = target;
}

// Buffer order matters. osc2 must stay in workA and osc3 in workB until the ring product below,
// and only then do the noise and the external input reuse them.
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
        // Advances the noise sequence as far as rendering would have, so later blocks get the same
        // noise.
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
    // Without the warm amplifier, the starting gain is capped at 1.
    start = params->ampWarm != 0 ? ampStart : std::min(ampStart, 1.0f);
}

void Voice::amplify(float* out, int n) noexcept {
    if (n <= 0) return;
    const bool warmAmp = params->ampWarm != 0;
    float s0, d;
    amplifierRamp(n, s0, d);
    const float* x = mixBuffer;

    int k = 0;
    // _mm_load_ps needs x + k to be 16-byte aligned; k steps in fours from 0. The vector gain is
    // built by repeated addition of 4d, while the scalar tail below computes s0 + k × d directly.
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
            for (; k + 4 <= n; k += 4) {
                _mm_storeu_ps(out + k, _mm_mul_ps(WarmCurve::four(_mm_load_ps(x + k)), g));
                g = _mm_add_ps(g, g4);
            }
        }
    }
    // This loop handles the samples the vector loop leaves, or all of them without the vector
    // unit. For n = 10, the vector loop covers samples 0 to 7 and this loop covers 8 and 9.
    for (; k < n; ++k) {
        const float g = s0 + static_cast<float>(k) * d;
        out[k] = (warmAmp ? WarmCurve::sample(x[k]) : x[k]) * g;
    }
}

void Voice::finishBlock() noexcept {
    // The voice becomes reusable only once its amplitude envelope is off.
    if (ampEnv.isOff()) state = static_cast<std::int32_t>(VoiceState::Free);
}

// Frames beyond kMaxBlock are zeroed in out and not rendered. A negative n renders nothing.
int Voice::clampBlock(float* out, int n) noexcept {
    if (n <= kMaxBlock) return n < 0 ? 0 : n;
    std::memset(out + kMaxBlock, 0, sizeof(float) * static_cast<size_t>(n - kMaxBlock));
    return kMaxBlock;
}

void Voice::render(float* out, int n, const float* ext) {
    n = clampBlock(out, n);
    Voice* self = this;
    // The voice passes itself as a one-element list. Its routing processes the mix buffer through
    // the chain stage, and amplify writes the result to out.
    renderBlock(
        &self, 1, n, ext, [&] { Routing::process(params->routing, mixBuffer, chainStage(), n); },
        [&] { amplify(out, n); });
}
