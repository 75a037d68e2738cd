// host/ClapEventList.h: the events a CLAP host hands to one process or flush call: notes, MIDI,
// parameter values and gestures at frame offsets, kept in the order they are added (a host
// sorts them by time; tests that want them out of order add them so). Storage is reserved up
// front, so filling and reading the list on the audio thread makes no heap call.
#pragma once

#include "frame/clap/ClapAbi.h"

#include <cstdint>
#include <vector>

class ClapEventList {
public:
    explicit ClapEventList(std::size_t capacity = 4096);
    ClapEventList(const ClapEventList&) = delete;
    ClapEventList& operator=(const ClapEventList&) = delete;

    // noteId -1: the host gives none. Velocity 0-1.
    void noteOn(std::uint32_t time, int key, double velocity = 0.8, int channel = 0, int noteId = -1, int port = 0);
    void noteOff(std::uint32_t time, int key, double velocity = 0.0, int channel = 0, int noteId = -1, int port = 0);
    void noteChoke(std::uint32_t time, int key, int channel = 0, int noteId = -1, int port = 0);
    // A short MIDI message on the note port.
    void midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int port = 0);
    void paramValue(std::uint32_t time, clap::Id id, double value, void* cookie = nullptr);
    void gesture(std::uint32_t time, clap::Id id, bool begin);
    // Any event record as it is (size from its header); larger than a slot is dropped.
    void raw(const clap::EventHeader& event);

    void clear() { used = 0; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(used); }
    const clap::EventHeader* at(std::uint32_t index) const;
    // The list as the plug-in sees it; valid while this object lives.
    const clap::InputEvents* list() const { return &view; }

private:
    struct alignas(8) Slot {
        unsigned char bytes[64];
    };
    static std::uint32_t CLAPCALL sizeOf(const clap::InputEvents* list);
    static const clap::EventHeader* CLAPCALL get(const clap::InputEvents* list, std::uint32_t index);
    void* next();

    std::vector<Slot> slots;
    std::size_t used = 0;
    clap::InputEvents view{};
};
