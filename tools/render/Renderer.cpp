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

using ScheduledEvents = std::vector<std::pair<std::int64_t, BlockMidiEvent>>;

void drawProgress(double fraction, double seconds, bool tail) {
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kWidth);
    std::fprintf(stderr, "\r[%s%s] %3d%% %7.1f s%s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(),
                 static_cast<int>(fraction * 100.0), seconds, tail ? " (tail)" : "       ");
    std::fflush(stderr);
}

// One side's channel buffers. Every plug-in gets at least two input and two output buffers,
// however few it declares.
struct ChannelBuffers {
    ChannelBuffers(int declared, int frames)
        : storage(static_cast<std::size_t>(std::max(2, declared)),
                  std::vector<float>(static_cast<std::size_t>(frames))) {
        for (auto& b : storage) pointers.push_back(b.data());
    }
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
};

// Where the output lies on the plug-in's frames, in output frames (the plug-in's delay already
// taken off): the song, then a tail that ends at its longest or once it has gone quiet.
struct Timeline {
    std::int64_t delay = 0;
    std::int64_t songEnd = 0;
    std::int64_t tailEnd = 0;
    std::int64_t silenceNeeded = 1;
    std::int64_t fadeFrames = 1;

    // A tail cut off at its longest fades over its last moments instead of ending in a click.
    float fade(std::int64_t frame) const {
        const std::int64_t left = tailEnd - frame;
        return left >= fadeFrames || frame < songEnd ? 1.0f : static_cast<float>(left) / static_cast<float>(fadeFrames);
    }
};

// The part of one rendered block that goes to the output: `keep` frames from frame `first`.
struct KeptFrames {
    int first = 0;
    int keep = 0;
};

// The events due in the block [position, position + frames), each at its offset in the block.
void takeBlockEvents(const ScheduledEvents& events, std::size_t& next, std::int64_t position, int frames,
                     std::vector<BlockMidiEvent>& blockEvents) {
    blockEvents.clear();
    while (next < events.size() && events[next].first < position + frames) {
        BlockMidiEvent e = events[next].second;
        e.frameOffset = static_cast<int>(std::max<std::int64_t>(0, events[next].first - position));
        blockEvents.push_back(e);
        ++next;
    }
}

// Skips the frames still inside the plug-in's delay and watches the tail for its end: its
// longest length, or a run of quiet frames on every channel. Sets finished when the output ends
// inside this block.
KeptFrames keptFrames(const Timeline& timeline, float* const* outputs, int channels, std::int64_t position, int frames,
                      std::int64_t& quietRun, bool& finished) {
    KeptFrames kept;
    for (int i = 0; i < frames; ++i) {
        const std::int64_t frame = position + i - timeline.delay;
        if (frame < 0) {
            kept.first = i + 1;
            continue;
        }
        if (frame >= timeline.songEnd) {
            if (frame >= timeline.tailEnd) {
                finished = true;
                break;
            }
            bool quiet = true;
            for (int c = 0; c < channels; ++c) quiet = quiet && std::fabs(outputs[c][i]) <= Renderer::kSilence;
            quietRun = quiet ? quietRun + 1 : 0;
        }
        ++kept.keep;
        if (quietRun >= timeline.silenceNeeded) {
            finished = true;
            break;
        }
    }
    return kept;
}

// Interleaves the kept frames with the end fade, and adds them to the peak and sum of squares.
// written is the output frame the first kept frame becomes.
void interleaveKept(const Timeline& timeline, float* const* outputs, int channels, const KeptFrames& kept,
                    std::int64_t written, std::vector<float>& interleaved, std::vector<double>& peak,
                    std::vector<double>& sumSquares) {
    for (int i = 0; i < kept.keep; ++i) {
        for (int c = 0; c < channels; ++c) {
            float v = outputs[c][kept.first + i] * timeline.fade(written + i);
            if (!std::isfinite(v)) v = 0.0f;  // a broken plug-in must not poison the file
            interleaved[static_cast<std::size_t>(i * channels + c)] = v;
            peak[static_cast<std::size_t>(c)] =
                std::max(peak[static_cast<std::size_t>(c)], static_cast<double>(std::fabs(v)));
            sumSquares[static_cast<std::size_t>(c)] += static_cast<double>(v) * v;
        }
    }
}

}  // namespace

Renderer::Renderer(PluginHost& host, const RenderSettings& settings) : host(host), settings(settings) {}

int Renderer::outputChannels() const {
    return std::min(host.effect().numOutputs, 2);
}

ScheduledEvents Renderer::schedule(const MidiSong& song, double sampleRate) {
    ScheduledEvents out;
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
    Timeline timeline;
    timeline.delay = settings.compensateDelay ? std::max(0, effect.initialDelay) : 0;
    timeline.songEnd = std::llround(song.endSeconds * settings.sampleRate);
    timeline.tailEnd = timeline.songEnd + std::llround(settings.tailSeconds * settings.sampleRate);
    timeline.silenceNeeded = std::max<std::int64_t>(1, std::llround(kSilenceSeconds * settings.sampleRate));
    timeline.fadeFrames = std::max<std::int64_t>(1, std::llround(kFadeSeconds * settings.sampleRate));
    const ScheduledEvents events = schedule(song, settings.sampleRate);

    ChannelBuffers inputs(effect.numInputs, maxBlock);
    ChannelBuffers outputs(effect.numOutputs, maxBlock);
    std::vector<float> interleaved(static_cast<std::size_t>(maxBlock * channels));
    std::vector<BlockMidiEvent> blockEvents;

    std::mt19937 random(settings.seed);
    std::uniform_int_distribution<int> blockSizes(1, maxBlock);
    RenderResult result;
    result.peak.assign(static_cast<std::size_t>(channels), 0.0);
    std::vector<double> sumSquares(static_cast<std::size_t>(channels), 0.0);

    std::size_t nextEvent = 0;
    std::int64_t position = 0;  // plug-in frames rendered so far
    std::int64_t written = 0;   // output frames handed to the sink
    std::int64_t quietRun = 0;
    bool finished = false;
    auto lastDraw = started;
    while (!finished) {
        const int frames = settings.randomBlocks ? blockSizes(random) : maxBlock;
        takeBlockEvents(events, nextEvent, position, frames, blockEvents);
        if (input) input->read(position, inputs.pointers[0], inputs.pointers[1], frames);
        host.processBlock(blockEvents, inputs.pointers.data(), outputs.pointers.data(), frames);

        const KeptFrames kept =
            keptFrames(timeline, outputs.pointers.data(), channels, position, frames, quietRun, finished);
        interleaveKept(timeline, outputs.pointers.data(), channels, kept, written, interleaved, result.peak,
                       sumSquares);
        if (settings.stop && *settings.stop) {
            if (settings.progress) std::fputc('\n', stderr);
            throw RenderError("interrupted");
        }
        if (kept.keep > 0) sink(interleaved.data(), kept.keep);
        written += kept.keep;
        position += frames;

        if (settings.progress) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastDraw > std::chrono::milliseconds(100) || finished) {
                lastDraw = now;
                const double fraction = timeline.songEnd > 0 ? static_cast<double>(written) / timeline.songEnd : 1.0;
                drawProgress(std::min(fraction, 1.0), written / settings.sampleRate, written > timeline.songEnd);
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
