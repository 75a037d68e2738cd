// tools/render/Renderer.cpp: the render loop.
#include "tools/render/Renderer.h"

#include "tools/render/AudioFileReader.h"
#include "tools/render/RenderError.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

void drawProgress(double fraction, double seconds, bool tail) {
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kWidth);
    std::fprintf(stderr, "\r[%s%s] %3d%% %7.1f s%s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(),
                 static_cast<int>(fraction * 100.0), seconds, tail ? " (tail)" : "       ");
    std::fflush(stderr);
}

}  // namespace

Renderer::Renderer(PluginHost& host, const RenderSettings& settings) : host(host), settings(settings) {}

int Renderer::outputChannels() const { return std::min(host.effect().numOutputs, 2); }

std::vector<std::pair<std::int64_t, BlockMidiEvent>> Renderer::schedule(const MidiSong& song, double sampleRate) {
    std::vector<std::pair<std::int64_t, BlockMidiEvent>> out;
    // Copies of a pitch that overlap (in one part, or in parts merged onto the one instrument)
    // share the plug-in's one note of that pitch: a note-on retriggers it, and only the note-off
    // of the last copy still held reaches the plug-in, so the note lasts as long as the file says.
    int held[128] = {};
    bool pedal = false;
    for (const TimedMidiEvent& e : song.events) {
        const std::uint8_t kind = e.bytes[0] & 0xF0;
        const int note = e.bytes[1] & 0x7F;
        const bool noteOff = kind == 0x80 || (kind == 0x90 && e.bytes[2] == 0);
        if (noteOff && held[note] > 1) {
            --held[note];
            continue;
        }
        BlockMidiEvent b;
        std::copy(e.bytes, e.bytes + 3, b.bytes);
        out.emplace_back(std::llround(e.seconds * sampleRate), b);
        if (kind == 0x90 && e.bytes[2] > 0) ++held[note];
        else if (noteOff && held[note] > 0) --held[note];
        else if (kind == 0xB0 && e.bytes[1] == 64) pedal = e.bytes[2] >= 64;
        else if (kind == 0xB0 && (e.bytes[1] == 123 || e.bytes[1] == 120)) std::fill(held, held + 128, 0);
    }
    const std::int64_t end = std::llround(song.endSeconds * sampleRate);
    if (pedal) out.emplace_back(end, BlockMidiEvent{0, {0xB0, 64, 0}});
    for (int note = 0; note < 128; ++note) {
        if (held[note] > 0) out.emplace_back(end, BlockMidiEvent{0, {0x80, static_cast<std::uint8_t>(note), 0}});
    }
    return out;
}

RenderResult Renderer::render(const MidiSong& song, const AudioFileReader* input, const Sink& sink) {
    const auto started = std::chrono::steady_clock::now();
    const vst::AEffect& effect = host.effect();
    const int channels = outputChannels();
    const int maxBlock = std::max(1, settings.blockSize);
    const std::int64_t delay = settings.compensateDelay ? std::max(0, effect.initialDelay) : 0;
    const std::int64_t songEnd = std::llround(song.endSeconds * settings.sampleRate);
    const std::int64_t tailEnd = songEnd + std::llround(settings.tailSeconds * settings.sampleRate);
    const std::int64_t silenceNeeded = std::max<std::int64_t>(1, std::llround(kSilenceSeconds * settings.sampleRate));
    const auto events = schedule(song, settings.sampleRate);

    // Every plug-in gets at least two input and two output buffers, however few it declares.
    const int inputCount = std::max(2, effect.numInputs);
    const int outputCount = std::max(2, effect.numOutputs);
    std::vector<std::vector<float>> inBuffers(static_cast<std::size_t>(inputCount), std::vector<float>(static_cast<std::size_t>(maxBlock)));
    std::vector<std::vector<float>> outBuffers(static_cast<std::size_t>(outputCount), std::vector<float>(static_cast<std::size_t>(maxBlock)));
    std::vector<float*> inputs, outputs;
    for (auto& b : inBuffers) inputs.push_back(b.data());
    for (auto& b : outBuffers) outputs.push_back(b.data());
    std::vector<float> interleaved(static_cast<std::size_t>(maxBlock * channels));
    std::vector<BlockMidiEvent> blockEvents;

    std::mt19937 random(settings.seed);
    std::uniform_int_distribution<int> blockSizes(1, maxBlock);
    RenderResult result;
    result.peak.assign(static_cast<std::size_t>(channels), 0.0);
    std::vector<double> sumSquares(static_cast<std::size_t>(channels), 0.0);

    // A tail cut off at its longest fades over its last moments instead of ending in a click.
    const std::int64_t fadeFrames = std::max<std::int64_t>(1, std::llround(kFadeSeconds * settings.sampleRate));
    auto fade = [&](std::int64_t frame) {
        const std::int64_t left = tailEnd - frame;
        return left >= fadeFrames || frame < songEnd ? 1.0f : static_cast<float>(left) / static_cast<float>(fadeFrames);
    };
    std::size_t nextEvent = 0;
    std::int64_t position = 0;  // plug-in frames rendered so far
    std::int64_t written = 0;   // output frames handed to the sink
    std::int64_t quietRun = 0;
    bool finished = false;
    auto lastDraw = started;
    while (!finished) {
        const int frames = settings.randomBlocks ? blockSizes(random) : maxBlock;
        blockEvents.clear();
        while (nextEvent < events.size() && events[nextEvent].first < position + frames) {
            BlockMidiEvent e = events[nextEvent].second;
            e.frameOffset = static_cast<int>(std::max<std::int64_t>(0, events[nextEvent].first - position));
            blockEvents.push_back(e);
            ++nextEvent;
        }
        if (input) input->read(position, inputs[0], inputs[1], frames);
        host.processBlock(blockEvents, inputs.data(), outputs.data(), frames);

        int keep = 0;  // frames of this block that go to the output
        int first = 0;
        for (int i = 0; i < frames; ++i) {
            const std::int64_t frame = position + i - delay;
            if (frame < 0) {
                first = i + 1;
                continue;
            }
            if (frame >= songEnd) {
                if (frame >= tailEnd) {
                    finished = true;
                    break;
                }
                bool quiet = true;
                for (int c = 0; c < channels; ++c) quiet = quiet && std::fabs(outputs[c][i]) <= kSilence;
                quietRun = quiet ? quietRun + 1 : 0;
            }
            ++keep;
            if (quietRun >= silenceNeeded) {
                finished = true;
                break;
            }
        }
        for (int i = 0; i < keep; ++i) {
            for (int c = 0; c < channels; ++c) {
                float v = outputs[c][first + i] * fade(written + i);
                if (!std::isfinite(v)) v = 0.0f;  // a broken plug-in must not poison the file
                interleaved[static_cast<std::size_t>(i * channels + c)] = v;
                result.peak[static_cast<std::size_t>(c)] = std::max(result.peak[static_cast<std::size_t>(c)], static_cast<double>(std::fabs(v)));
                sumSquares[static_cast<std::size_t>(c)] += static_cast<double>(v) * v;
            }
        }
        if (settings.stop && *settings.stop) {
            if (settings.progress) std::fputc('\n', stderr);
            throw RenderError("interrupted");
        }
        if (keep > 0) sink(interleaved.data(), keep);
        written += keep;
        position += frames;

        if (settings.progress) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastDraw > std::chrono::milliseconds(100) || finished) {
                lastDraw = now;
                const double fraction = songEnd > 0 ? static_cast<double>(written) / songEnd : 1.0;
                drawProgress(std::min(fraction, 1.0), written / settings.sampleRate, written > songEnd);
            }
        }
    }
    if (settings.progress) std::fprintf(stderr, "\r%72s\r", "");

    result.frames = written;
    for (int c = 0; c < channels; ++c) {
        result.rms.push_back(written > 0 ? std::sqrt(sumSquares[static_cast<std::size_t>(c)] / written) : 0.0);
    }
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}
