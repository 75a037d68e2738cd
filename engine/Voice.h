// engine/Voice.h: one note's synthesis at the doubled rate: three oscillators, noise, ring
// modulation and the external input feed a mixer, then the filter/shaper stage in the chosen
// routing, then the clean or warm amplifier; one mono control block per render.
#pragma once

#include <cstdint>

#include "dsp/FilterNoiseSeed.h"
#include "dsp/LadderFilter.h"
#include "dsp/Shaper.h"
#include "engine/AbstractVoice.h"
#include "engine/Envelope.h"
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
    void blockUpdate() override;
    // n <= kMaxBlock (longer requests leave out[kMaxBlock..n-1] silent).
    void render(float* out, int n, const float* ext) override;
    void idleTick() override;

    // Read access for tests and meters.
    float currentPitch() const { return pitch; }
    float currentBend() const { return bend; }
    const Oscillator& oscillator(int j) const { return j == 0 ? osc1 : (j == 1 ? osc2 : osc3); }
    const LadderFilter& filter(int j) const { return j == 0 ? filter1 : filter2; }
    const Envelope& envelope(int j) const { return j == 0 ? ampEnv : (j == 1 ? filterEnv : modEnv); }
    float amplifierTarget() const { return ampTarget; }

    // The envelope coefficients computed last (voice 0's block update) and what from.
    struct EnvelopeMemo {
        EnvelopeTimes times;
        std::int32_t rate = 0;
        float step = 0.0f;
        float attack = 0.0f, decay = 0.0f, release = 0.0f;
        bool valid = false;
    };

private:
    friend class VoiceBank;

    // The last result of a costly function of one float (exp, pow) and its argument: held
    // notes and settings that stand still ask for the same value block after block.
    struct FloatMemo {
        float from = 0.0f, to = 0.0f;
        bool valid = false;
        template <typename F>
        float of(float x, F f) noexcept {
            if (!(valid && x == from)) {
                from = x, to = f(x), valid = true;
            }
            return to;
        }
    };  // runs the filter/shaper stage of many voices at once

    // A mixer input's gain, ramped linearly over each block.
    struct MixChannel {
        float current = 0.0f, target = 0.0f, step = 1.0f / 32.0f;
        void mixInto(float* __restrict mix, const float* __restrict in, int n) noexcept;
        bool audible() const noexcept { return current != 0.0f || target != 0.0f; }
    };

    void controlUpdate() noexcept;
    void renderSources(int n, const float* ext) noexcept;  // mixer: oscillators to external input
    void amplify(float* out, int n) noexcept;
    // The amplifier's gain at the block's first sample and its step per sample (n > 0).
    void amplifierRamp(int n, float& start, float& step) const noexcept;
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
    EnvelopeMemo envelopeMemo[3];
    FloatMemo vibratoHz, lfoHz, oscHz[3];
    alignas(16) float mixBuffer[kBufferSize] = {};
    alignas(16) float workA[kBufferSize] = {};
    alignas(16) float workB[kBufferSize] = {};
};
