// engine/SynthEngine.h: the synthesizer's block render: the block's settings into the shared
// voice settings, the host input up-sampled for the voices, the active renderer at the doubled
// rate, decimation to the host rate, the stereo chorus and the outputs' DC blockers. Owns every
// engine object; the settings and the events come from sources the plug-in owns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dsp/AlignedFloats.h"
#include "dsp/ChorusPair.h"
#include "dsp/DcBlocker.h"
#include "dsp/FilterNoiseSeed.h"
#include "dsp/FirResampler.h"
#include "engine/EngineEventSource.h"
#include "engine/EngineSettings.h"
#include "engine/EngineSettingsSource.h"
#include "engine/EngineVoicePass.h"
#include "engine/Lfo.h"
#include "engine/MonoRenderer.h"
#include "engine/PolyRenderer.h"
#include "engine/RandomSource.h"
#include "engine/RoundingScope.h"
#include "engine/SharedVoiceState.h"
#include "engine/Voice.h"
#include "engine/VoiceParams.h"

class SynthEngine {
public:
    static constexpr int kVoiceCount = 12;
    static constexpr int kFactor = 2;              // voices run at twice the host rate
    static constexpr int kInitialCapacity = 1200;  // host frames per pass until told otherwise
    static constexpr int kHistory = 32;            // doubled-rate input samples carried over
    // Host input beyond this is limited before it reaches the voices; the filters and
    // resamplers stay far from overflow.
    static constexpr float kInputLimit = 64.0f;

    // The resamplers at the host boundary: the live filters, which are the instrument's sound,
    // or the offline ones (same magnitude up to 18 kHz, no aliasing into the audible band).
    enum class Quality { Live, High };

    // Construction thread. Both sources outlive the engine. This and the set-up calls below
    // compute in RoundingScope::kSetUp, the render in kRender, whatever the caller's mode.
    SynthEngine(EngineSettingsSource& settings, EngineEventSource& events);
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Audio thread, parameter lock held. Writes count frames to outputs[0] and outputs[1];
    // count < 0 does nothing, count 0 only takes due events. inputs (or either channel) may
    // be null for silence; non-finite input samples count as silence. Never allocates: a
    // block longer than the buffers is rendered in passes, with the same result. Renders with
    // rounding toward negative infinity whatever the caller's mode, which it restores on return
    // (RoundingScope.h says why): the samples do not depend on the calling thread's state.
    void renderBlock(const float* const* inputs, float* const* outputs, int count);
    // Audio thread: takes the next block's settings from the source and applies them: the voice
    // settings, the chorus settings and the renderer choice. In the render's rounding.
    void updateEngine();

    // Not concurrently with renderBlock. Applies a new host rate unless it equals the one in
    // use; rates that are not finite or below 1 Hz are ignored, rates above kMaxRate clamped.
    void setSampleRate(float rate);
    // Not concurrently with renderBlock (allocates). The host's largest block: the buffers grow
    // to take it in one pass, up to what the renderers take in one pass.
    void setBlockSize(int frames);

    // Not concurrently with renderBlock; the host has the plug-in suspended (allocates). A
    // change builds the chosen path's filters afresh, the offline ones designed here.
    void setQuality(Quality q);
    Quality quality() const { return resampling; }
    // Host frames by which the chosen path delays the output beyond the live one (rounded).
    int extraDelayFrames() const;

    static constexpr float kMaxRate = 1000000.0f;

    int sampleRate() const { return hostRate; }
    int bufferFrames() const { return capacity; }
    bool isPolyActive() const { return polyActive; }
    const VoiceParams& voiceSettings() const { return voiceParams; }
    const Voice& voice(int index) const { return *voices[static_cast<std::size_t>(index)]; }

private:
    // The constructor's work, all of it (members included) inside the set-up rounding.
    SynthEngine(EngineSettingsSource& settings, EngineEventSource& events, const RoundingScope&);
    void allocateBuffers(int frames);
    // One pass of at most capacity frames, starting at frame base of the host block.
    void renderPass(const float* in0, const float* in1, float* out0, float* out1, int base, int count, bool lastPass);
    void selectRenderer();

    EngineSettingsSource& settingsSource;
    EngineEventSource& events;
    EngineSettings settings;
    VoiceParams voiceParams;
    RandomSource random;
    FilterNoiseSeed filterSeed;
    FirResampler downLeft{true, 1};
    FirResampler downRight{true, 1};
    FirResampler upsampler{false, 1};
    std::unique_ptr<FirResampler> offlineDownLeft, offlineDownRight, offlineUpsampler;
    Quality resampling = Quality::Live;
    int capacity = 0;
    AlignedFloats outL, outR;  // 2 x capacity: voice sums at the doubled rate
    AlignedFloats extUp;       // 32 + 2 x capacity: history, then the up-sampled input
    AlignedFloats extMono;     // capacity: the input mixed to mono at the host rate
    std::array<float, kHistory> extHistory{};
    static constexpr int kQuietCap = 1 << 20;
    int quietInput = 0;  // input samples in a row that were silent (up to kQuietCap)
    ChorusPair chorus;
    // Last on each output: the voices' DC (pulse widths, the diode shaper, ring modulation)
    // belongs to their sound, but past the plug-in it only costs headroom and thumps.
    DcBlocker dcLeft, dcRight;
    Lfo vibratoLfo{random};
    Lfo mainLfo{random};
    SharedVoiceState sharedState{vibratoLfo, mainLfo, voiceParams};
    std::array<std::unique_ptr<Voice>, kVoiceCount> voices;
    std::array<Voice*, kVoiceCount> enginePointers{};
    std::array<AbstractVoice*, kVoiceCount> voicePointers{};
    std::unique_ptr<EngineVoicePass> voicePass;  // both renderers' (one renders at a time)
    std::unique_ptr<PolyRenderer> polyRenderer;
    std::unique_ptr<MonoRenderer> monoRenderer;
    bool polyActive = true;
    std::int32_t hostRate = 0;  // the integer rate last applied; 0 until the host sets one
};
