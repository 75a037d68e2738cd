// tools/render/Renderer.h: plays a song through a hosted plug-in, block by block, and hands the
// audio to a sink: events at their sample positions, the plug-in's delay trimmed, a release
// tail that ends early once the output has gone quiet.
#pragma once

#include "tools/render/MidiSong.h"
#include "host/PluginHost.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <vector>

class AudioFileReader;

struct RenderSettings {
    double sampleRate = 44100.0;
    int blockSize = 512;  // the fixed size, or the largest one when randomBlocks
    bool randomBlocks = false;
    std::uint32_t seed = 1;
    double tailSeconds = 5.0;     // longest tail after the song's end
    bool compensateDelay = true;  // drop the plug-in's initial delay from the start
    bool progress = false;        // draw a progress bar on stderr
    // When set and non-zero (a signal handler's flag), the render stops with a RenderError.
    const volatile std::sig_atomic_t* stop = nullptr;
};

struct RenderResult {
    std::int64_t frames = 0;
    std::vector<double> peak;  // per channel, linear
    std::vector<double> rms;   // per channel, linear
    double wallSeconds = 0.0;
};

class Renderer {
public:
    // The tail stops after this long below kSilence on every channel.
    static constexpr double kSilenceSeconds = 0.2;
    static constexpr float kSilence = 3.1623e-5f;  // -90 dBFS
    static constexpr double kFadeSeconds = 0.02;   // fade-out where the longest tail ends

    // Receives interleaved frames of outputChannels() samples.
    using Sink = std::function<void(const float* interleaved, std::int64_t frames)>;

    Renderer(PluginHost& host, const RenderSettings& settings);
    // At most two: the plug-in's first outputs.
    int outputChannels() const;
    // The events with their sample positions; notes still held (or a sustain pedal still down)
    // at the song's end are released there, so the tail can fade. Overlapping copies of a pitch
    // end with the last of them (the plug-in has one note per pitch).
    static std::vector<std::pair<std::int64_t, BlockMidiEvent>> schedule(const MidiSong& song, double sampleRate);
    // The plug-in must be set up and resumed. input may be null.
    RenderResult render(const MidiSong& song, const AudioFileReader* input, const Sink& sink);

private:
    PluginHost& host;
    RenderSettings settings;
};
