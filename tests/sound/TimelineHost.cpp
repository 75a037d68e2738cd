// tests/sound/TimelineHost.cpp: the timeline cut into host blocks, each block's events in time
// order.
#include "TimelineHost.h"

#include <algorithm>
#include <cstring>

#include "host/HostError.h"

#include "frame/SynthParameterSet.h"
#include "plugin/RenderQualityCall.h"

namespace {

// The plain patch, every parameter in host order (normalized values).
const float kPlainPatch[kSynthParamCount] = {
    0.0f, 0.5f,   0.5f, 1.0f, 0.0f,              // Wave1 Saw, Tune1 0, Fine1 0, PW1 50, PWM1 0
    0.0f, 0.5f,   0.5f, 1.0f, 0.0f,              // oscillator 2, silent below
    0.0f, 0.5f,   0.5f, 1.0f, 0.0f,              // oscillator 3
    0.7f, 0.0f,   0.0f, 0.0f, 0.0f,              // VibRate, VibDepth 0, Glide 1 ms, Analog 0, VibWheel 0
    0.5f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f,        // Mix1 100, Mix2, Mix3, MixNoise, MixRMod, MixExt 0
    0.0f, 0.0f,   0.5f,                          // VCAWarm Clean, VCAVel 0, VCAAmount 100
    0.0f, 0.3f,   1.0f, 0.3f,                    // VCA attack 1 ms, decay, sustain 1, release 16 ms
    0.0f, 0.5f,   0.5f,                          // Chorus Off, CHRate, CHDepth
    1.0f, 0.0f,   0.7f, 0.0f, 0.5f, 0.0f, 0.5f,  // F1 Off, Clean, cutoff, reso, env 0, key, vel 0
    0.0f, 0.333f, 0.0f,                          // DistMode Off, DistDrive, Routing
    1.0f, 0.0f,   0.7f, 0.0f, 0.5f, 0.0f, 0.5f,  // F2 Off
    0.0f, 0.3f,   0.0f, 0.3f,                    // VCF envelope
    0.0f, 0.7f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  // LFO wave, rate, all depths 0
    0.0f, 0.3f,   1.0f, 0.3f,                    // mod envelope
    0.5f, 0.5f,   0.5f, 0.5f, 0.5f, 0.5f,        // mod depths all 0
    1.0f, 0.0f,   0.0f, 0.0f,                    // Voices 12, Poly, Stacc./Glide, Smart
    0.0f, 0.0f,   0.0f, 0.0f, 0.0f,              // chord slots off
    0.0f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

}  // namespace

TimelineHost::TimelineHost(float rate, int maxBlock, vst::intptr quality) : rateHz(rate) {
    try {
        host = std::make_unique<PluginHost>(QV_PLUGIN_PATH);
    } catch (const HostError&) {
        return;  // loaded() tells the test
    }
    host->setSampleRate(rateHz);
    host->setBlockSize(maxBlock);
    if (quality != 0) host->requestQuality(quality == kQualityHigh);
    host->resume();
}

TimelineHost::~TimelineHost() = default;

void TimelineHost::loadPlainPatch(int wave1) {
    for (int i = 0; i < kSynthParamCount; ++i) setParameter(i, kPlainPatch[i]);
    setStep(kWave1, wave1, 3);
}

void TimelineHost::setParameter(int index, float normalized) {
    // As given: the tests also send what a careful host would screen out.
    vst::AEffect* effect = host->rawEffect();
    effect->setParameter(effect, index, normalized);
}

void TimelineHost::midi(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2) {
    pending.push_back({frame, status, data1, data2});
}

void TimelineHost::pitchBend(std::int64_t frame, int value) {
    const int raw = value + 8192;
    midi(frame, 0xE0, static_cast<unsigned char>(raw & 0x7F), static_cast<unsigned char>(raw >> 7));
}

StereoAudio TimelineHost::render(int frames, int blockFrames, const std::vector<float>* input) {
    return render(frames, std::vector<int>{blockFrames}, input);
}

StereoAudio TimelineHost::render(int frames, const std::vector<int>& blockSizes, const std::vector<float>* input) {
    StereoAudio out;
    out.left.assign(static_cast<std::size_t>(frames), 0.0f);
    out.right.assign(static_cast<std::size_t>(frames), 0.0f);
    std::size_t next = 0;
    for (int done = 0; done < frames;) {
        const int n = std::min(blockSizes[next++ % blockSizes.size()], frames - done);
        renderBlock(out.left.data() + done, out.right.data() + done, input ? input->data() + done : nullptr, n);
        done += n;
    }
    return out;
}

void TimelineHost::renderBlock(float* left, float* right, const float* input, int frames) {
    // The events of this block, with offsets inside it.
    blockEvents.clear();
    std::vector<TimedMidi> later;
    for (const TimedMidi& m : pending) {
        if (m.frame < position + frames) {
            BlockMidiEvent e;
            e.frameOffset = static_cast<int>(std::max<std::int64_t>(0, m.frame - position));
            e.bytes[0] = m.status;
            e.bytes[1] = m.data1;
            e.bytes[2] = m.data2;
            blockEvents.push_back(e);
        } else {
            later.push_back(m);
        }
    }
    pending.swap(later);
    // Hosts deliver a block's events in time order; the plug-in takes them as they come.
    std::stable_sort(blockEvents.begin(), blockEvents.end(),
                     [](const BlockMidiEvent& a, const BlockMidiEvent& b) { return a.frameOffset < b.frameOffset; });
    std::vector<float> silence;
    if (!input) {
        silence.assign(static_cast<std::size_t>(frames), 0.0f);
        input = silence.data();
    }
    // Hosts hand over writable buffers; ours are copies so the caller's input stays as it was.
    std::vector<float> in0(input, input + frames), in1(input, input + frames);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {left, right};
    host->processBlock(blockEvents, inputs, outputs, frames);
    position += frames;
}
