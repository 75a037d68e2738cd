// engine/Voice.h: one note's synthesis at the doubled rate: three oscillators, noise, ring
// modulation and the external input feed a mixer, then the filter/shaper stage in the chosen
// routing, then the clean or warm amplifier; one mono control block per render.
#pragma once

#include <cstdint>

#include "dsp/FilterNoiseSeed.h"
#include "dsp/LadderFilter.h"
#include "dsp/Routing.h"
#include "dsp/Shaper.h"
#include "engine/AbstractVoice.h"
#include "engine/Envelope.h"
#include "engine/FloatMemo.h"
#include "engine/NoiseSource.h"
#include "engine/Oscillator.h"
#include "engine/VoiceParams.h"

class Lfo;
class RandomSource;

class Voice : public AbstractVoice {
public:
    static constexpr int kBufferSize = 144;
    static constexpr int kMaxBlock = kBufferSize - Oscillator::kTail;  // longest render

    // Construction thread. rate: the doubled rate. The LFOs, params, random and filterSeed are
    // the instance's (not owned, outliving the voice); filterSeed nullptr gives each filter a
    // seed of its own. Builds the shaper tables on first use.
    Voice(int rate, Lfo* vibratoLfo, Lfo* mainLfo, VoiceParams* params, RandomSource& random,
          FilterNoiseSeed* filterSeed = nullptr);

    void setRate(int rate) override;
    void kill() override;
    void noteOn(int note, int velocity) override;
    void noteOff() override;
    void legatoNote(int note, int velocity) override;
    void setGlide(bool on) override { glide = on ? 1 : 0; }
    void setBend(float value) override { bendTarget = value; }
    void setModWheel(float wheel) override { modWheel = wheel; }
    void setPressure(float) override {}  // accepted; nothing uses it
    int noteNumber() const override { return targetNote; }
    float pan() const override { return 0.0f; }
    VoiceState voiceState() const override { return static_cast<VoiceState>(state); }
    // n <= kMaxBlock (longer requests leave out[kMaxBlock..n-1] silent). The voice's own path:
    // one control block through renderBlock with the one-voice chain and amplifier.
    void render(float* out, int n, const float* ext) override;
    void idleTick() override;

    // One control block of voices[0..count), n samples, the same steps on every path: each
    // voice's control update and sources into its mix; the filter/shaper chain over the mixes
    // (chain()); the amplifiers (amplifier()); each voice's end of block. The voice's own path
    // runs it for one voice, the voice bank for a group whose chain and amplifiers run in lanes.
    template <typename Chain, typename Amplifier>
    static void renderBlock(Voice* const* voices, int count, int n, const float* ext, Chain&& chain,
                            Amplifier&& amplifier) noexcept {
        for (int j = 0; j < count; ++j) voices[j]->startBlock(n, ext);
        chain();
        amplifier();
        for (int j = 0; j < count; ++j) voices[j]->finishBlock();
    }
    // What a path's chain and amplifier work on, after startBlock: the mixed sources, the
    // filters and shaper with a work buffer of kBufferSize floats, the amplifier's gain at the
    // block's first sample and its step per sample (n > 0).
    const float* mixed() const noexcept { return mixBuffer; }
    RoutingVoice chainStage() noexcept { return RoutingVoice{filter1, filter2, shaper, workA}; }
    void amplifierRamp(int n, float& start, float& step) const noexcept;
    const VoiceParams& settings() const noexcept { return *params; }

    // Read access for tests and meters.
    float currentPitch() const { return pitch; }
    float currentBend() const { return bend; }
    const Oscillator& oscillator(int j) const { return j == 0 ? osc1 : (j == 1 ? osc2 : osc3); }
    const LadderFilter& filter(int j) const { return j == 0 ? filter1 : filter2; }
    const Envelope& envelope(int j) const { return j == 0 ? ampEnv : (j == 1 ? filterEnv : modEnv); }
    float amplifierTarget() const { return ampTarget; }

private:
    // A mixer input's gain, ramped linearly over each block.
    struct MixChannel {
        float current = 0.0f, target = 0.0f, step = 1.0f / 32.0f;
        void mixInto(float* __restrict mix, const float* __restrict in, int n) noexcept;
        bool audible() const noexcept { return current != 0.0f || target != 0.0f; }
    };

    void startBlock(int n, const float* ext) noexcept;  // controlUpdate, then renderSources
    void controlUpdate() noexcept;
    void renderSources(int n, const float* ext) noexcept;  // mixer: oscillators to external input
    void amplify(float* out, int n) noexcept;
    void finishBlock() noexcept;
    static int clampBlock(float* out, int n) noexcept;

    VoiceParams* params;
    int rate = 88200;
    int targetNote = 60;
    float pitch = 60.0f;
    int velocity = 64;
    std::int32_t state = 0;
    float bendTarget = 0.0f, bend = 0.0f, modWheel = 0.0f, bendCoef = 0.0f;
    std::uint8_t glide = 0;
    float ampStart = 0.0f, ampTarget = 0.0f;
    float ringStart = 0.0f, ringTarget = 0.0f;
    Oscillator osc1, osc2, osc3;
    NoiseSource noise;
    LadderFilter filter1, filter2;
    MixChannel mixOsc1, mixOsc2, mixOsc3, mixNoise, mixExt;
    Envelope ampEnv, filterEnv, modEnv;
    Lfo* vibratoLfo;
    Lfo* mainLfo;
    Shaper shaper;
    std::uint8_t vectorUnit = 0;
    FloatMemo oscHz[3];
    alignas(16) float mixBuffer[kBufferSize] = {};
    alignas(16) float workA[kBufferSize] = {};
    alignas(16) float workB[kBufferSize] = {};
};
