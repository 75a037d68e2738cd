// tools/validate/Rig.cpp: the validator's plug-in bench.
#include "tools/validate/Rig.h"

#include "tools/validate/CheckRunner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

// Sets the rate and maximum block size on the host before anything else. With start false the
// instance is left suspended, which the lifecycle and dispatch checks rely on.
Rig::Rig(const std::string& path, double rate, int maxBlock, bool start)
    : pluginHost(path),
      rateHz(rate),
      blockMax(maxBlock) {
    pluginHost.setSampleRate(rate);
    pluginHost.setBlockSize(maxBlock);
    if (start) pluginHost.resume();
}

// Calls the effect's dispatcher directly with all five arguments, bypassing the PluginHost
// wrappers.
vst::intptr Rig::dispatch(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) {
    vst::AEffect* e = raw();
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Suspends first, so the new rate and block size reach the plug-in only while it is suspended,
// then resumes. rateHz and blockMax feed run and runToSilence.
void Rig::configure(double rate, int maxBlock) {
    pluginHost.suspend();
    rateHz = rate;
    blockMax = maxBlock;
    pluginHost.setSampleRate(rate);
    pluginHost.setBlockSize(maxBlock);
    pluginHost.resume();
}

void Rig::midi(int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // Only note-ons with nonzero velocity are remembered, keyed as channel × 128 + note: note 64
    // with status 0x93 is 3 × 128 + 64 = 448. Note offs do not remove keys, so allNotesOff
    // releases every key started since the last clear.
    if ((status & 0xF0) == 0x90 && data2 > 0) sounding.insert((status & 0x0F) * 128 + (data1 & 0x7F));
    BlockMidiEvent e;
    e.frameOffset = offset;
    e.bytes[0] = status;
    e.bytes[1] = data1;
    e.bytes[2] = data2;
    pending.push_back(e);
}

void Rig::chord(int offset, const std::vector<int>& notes, int velocity) {
    for (int n : notes) midi(offset, 0x90, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(velocity));
}

void Rig::allNotesOff(int offset) {
    // As a host does on stop: a note off for every note it started, then the controllers.
    for (int key : sounding)
        midi(offset, static_cast<std::uint8_t>(0x80 | (key / 128)), static_cast<std::uint8_t>(key % 128), 0);
    sounding.clear();
    // Then, on all 16 channels: sustain pedal off (controller 64), all sound off (120) and all
    // notes off (123).
    for (int ch = 0; ch < 16; ++ch) {
        midi(offset, static_cast<std::uint8_t>(0xB0 | ch), 64, 0);
        midi(offset, static_cast<std::uint8_t>(0xB0 | ch), 120, 0);
        midi(offset, static_cast<std::uint8_t>(0xB0 | ch), 123, 0);
    }
}

void Rig::sendEvents() {
    pluginHost.sendEvents(pending);
}

void Rig::setInputNoise(float level) {
    inputNoise = level;
}

float Rig::block(int frames, bool accumulating) {
    const vst::AEffect& e = pluginHost.effect();
    // Buffers hold at least one frame even for a zero-frame block, so the data() pointers handed
    // to the plug-in are always valid.
    const size_t n = static_cast<size_t>(std::max(frames, 1));
    in.resize(static_cast<size_t>(e.numInputs));
    out.resize(static_cast<size_t>(e.numOutputs));
    inPointers.resize(in.size());
    outPointers.resize(out.size());
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (size_t c = 0; c < in.size(); ++c) {
        in[c].assign(n, 0.0f);
        if (inputNoise > 0.0f) {
            for (auto& s : in[c]) s = inputNoise * dist(noise);
        }
        inPointers[c] = in[c].data();
    }
    for (size_t c = 0; c < out.size(); ++c) {
        out[c].assign(n, 0.0f);
        outPointers[c] = out[c].data();
    }
    // Offsets past the block belong to its last frame.
    for (auto& ev : pending) ev.frameOffset = std::clamp(ev.frameOffset, 0, std::max(frames - 1, 0));
    // With accumulating set and a process entry present, events go out separately and the
    // accumulating process call adds into the zeroed outputs. Otherwise processBlock takes the
    // events and buffers together.
    if (accumulating && e.process) {
        if (!pending.empty()) sendEvents();
        raw()->process(raw(), inPointers.data(), outPointers.data(), frames);
    } else {
        pluginHost.processBlock(pending, inPointers.data(), outPointers.data(), frames);
    }
    pending.clear();
    lastBlock = frames;
    float peak = 0.0f;
    for (size_t c = 0; c < out.size(); ++c) {
        for (int i = 0; i < frames; ++i) {
            const float s = out[c][static_cast<size_t>(i)];
            if (!std::isfinite(s)) {
                throw CheckFailure("output channel " + std::to_string(c) + " frame " + std::to_string(i) +
                                   " is not finite (block of " + std::to_string(frames) + ")");
            }
            peak = std::max(peak, std::fabs(s));
        }
    }
    // highest is raised before the limit test, so highestPeak includes the block that fails it.
    highest = std::max(highest, peak);
    if (peak > peakLimit) {
        throw CheckFailure("output peak " + std::to_string(20.0 * std::log10(peak)) + " dBFS is above " +
                           std::to_string(20.0 * std::log10(peakLimit)) + " dBFS (block of " + std::to_string(frames) +
                           ")");
    }
    // The tape is interleaved frame by frame: with two outputs it holds frame 0 of channel 0,
    // frame 0 of channel 1, frame 1 of channel 0, and so on.
    if (recording) {
        for (int i = 0; i < frames; ++i) {
            for (size_t c = 0; c < out.size(); ++c) tape.push_back(out[c][static_cast<size_t>(i)]);
        }
    }
    return peak;
}

// Renders seconds × rate frames in blocks of the given size (blockMax when 0 or less), with a
// short last block. For example, 0.2 s at 44100 Hz in 512-frame blocks is 8820 frames: 17 full
// blocks and one of 116.
float Rig::run(double seconds, int frames) {
    if (frames <= 0) frames = blockMax;
    const auto total = static_cast<long long>(seconds * rateHz);
    float peak = 0.0f;
    for (long long done = 0; done < total;) {
        const int n = static_cast<int>(std::min<long long>(frames, total - done));
        peak = std::max(peak, block(n));
        done += n;
    }
    return peak;
}

// Renders blocks of min(blockMax, 4096) frames until a full second passes with every block's peak
// below silenceLevel. It returns when the last loud block ended: at 44100 Hz with 512-frame blocks
// and the last loud block ending at frame 1024, it stops at frame 45568 and returns about 0.023 s.
// Reaching limitSeconds first fails the check.
double Rig::runToSilence(double limitSeconds, float silenceLevel) {
    const auto second = static_cast<long long>(rateHz);
    const int frames = std::max(1, std::min(blockMax, 4096));
    long long done = 0, quietSince = 0;
    float peakThisSecond = 0.0f;
    const auto limit = static_cast<long long>(limitSeconds * rateHz);
    while (done < limit) {
        const float peak = block(frames);
        done += frames;
        if (peak >= silenceLevel) quietSince = done;
        peakThisSecond = std::max(peakThisSecond, peak);
        if (done - quietSince >= second) return static_cast<double>(quietSince) / rateHz;
    }
    throw CheckFailure("still sounding " + std::to_string(static_cast<int>(limitSeconds)) +
                       " s after all notes off (peak " + std::to_string(peakThisSecond) + ")");
}
