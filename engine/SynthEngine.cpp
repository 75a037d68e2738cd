// engine/SynthEngine.cpp: block render, settings, renderer selection, rate set-up.
#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/FirDesign.h"
#include "dsp/LiveResamplerTaps.h"
#include "dsp/OfflineFilters.h"

namespace {

constexpr const float* kDecimatorTaps = LiveResamplerTaps::kDecimator;
constexpr int kDecimatorCount = LiveResamplerTaps::kDecimatorCount;
constexpr int kInterpolatorCount = LiveResamplerTaps::kInterpolatorCount;

// Host input to the voices: silence for NaN and infinities, so that one bad sample cannot
// leave the resampler history or a filter state non-finite for good.
inline float cleanInput(float x) {
    if (!std::isfinite(x)) return 0.0f;
    return std::clamp(x, -SynthEngine::kInputLimit, SynthEngine::kInputLimit);
}

}  // namespace

SynthEngine::SynthEngine(EngineSettingsSource& settingsFrom, EngineEventSource& eventsFrom)
    : SynthEngine(settingsFrom, eventsFrom, RoundingScope(RoundingScope::kSetUp)) {}

// The scope, a temporary of the delegating call, lasts until this constructor has finished.
SynthEngine::SynthEngine(EngineSettingsSource& settingsFrom, EngineEventSource& eventsFrom, const RoundingScope&)
    : settingsSource(settingsFrom),
      events(eventsFrom) {
    float interpolatorTaps[kInterpolatorCount];
    LiveResamplerTaps::interpolatorTable(interpolatorTaps);
    downLeft.setStage(0, kDecimatorTaps, kDecimatorCount);
    downRight.setStage(0, kDecimatorTaps, kDecimatorCount);
    upsampler.setStage(0, interpolatorTaps, kInterpolatorCount);

    allocateBuffers(kInitialCapacity);

    // 32-sample ticks at 88200 Hz until the host gives its rate.
    vibratoLfo.setRate(88200);
    mainLfo.setRate(88200);
    for (int i = 0; i < kVoiceCount; ++i) {
        voices[static_cast<std::size_t>(i)] =
            std::make_unique<Voice>(88200, &vibratoLfo, &mainLfo, &voiceParams, random, &filterSeed);
        enginePointers[static_cast<std::size_t>(i)] = voices[static_cast<std::size_t>(i)].get();
        voicePointers[static_cast<std::size_t>(i)] = voices[static_cast<std::size_t>(i)].get();
    }
    voicePass = std::make_unique<EngineVoicePass>(sharedState, enginePointers.data());
    polyRenderer = std::make_unique<PolyRenderer>(44100, kFactor, voicePointers.data(), kVoiceCount, voicePass.get());
    monoRenderer = std::make_unique<MonoRenderer>(44100, kFactor, voicePointers.data(), kVoiceCount, voicePass.get());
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
    RoundingScope rounding(RoundingScope::kSetUp);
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
    RoundingScope rounding(RoundingScope::kSetUp);
    float interpolatorTaps[kInterpolatorCount];
    LiveResamplerTaps::interpolatorTable(interpolatorTaps);
    // The path taken over starts from silence, not from what it held when last used.
    if (q == Quality::High) {
        const std::vector<float> down = OfflineFilters::design(kDecimatorTaps, kDecimatorCount);
        const std::vector<float> up = OfflineFilters::design(interpolatorTaps, kInterpolatorCount);
        if (!offlineDownLeft) {
            offlineDownLeft = std::make_unique<FirResampler>(true, 1);
            offlineDownRight = std::make_unique<FirResampler>(true, 1);
            offlineUpsampler = std::make_unique<FirResampler>(false, 1);
        }
        offlineDownLeft->setStage(0, down.data(), static_cast<int>(down.size()));
        offlineDownRight->setStage(0, down.data(), static_cast<int>(down.size()));
        offlineUpsampler->setStage(0, up.data(), static_cast<int>(up.size()));
    } else {
        downLeft.setStage(0, kDecimatorTaps, kDecimatorCount);
        downRight.setStage(0, kDecimatorTaps, kDecimatorCount);
        upsampler.setStage(0, interpolatorTaps, kInterpolatorCount);
    }
    resampling = q;
}

int SynthEngine::extraDelayFrames() const {
    if (resampling == Quality::Live) return 0;
    const double live = FirDesign::lowFrequencyDelay(kDecimatorTaps, kDecimatorCount);
    return static_cast<int>(std::lround((OfflineFilters::delay() - live) / kFactor));
}

void SynthEngine::renderBlock(const float* const* inputs, float* const* outputs, int count) {
    if (count < 0 || !outputs || !outputs[0] || !outputs[1]) return;
    RoundingScope rounding(RoundingScope::kRender);  // whatever the caller's (RoundingScope.h)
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

void SynthEngine::renderPass(const float* in0, const float* in1, float* out0, float* out1, int base, int count,
                             bool lastPass) {
    float* mono = extMono.data();
    bool silent = true;
    if (in0 || in1) {
        for (int i = 0; i < count; ++i) {
            const float a = in0 ? cleanInput(in0[base + i]) : 0.0f;
            const float b = in1 ? cleanInput(in1[base + i]) : 0.0f;
            mono[i] = (b + a) * 0.5f;
            silent = silent && mono[i] == 0.0f;
        }
    }
    // The voices read the input 32 samples late: a control block may start up to 30 samples
    // before the block's end and still needs 32 samples of input.
    const bool offline = resampling == Quality::High;
    FirResampler& interpolator = offline ? *offlineUpsampler : upsampler;
    float* up = extUp.data();
    // Silence after at least a filter's length of silence (most instruments' inputs, all the
    // time) comes out as silence: the filter's history holds only zeros and stays so.
    if (silent && quietInput >= interpolator.stage(0).taps()) {
        std::fill_n(up + kHistory, kFactor * count, 0.0f);
    } else {
        if (!in0 && !in1) std::fill_n(mono, count, 0.0f);
        interpolator.processBlock(up + kHistory, mono, count);
    }
    quietInput = silent ? std::min(quietInput + count, kQuietCap) : 0;
    std::copy(extHistory.begin(), extHistory.end(), up);
    std::copy_n(up + kFactor * count, kHistory, extHistory.begin());

    VoiceRenderer& renderer =
        polyActive ? static_cast<VoiceRenderer&>(*polyRenderer) : static_cast<VoiceRenderer&>(*monoRenderer);
    renderer.renderVoices(events, outL.data(), outR.data(), up, count, base, lastPass);

    (offline ? *offlineDownLeft : downLeft).processBlock(out0 + base, outL.data(), count);
    (offline ? *offlineDownRight : downRight).processBlock(out1 + base, outR.data(), count);
    if (settings.chorusOn) chorus.processBlock(out0 + base, out1 + base, count);
    // After whichever decimation and the chorus: what leaves the plug-in has no DC.
    DcBlocker::processPair(dcLeft, out0 + base, dcRight, out1 + base, count);
}

void SynthEngine::updateEngine() {
    RoundingScope rounding(RoundingScope::kRender);  // also when called on its own
    settingsSource.nextBlock(voiceParams, settings);
    chorus.setRate(settings.chorusRate);
    chorus.setDepth(settings.chorusDepth);
    selectRenderer();
}

void SynthEngine::selectRenderer() {
    if (settings.playMode == PlayMode::Poly) {
        if (!polyActive) {
            monoRenderer->clearChordOffsets();
            monoRenderer->setVoiceCount(0);
            monoRenderer->clearControllers();
        }
        polyRenderer->setVoiceCount(settings.voiceCount);
        polyActive = true;
        return;
    }
    if (polyActive) {
        polyRenderer->setVoiceCount(0);
        polyRenderer->clearControllers();
    }
    if (settings.playMode == PlayMode::Unison) {
        monoRenderer->clearChordOffsets();
        monoRenderer->setVoiceCount(settings.voiceCount);
    } else if (settings.playMode == PlayMode::Chord) {
        monoRenderer->setVoiceCount(MonoRenderer::kChordVoices);
        monoRenderer->setChordOffsets(settings.chordOffsets);
    } else {  // Mono
        monoRenderer->clearChordOffsets();
        monoRenderer->setVoiceCount(1);
    }
    monoRenderer->setLegato(settings.legato);
    monoRenderer->setGlideMode(settings.glideMode);
    polyActive = false;
}
