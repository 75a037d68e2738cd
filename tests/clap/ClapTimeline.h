// tests/clap/ClapTimeline.h: the CLAP tests' host: the built Quorvelan.clap in ClapHost, playing
// a timeline of events at absolute frames (CLAP notes, MIDI on the note port, parameter values),
// cut into host blocks, collecting the audio and the events the plug-in sends back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TimelineHost.h"  // StereoAudio
#include "host/ClapHost.h"

class ClapTimeline {
public:
    // Loads the plug-in, sets the render mode when offline is true, activates it at rateHz with
    // maxBlock announced, and starts processing. loaded() is false when any step failed.
    explicit ClapTimeline(double rateHz = 44100.0, std::uint32_t maxBlock = 512, bool offline = false,
                          const ClapHostOffer& offer = ClapHostOffer());
    bool loaded() const { return host != nullptr && host->isProcessing(); }
    ClapHost& clap() { return *host; }

    // Events at absolute frames of the next renders. Velocity on the MIDI scale, sent as v / 127.
    void noteOn(std::int64_t frame, int key, int velocity = 100, int noteId = -1, int channel = 0);
    void noteOff(std::int64_t frame, int key, int noteId = -1, int channel = 0);
    void midi(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2);
    void paramValue(std::int64_t frame, clap::Id id, double plain);

    // Renders frames in host blocks of the sizes given (cycled); each event goes into the block
    // holding its frame. Events the plug-in pushes are kept in sent().
    StereoAudio render(int frames, const std::vector<int>& blockSizes);
    const std::vector<std::vector<std::uint8_t>>& sent() const { return sentEvents; }
    // Sent events of one type as their records.
    template <class Event>
    std::vector<Event> sentOfType(std::uint16_t type) const {
        std::vector<Event> out;
        for (const auto& bytes : sentEvents) {
            const auto* h = reinterpret_cast<const clap::EventHeader*>(bytes.data());
            if (h->type == type && h->size >= sizeof(Event))
                out.push_back(*reinterpret_cast<const Event*>(bytes.data()));
        }
        return out;
    }

private:
    struct Pending {
        std::int64_t frame;
        std::vector<std::uint8_t> bytes;  // the event record; time filled in per block
    };
    void add(std::int64_t frame, const clap::EventHeader& event);

    std::unique_ptr<ClapHost> host;
    std::int64_t position = 0;
    std::vector<Pending> pending;
    ClapEventList events;
    ClapEventCapture capture;
    std::vector<std::vector<std::uint8_t>> sentEvents;
};
