// tests/sound/PluginHost.cpp: library loading, dispatcher calls and block rendering.
#include "PluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "frame/SynthParameterSet.h"
#include "plugin/RenderQualityCall.h"

namespace {

vst::intptr VSTCALL hostCallback(vst::AEffect*, std::int32_t opcode, std::int32_t, vst::intptr,
                                 void*, float) {
    switch (opcode) {
    case vst::kHostVersion: return 2400;
    case vst::kHostWantMidi: return 1;
    default: return 0;
    }
}

vst::EntryProc entryPoint() {
    // Kept loaded for the whole run, like a host that never unloads a plug-in it used.
    static void* library = dlopen(QV_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    return reinterpret_cast<vst::EntryProc>(dlsym(library, "VSTPluginMain"));
}

// The plain patch, every parameter in host order (normalized values).
const float kPlainPatch[kSynthParamCount] = {
    0.0f, 0.5f, 0.5f, 1.0f, 0.0f,   // Wave1 Saw, Tune1 0, Fine1 0, PW1 50, PWM1 0
    0.0f, 0.5f, 0.5f, 1.0f, 0.0f,   // oscillator 2, silent below
    0.0f, 0.5f, 0.5f, 1.0f, 0.0f,   // oscillator 3
    0.7f, 0.0f, 0.0f, 0.0f, 0.0f,   // VibRate, VibDepth 0, Glide 1 ms, Analog 0, VibWheel 0
    0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  // Mix1 100, Mix2, Mix3, MixNoise, MixRMod, MixExt 0
    0.0f, 0.0f, 0.5f,                // VCAWarm Clean, VCAVel 0, VCAAmount 100
    0.0f, 0.3f, 1.0f, 0.3f,          // VCA attack 1 ms, decay, sustain 1, release 16 ms
    0.0f, 0.5f, 0.5f,                // Chorus Off, CHRate, CHDepth
    1.0f, 0.0f, 0.7f, 0.0f, 0.5f, 0.0f, 0.5f,  // F1 Off, Clean, cutoff, reso, env 0, key, vel 0
    0.0f, 0.333f, 0.0f,              // DistMode Off, DistDrive, Routing
    1.0f, 0.0f, 0.7f, 0.0f, 0.5f, 0.0f, 0.5f,  // F2 Off
    0.0f, 0.3f, 0.0f, 0.3f,          // VCF envelope
    0.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  // LFO wave, rate, all depths 0
    0.0f, 0.3f, 1.0f, 0.3f,          // mod envelope
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,  // mod depths all 0
    1.0f, 0.0f, 0.0f, 0.0f,          // Voices 12, Poly, Stacc./Glide, Smart
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,    // chord slots off
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
};

}  // namespace

PluginHost::PluginHost(float rate, int maxBlock, vst::intptr quality) : rateHz(rate) {
    vst::EntryProc entry = entryPoint();
    if (!entry) return;
    effect = entry(hostCallback);
    if (!effect) return;
    effect->dispatcher(effect, vst::kEffOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::kEffSetSampleRate, 0, 0, nullptr, rateHz);
    effect->dispatcher(effect, vst::kEffSetBlockSize, 0, maxBlock, nullptr, 0.0f);
    if (quality != 0) effect->dispatcher(effect, vst::kEffVendorSpecific, kRenderQualityCall, quality, nullptr, 0.0f);
    effect->dispatcher(effect, vst::kEffMainsChanged, 0, 1, nullptr, 0.0f);
}

PluginHost::~PluginHost() {
    if (!effect) return;
    effect->dispatcher(effect, vst::kEffMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::kEffClose, 0, 0, nullptr, 0.0f);
}

void PluginHost::loadPlainPatch(int wave1) {
    for (int i = 0; i < kSynthParamCount; ++i) setParameter(i, kPlainPatch[i]);
    setStep(kWave1, wave1, 3);
}

void PluginHost::setParameter(int index, float normalized) {
    effect->setParameter(effect, index, normalized);
}

void PluginHost::midi(std::int64_t frame, unsigned char status, unsigned char data1,
                      unsigned char data2) {
    pending.push_back({frame, status, data1, data2});
}

void PluginHost::pitchBend(std::int64_t frame, int value) {
    const int raw = value + 8192;
    midi(frame, 0xE0, static_cast<unsigned char>(raw & 0x7F), static_cast<unsigned char>(raw >> 7));
}

StereoAudio PluginHost::render(int frames, int blockFrames, const std::vector<float>* input) {
    return render(frames, std::vector<int>{blockFrames}, input);
}

StereoAudio PluginHost::render(int frames, const std::vector<int>& blockSizes,
                               const std::vector<float>* input) {
    StereoAudio out;
    out.left.assign(static_cast<std::size_t>(frames), 0.0f);
    out.right.assign(static_cast<std::size_t>(frames), 0.0f);
    std::size_t next = 0;
    for (int done = 0; done < frames;) {
        const int n = std::min(blockSizes[next++ % blockSizes.size()], frames - done);
        renderBlock(out.left.data() + done, out.right.data() + done,
                    input ? input->data() + done : nullptr, n);
        done += n;
    }
    return out;
}

void PluginHost::renderBlock(float* left, float* right, const float* input, int frames) {
    // The events of this block, with offsets inside it.
    std::vector<vst::VstMidiEvent> events;
    std::vector<TimedMidi> later;
    for (const TimedMidi& m : pending) {
        if (m.frame < position + frames) {
            vst::VstMidiEvent e{};
            e.type = vst::kEventMidi;
            e.byteSize = sizeof(vst::VstMidiEvent);
            e.deltaFrames = static_cast<std::int32_t>(std::max<std::int64_t>(0, m.frame - position));
            e.midiData[0] = static_cast<char>(m.status);
            e.midiData[1] = static_cast<char>(m.data1);
            e.midiData[2] = static_cast<char>(m.data2);
            events.push_back(e);
        } else {
            later.push_back(m);
        }
    }
    pending.swap(later);
    // Hosts deliver a block's events in time order; the plug-in takes them as they come.
    std::stable_sort(events.begin(), events.end(), [](const vst::VstMidiEvent& a, const vst::VstMidiEvent& b) {
        return a.deltaFrames < b.deltaFrames;
    });
    if (!events.empty()) {
        std::vector<unsigned char> list(sizeof(vst::VstEvents) + events.size() * sizeof(vst::VstEvent*));
        auto* header = reinterpret_cast<vst::VstEvents*>(list.data());
        header->numEvents = static_cast<std::int32_t>(events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            header->events[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        effect->dispatcher(effect, vst::kEffProcessEvents, 0, 0, header, 0.0f);
    }
    std::vector<float> silence;
    if (!input) {
        silence.assign(static_cast<std::size_t>(frames), 0.0f);
        input = silence.data();
    }
    // Hosts hand over writable buffers; ours are copies so the caller's input stays as it was.
    std::vector<float> in0(input, input + frames), in1(input, input + frames);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {left, right};
    effect->processReplacing(effect, inputs, outputs, frames);
    position += frames;
}
