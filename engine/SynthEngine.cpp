// engine/SynthEngine.cpp: block render, parameter mapping, renderer selection, rate set-up.
#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/FirDesign.h"
#include "dsp/LiveResamplerTaps.h"
#include "dsp/OfflineFilters.h"
#include "frame/EventQueue.h"
#include "frame/ParameterSet.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr const float* kDecimatorTaps = LiveResamplerTaps::kDecimator;

void interpolatorTable(float (&taps)[32]) { LiveResamplerTaps::interpolatorTable(taps); }

int voicesFromSetting(std::int32_t n) {
    switch (n) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 6;
    default: return 12;
    }
}

// Envelope times: the parameter's 0..1 spans 1 ms to 10 s as log10 of seconds.
EnvelopeTimes envelopeTimes(const ParameterSet& p, int attack, int decay, int sustain, int release) {
    EnvelopeTimes t;
    t.attack = 4.0f * p.engineReal(attack) - 3.0f;
    t.decay = 4.0f * p.engineReal(decay) - 3.0f;
    t.sustain = p.engineReal(sustain);
    t.release = 4.0f * p.engineReal(release) - 3.0f;
    return t;
}

// Host input to the voices: silence for NaN and infinities, so that one bad sample cannot
// leave the resampler history or a filter state non-finite for good.
inline float cleanInput(float x) {
    if (!std::isfinite(x)) return 0.0f;
    return std::clamp(x, -SynthEngine::kInputLimit, SynthEngine::kInputLimit);
}

}  // namespace

SynthEngine::SynthEngine(ParameterSet& parameters, EventQueue& eventQueue)
    : params(parameters), queue(eventQueue) {
    float interpolatorTaps[32];
    interpolatorTable(interpolatorTaps);
    downLeft.setStage(0, kDecimatorTaps, 23);
    downRight.setStage(0, kDecimatorTaps, 23);
    upsampler.setStage(0, interpolatorTaps, 32);

    allocateBuffers(kInitialCapacity);

    // 32-sample ticks at 88200 Hz until the host gives its rate.
    vibratoLfo.setRate(88200);
    mainLfo.setRate(88200);
    for (int i = 0; i < kVoiceCount; ++i) {
        voices[static_cast<std::size_t>(i)] =
            std::make_unique<Voice>(88200, &vibratoLfo, &mainLfo, &voiceParams, random, &filterSeed);
        voicePointers[static_cast<std::size_t>(i)] = voices[static_cast<std::size_t>(i)].get();
    }
    polyRenderer = std::make_unique<PolyRenderer>(44100, kFactor, voicePointers.data(), kVoiceCount);
    monoRenderer = std::make_unique<MonoRenderer>(44100, kFactor, voicePointers.data(), kVoiceCount);
    polyActive = true;
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::allocateBuffers(int frames) {
    capacity = frames;
    outL.resize(kFactor * frames);
    outR.resize(kFactor * frames);
    extUp.resize(kFactor * frames + kHistory);
    extMono.resize(frames);
    // The renderers take passes of the same length: their accumulation grows along.
    if (polyRenderer) polyRenderer->reservePass(frames);
    if (monoRenderer) monoRenderer->reservePass(frames);
}

void SynthEngine::setBlockSize(int frames) {
    // Beyond one renderer pass a larger buffer would only be cut into passes again.
    const int limit = std::min(polyRenderer->passLimit(), monoRenderer->passLimit());
    const int wanted = std::clamp(frames, kInitialCapacity, limit);
    if (wanted > capacity) allocateBuffers(wanted);
}

void SynthEngine::setSampleRate(float rate) {
    if (!std::isfinite(rate) || rate < 1.0f) return;
    rate = std::min(rate, kMaxRate);
    if (rate == static_cast<float>(hostRate)) return;
    hostRate = static_cast<std::int32_t>(rate);
    polyRenderer->setSampleRate(hostRate);  // every voice at twice the rate
    const int doubled = static_cast<int>(2.0f * rate);
    vibratoLfo.setRate(doubled);
    mainLfo.setRate(doubled);
    chorus.changeSampleRate(hostRate);
    dcLeft.setSampleRate(hostRate);
    dcRight.setSampleRate(hostRate);
}

void SynthEngine::setQuality(Quality q) {
    if (q == resampling) return;
    float interpolatorTaps[32];
    interpolatorTable(interpolatorTaps);
    // The path taken over starts from silence, not from what it held when last used.
    if (q == Quality::High) {
        const std::vector<float> down = OfflineFilters::design(kDecimatorTaps, 23);
        const std::vector<float> up = OfflineFilters::design(interpolatorTaps, 32);
        if (!offlineDownLeft) {
            offlineDownLeft = std::make_unique<FirResampler>(true, 1);
            offlineDownRight = std::make_unique<FirResampler>(true, 1);
            offlineUpsampler = std::make_unique<FirResampler>(false, 1);
        }
        offlineDownLeft->setStage(0, down.data(), static_cast<int>(down.size()));
        offlineDownRight->setStage(0, down.data(), static_cast<int>(down.size()));
        offlineUpsampler->setStage(0, up.data(), static_cast<int>(up.size()));
    } else {
        downLeft.setStage(0, kDecimatorTaps, 23);
        downRight.setStage(0, kDecimatorTaps, 23);
        upsampler.setStage(0, interpolatorTaps, 32);
    }
    resampling = q;
}

int SynthEngine::extraDelayFrames() const {
    if (resampling == Quality::Live) return 0;
    const double live = FirDesign::lowFrequencyDelay(kDecimatorTaps, 23);
    return static_cast<int>(std::lround((OfflineFilters::delay() - live) / kFactor));
}

void SynthEngine::renderBlock(const float* const* inputs, float* const* outputs, int count) {
    if (count < 0 || !outputs || !outputs[0] || !outputs[1]) return;
    params.smoothingTick();
    updateEngine();
    const float* in0 = inputs ? inputs[0] : nullptr;
    const float* in1 = inputs ? inputs[1] : nullptr;
    int base = 0;
    do {
        const int n = std::min(count - base, capacity);
        renderPass(in0, in1, outputs[0], outputs[1], base, n, base + n == count);
        base += n;
    } while (base < count);
}

void SynthEngine::renderPass(const float* in0, const float* in1, float* out0, float* out1,
                             int base, int count, bool lastPass) {
    float* mono = extMono.data();
    for (int i = 0; i < count; ++i) {
        const float a = in0 ? cleanInput(in0[base + i]) : 0.0f;
        const float b = in1 ? cleanInput(in1[base + i]) : 0.0f;
        mono[i] = (b + a) * 0.5f;
    }
    // The voices read the input 32 samples late: a control block may start up to 30 samples
    // before the block's end and still needs 32 samples of input.
    const bool offline = resampling == Quality::High;
    float* up = extUp.data();
    (offline ? *offlineUpsampler : upsampler).processBlock(up + kHistory, mono, count);
    std::copy(extHistory.begin(), extHistory.end(), up);
    std::copy_n(up + kFactor * count, kHistory, extHistory.begin());

    VoiceRenderer& renderer = polyActive ? static_cast<VoiceRenderer&>(*polyRenderer)
                                         : static_cast<VoiceRenderer&>(*monoRenderer);
    renderer.renderVoices(queue, outL.data(), outR.data(), up, count, base, lastPass);

    (offline ? *offlineDownLeft : downLeft).processBlock(out0 + base, outL.data(), count);
    (offline ? *offlineDownRight : downRight).processBlock(out1 + base, outR.data(), count);
    if (params.engineInteger(kChorus) == 1) chorus.processBlock(out0 + base, out1 + base, count);
    // After whichever decimation and the chorus: what leaves the plug-in has no DC.
    dcLeft.processBlock(out0 + base, count);
    dcRight.processBlock(out1 + base, count);
}

void SynthEngine::updateEngine() {
    const ParameterSet& p = params;
    VoiceParams& v = voiceParams;
    const int waves[3] = {kWave1, kWave2, kWave3};
    const int tunes[3] = {kTune1, kTune2, kTune3};
    const int fines[3] = {kFine1, kFine2, kFine3};
    const int widths[3] = {kPW1, kPW2, kPW3};
    const int pwms[3] = {kPWM1, kPWM2, kPWM3};
    const int mixes[3] = {kMix1, kMix2, kMix3};
    for (int j = 0; j < 3; ++j) {
        v.tune[j] = p.engineInteger(tunes[j]);
        v.fine[j] = p.engineReal(fines[j]);
        v.wave[j] = p.engineInteger(waves[j]);
        v.pulseWidth[j] = p.engineReal(widths[j]) * 0.02f;
        v.pwmDepth[j] = p.engineReal(pwms[j]) * 0.02f;
        v.mixOsc[j] = p.engineReal(mixes[j]) * 0.01f;
    }
    v.mixRing = p.engineReal(kMixRMod) * 0.01f;
    v.mixNoise = p.engineReal(kMixNoise) * 0.01f;
    v.mixExt = p.engineReal(kMixExt) * 0.01f;

    const int cutoffs[2] = {kF1Cutoff, kF2Cutoff}, resos[2] = {kF1Reso, kF2Reso};
    const int keys[2] = {kF1Key, kF2Key}, envs[2] = {kF1Env, kF2Env}, vels[2] = {kF1Vel, kF2Vel};
    const int modes[2] = {kF1Mode, kF2Mode}, warms[2] = {kF1Warm, kF2Warm};
    for (int i = 0; i < 2; ++i) {
        v.cutoff[i] = p.engineReal(cutoffs[i]);
        v.resonance[i] = p.engineReal(resos[i]) * 0.01f;
        v.keyTrack[i] = p.engineReal(keys[i]) * 0.01f;
        v.envAmount[i] = p.engineReal(envs[i]);
        v.velAmount[i] = p.engineReal(vels[i]) * 0.5f;
        v.filterMode[i] = p.engineInteger(modes[i]);
        v.filterWarm[i] = p.engineInteger(warms[i]) == 1 ? 1 : 0;
    }
    v.shaperDrive = std::pow(10.0f, p.engineReal(kDistDrive));
    v.shaperMode = p.engineInteger(kDistMode);
    v.routing = p.engineInteger(kRouting);

    v.ampEnvTimes = envelopeTimes(p, kVCAAtt, kVCADec, kVCASus, kVCARel);
    v.filterEnvTimes = envelopeTimes(p, kVCFAtt, kVCFDec, kVCFSus, kVCFRel);
    v.modEnvTimes = envelopeTimes(p, kModAtt, kModDec, kModSus, kModRel);

    v.vibRate = 3.0f * p.engineReal(kVibRate) - 2.0f;
    v.vibDepth = p.engineReal(kVibDepth);
    v.vibWheel = p.engineReal(kVibWheel);
    v.lfoWave = p.engineInteger(kLFOWave);
    v.lfoRate = 3.0f * p.engineReal(kLFORate) - 2.0f;
    v.lfoPitch2 = p.engineReal(kLFOPitch2);
    v.lfoPitch3 = p.engineReal(kLFOPitch3);
    v.lfoFilter1 = p.engineReal(kLFOFlt1);
    v.lfoFilter2 = p.engineReal(kLFOFlt2);
    v.lfoTremolo = p.engineReal(kLFOTrem);
    v.modPwm = p.engineReal(kModPWM);
    v.modNoise = p.engineReal(kModNoise);
    v.modFilter2 = p.engineReal(kModFlt2);
    v.modPitch2 = p.engineReal(kModPitch2);
    v.modPitch3 = p.engineReal(kModPitch3);
    v.modVibrato = p.engineReal(kModVibAmt);
    v.analog = 3.0f * p.engineReal(kAnalog);
    v.glideTime = std::pow(10.0f, p.engineReal(kGlide));
    v.ampAmount = p.engineReal(kVCAAmount) * 0.005f;
    v.ampVelocity = p.engineReal(kVCAVel) * 0.01f;
    v.ampWarm = p.engineInteger(kVCAWarm) == 1 ? 1 : 0;
    v.hardReset = p.engineInteger(kResetMode) == 1 ? 1 : 0;

    chorus.setRate(0.15f * std::pow(10.0f, p.engineReal(kCHRate)));
    chorus.setDepth(p.engineReal(kCHDepth));

    selectRenderer();
}

void SynthEngine::selectRenderer() {
    const int voiceCount = voicesFromSetting(params.engineInteger(kVoices));
    const std::int32_t playMode = params.engineInteger(kPlayMode);
    if (playMode == 0) {  // "Poly"
        if (!polyActive) {
            monoRenderer->clearChordOffsets();
            monoRenderer->setVoiceCount(0);
            monoRenderer->clearControllers();
        }
        polyRenderer->setVoiceCount(voiceCount);
        polyActive = true;
        return;
    }
    if (polyActive) {
        polyRenderer->setVoiceCount(0);
        polyRenderer->clearControllers();
    }
    if (playMode == 2) {  // "Unison"
        monoRenderer->clearChordOffsets();
        monoRenderer->setVoiceCount(voiceCount);
    } else if (playMode == 3) {  // "Chord": the root, then five slots, 0 meaning off
        std::int32_t offsets[MonoRenderer::kChordVoices] = {0};
        const int slots[5] = {kChord1, kChord2, kChord3, kChord4, kChord5};
        for (int i = 0; i < 5; ++i) {
            const std::int32_t n = params.engineInteger(slots[i]);
            offsets[i + 1] = n == 0 ? MonoRenderer::kChordSlotOff : n;
        }
        monoRenderer->setVoiceCount(MonoRenderer::kChordVoices);
        monoRenderer->setChordOffsets(offsets);
    } else {  // "Mono"
        monoRenderer->clearChordOffsets();
        monoRenderer->setVoiceCount(1);
    }
    const std::int32_t trig = params.engineInteger(kTrigMode);
    monoRenderer->setLegato(trig % 2 != 0);
    const std::int32_t fingering = trig / 2;
    monoRenderer->setGlideMode(fingering == 0   ? MonoRenderer::kGlideAlways
                               : fingering == 1 ? MonoRenderer::kGlideFingered
                                                : MonoRenderer::kGlideNever);
    polyActive = false;
}
