// tests/sound/TimelineHost.h: the sound tests' host: the shared PluginHost playing the built
// plug-in along a timeline of MIDI at absolute frames, cut into host blocks, collecting the audio.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/vst/VstAbi.h"
#include "host/PluginHost.h"

struct StereoAudio {
    std::vector<float> left, right;
};

// One MIDI message at an absolute frame of the rendering.
struct TimedMidi {
    std::int64_t frame;
    unsigned char status, data1, data2;
};

class TimelineHost {
public:
    // Loads the library (kept loaded for the run) and opens an instance at rateHz, announcing
    // maxBlock as the block size, then switches it on. quality, when not 0, is sent as the
    // render-quality call just before (kQualityLive or kQualityHigh).
    explicit TimelineHost(float rateHz = 44100.0f, int maxBlock = 512, vst::intptr quality = 0);
    ~TimelineHost();
    TimelineHost(const TimelineHost&) = delete;
    TimelineHost& operator=(const TimelineHost&) = delete;

    bool loaded() const { return host != nullptr; }
    vst::AEffect* aeffect() { return host ? host->rawEffect() : nullptr; }
    float rate() const { return rateHz; }

    // A neutral patch: one plain oscillator (wave index of "Wave1"), no drift, filters, shaper,
    // chorus or modulation, instant attack, full sustain, short release, Poly with 12 voices.
    void loadPlainPatch(int wave1 = 0);
    void setParameter(int index, float normalized);
    // Stepped parameter by step index: step / (steps - 1 ... ) over 0..maxStep.
    void setStep(int index, int step, int maxStep) {
        setParameter(index, static_cast<float>(step) / static_cast<float>(maxStep));
    }

    // MIDI at an absolute frame of the next render calls (frames count from the first render).
    void midi(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2);
    void noteOn(std::int64_t frame, int note, int velocity = 100) {
        midi(frame, 0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity));
    }
    void noteOff(std::int64_t frame, int note) { midi(frame, 0x80, static_cast<unsigned char>(note), 0); }
    // value -8192..8191.
    void pitchBend(std::int64_t frame, int value);

    // Renders frames in host blocks of blockFrames (or of the sizes in blockSizes, cycled),
    // passing each event in the block that contains its frame. input, when given, is the same
    // signal for both input channels, at least frames long.
    StereoAudio render(int frames, int blockFrames, const std::vector<float>* input = nullptr);
    StereoAudio render(int frames, const std::vector<int>& blockSizes, const std::vector<float>* input = nullptr);

private:
    void renderBlock(float* left, float* right, const float* input, int frames);

    std::unique_ptr<PluginHost> host;
    float rateHz;
    std::int64_t position = 0;  // frames rendered so far
    std::vector<TimedMidi> pending;
    std::vector<BlockMidiEvent> blockEvents;
};
