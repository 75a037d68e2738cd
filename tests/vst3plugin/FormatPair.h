// tests/vst3plugin/FormatPair.h: the same instrument through both formats: the VST 3 bundle in
// our VST 3 host, the VST 2 library in our VST 2 host, set up alike and fed the same MIDI (as
// MIDI bytes to VST 2, as notes and mapped controller parameters to VST 3), so their outputs can
// be compared sample for sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst3/Vst3Abi.h"
#include "host/PluginHost.h"
#include "host/Vst3Host.h"

// One MIDI message at a frame of the whole render.
struct Hit {
    // Frame counts from the start of the whole render, not from a block; each renderer picks the
    // hits whose frame falls inside its current block and turns the frame into an offset within
    // that block.
    int frame;
    int status;  // 0x90, 0x80, 0xB0, 0xD0, 0xE0 (channel 0)
    int data1;
    int data2;
};

// With the defaults, 22050 frames at 44100 Hz is half a second; offline selects kOffline for VST 3
// and the quality request for VST 2.
struct RenderSetup {
    double rate = 44100.0;
    int block = 512;
    bool offline = false;
    int program = 0;
    int frames = 22050;
};

// Returns the first parameter flagged as the program change, or kNoParamId if none is, which
// renderVst3 then passes on as it is.
inline vst3::ParamID programParameter(Vst3Host& host) {
    for (const vst3::ParameterInfo& p : host.parameters())
        if (p.flags & vst3::ParameterInfo::kIsProgramChange) return p.id;
    return vst3::kNoParamId;
}

// Interleaved stereo from the VST 3 build.
inline std::vector<float> renderVst3(Vst3Host& host, const RenderSetup& s, const std::vector<Hit>& hits) {
    // The program is set before setup and start, normalised over 127: program 17 gives 17 / 127 ≈
    // 0.1339.
    host.controller()->setParamNormalized(programParameter(host), s.program / 127.0);
    host.setup(s.rate, s.block, s.offline ? vst3::kOffline : vst3::kRealtime);
    host.start();
    std::vector<float> out(static_cast<size_t>(s.frames) * 2);
    std::vector<float> left(static_cast<size_t>(s.block)), right(static_cast<size_t>(s.block));
    for (int done = 0; done < s.frames;) {
        // The last block may be shorter: 22050 frames in blocks of 512 are 43 full blocks (22016
        // frames) and then 34.
        const int n = std::min(s.block, s.frames - done);
        std::vector<Vst3Note> notes;
        std::vector<Vst3Point> points;
        for (const Hit& h : hits) {
            // Every block scans all hits; a hit at or past s.frames is never sent.
            if (h.frame < done || h.frame >= done + n) continue;
            const int at = h.frame - done;
            switch (h.status) {
                // A note-on with velocity 0 becomes a note off, as it is in MIDI.
                case 0x90: notes.push_back({at, h.data1, h.data2 / 127.0f, h.data2 > 0}); break;
                case 0x80: notes.push_back({at, h.data1, 0.0f, false}); break;
                case 0xB0: points.push_back({host.midiAssignment(0, h.data1), at, h.data2 / 127.0}); break;
                // Channel pressure carries its value in the first data byte, so data1 is the
                // pressure here.
                case 0xD0: points.push_back({host.midiAssignment(0, vst3::kAfterTouch), at, h.data1 / 127.0}); break;
                case 0xE0:
                    points.push_back(
                        {host.midiAssignment(0, vst3::kPitchBend), at, (h.data2 * 128 + h.data1) / 16383.0});
                    break;
                default: break;
            }
        }
        float* channels[2] = {left.data(), right.data()};
        host.process(notes, points, channels, n);
        for (int i = 0; i < n; ++i) {
            // Frame i of the render goes to out[2i] for left and out[2i + 1] for right.
            out[static_cast<size_t>(done + i) * 2] = left[static_cast<size_t>(i)];
            out[static_cast<size_t>(done + i) * 2 + 1] = right[static_cast<size_t>(i)];
        }
        done += n;
    }
    host.stop();
    return out;
}

// Interleaved stereo from the VST 2 build.
inline std::vector<float> renderVst2(PluginHost& host, const RenderSetup& s, const std::vector<Hit>& hits) {
    host.setProgram(s.program);
    host.setSampleRate(s.rate);
    host.setBlockSize(s.block);
    // This is the VST 2 side's counterpart of the VST 3 process mode chosen in renderVst3.
    host.requestQuality(s.offline);
    host.resume();
    std::vector<float> out(static_cast<size_t>(s.frames) * 2);
    std::vector<float> left(static_cast<size_t>(s.block)), right(static_cast<size_t>(s.block));
    std::vector<float> silence(static_cast<size_t>(s.block), 0.0f);
    for (int done = 0; done < s.frames;) {
        const int n = std::min(s.block, s.frames - done);
        std::vector<BlockMidiEvent> events;
        for (const Hit& h : hits) {
            if (h.frame < done || h.frame >= done + n) continue;
            BlockMidiEvent e;
            e.frameOffset = h.frame - done;
            e.bytes[0] = static_cast<std::uint8_t>(h.status);
            e.bytes[1] = static_cast<std::uint8_t>(h.data1);
            e.bytes[2] = static_cast<std::uint8_t>(h.data2);
            events.push_back(e);
        }
        // Zeroed before each block so the input starts every block silent; one buffer serves as
        // both input channels.
        std::fill(silence.begin(), silence.end(), 0.0f);
        float* inputs[2] = {silence.data(), silence.data()};
        float* outputs[2] = {left.data(), right.data()};
        host.processBlock(events, inputs, outputs, n);
        for (int i = 0; i < n; ++i) {
            out[static_cast<size_t>(done + i) * 2] = left[static_cast<size_t>(i)];
            out[static_cast<size_t>(done + i) * 2 + 1] = right[static_cast<size_t>(i)];
        }
        done += n;
    }
    host.suspend();
    return out;
}

inline double peak(const std::vector<float>& s) {
    double p = 0.0;
    for (float x : s) p = std::max(p, static_cast<double>(std::fabs(x)));
    return p;
}

// The first sample where the two differ, or -1.
inline long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Vectors of different lengths count as differing at the first sample.
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}
