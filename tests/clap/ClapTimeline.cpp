// tests/clap/ClapTimeline.cpp
#include "ClapTimeline.h"

#include <algorithm>
#include <cstring>

#include "host/HostError.h"

// Each step needs the one before it: when loading throws, the offline render mode cannot be set,
// or activation or the processing start fails, host is reset, so loaded() reports false and no
// later step runs.
ClapTimeline::ClapTimeline(double rateHz, std::uint32_t maxBlock, bool offline, const ClapHostOffer& offer) {
    try {
        host = std::make_unique<ClapHost>(QV_CLAP_PATH, offer);
    } catch (const HostError&) {
        host.reset();
        return;
    }
    // Offline mode needs the plug-in to offer the render extension and to accept
    // CLAP_RENDER_OFFLINE; lacking either, the whole timeline counts as not loaded.
    if (offline && !(host->render() && host->render()->set(host->raw(), clap::CLAP_RENDER_OFFLINE))) {
        host.reset();
        return;
    }
    if (!host->activate(rateHz, 1, maxBlock) || !host->startProcessing()) host.reset();
}

void ClapTimeline::add(std::int64_t frame, const clap::EventHeader& event) {
    // Copies exactly event.size bytes, so Pending owns a standalone record; only its time field is
    // rewritten later, in render.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
    pending.push_back({frame, std::vector<std::uint8_t>(bytes, bytes + event.size)});
}

void ClapTimeline::noteOn(std::int64_t frame, int key, int velocity, int noteId, int channel) {
    // A one-slot list is used only to build a well-formed record at time 0, which add then copies
    // out.
    ClapEventList one(1);
    // Velocity on the MIDI scale becomes 0..1: 100 is sent as 100 / 127, about 0.787.
    one.noteOn(0, key, velocity / 127.0, channel, noteId);
    add(frame, *one.at(0));
}

void ClapTimeline::noteOff(std::int64_t frame, int key, int noteId, int channel) {
    ClapEventList one(1);
    one.noteOff(0, key, 0.0, channel, noteId);
    add(frame, *one.at(0));
}

void ClapTimeline::midi(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2) {
    ClapEventList one(1);
    one.midi(0, status, data1, data2);
    add(frame, *one.at(0));
}

void ClapTimeline::paramValue(std::int64_t frame, clap::Id id, double plain) {
    ClapEventList one(1);
    one.paramValue(0, id, plain);
    add(frame, *one.at(0));
}

StereoAudio ClapTimeline::render(int frames, const std::vector<int>& blockSizes) {
    StereoAudio out;
    out.left.assign(static_cast<std::size_t>(frames), 0.0f);
    out.right.assign(static_cast<std::size_t>(frames), 0.0f);
    // Hosts sort each block's events by time; equal times keep the order they were added in.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.frame < b.frame; });
    std::size_t next = 0, block = 0;
    for (int done = 0; done < frames;) {
        // Block sizes cycle and the last block is clipped: sizes {64, 100} over 300 frames give
        // 64, 100, 64 and then 72.
        const int n = std::min(blockSizes[block++ % blockSizes.size()], frames - done);
        events.clear();
        // Because pending is sorted, the scan can stop at the first event at or past the block's
        // end; next carries over to the next block.
        for (; next < pending.size() && pending[next].frame < position + n; ++next) {
            auto& bytes = pending[next].bytes;
            auto* h = reinterpret_cast<clap::EventHeader*>(bytes.data());
            // Time is relative to the block: position 512 and frame 530 give 18; an event whose
            // frame is already past clamps to 0.
            h->time = static_cast<std::uint32_t>(std::max<std::int64_t>(0, pending[next].frame - position));
            events.raw(*h);
        }
        capture.clear();
        // Each block writes straight into its own slice of the output, starting at done.
        float* outputs[2] = {out.left.data() + done, out.right.data() + done};
        host->process(static_cast<std::uint32_t>(n), outputs, nullptr, events, capture);
        for (std::uint32_t i = 0; i < capture.size(); ++i) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(capture.at(i));
            // Captured events are copied out because capture is cleared before the next block.
            sentEvents.emplace_back(bytes, bytes + capture.at(i)->size);
        }
        done += n;
        position += n;
    }
    // Only delivered events are dropped; later ones keep their absolute frames, and position
    // persists, so a later render places them correctly.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));
    return out;
}
