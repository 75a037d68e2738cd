// host/ClapEventCapture.h: the output event list of a CLAP host: keeps a copy of every event the
// plug-in pushes (note ends, parameter values and gestures) for the caller to read afterwards.
// Storage is reserved up front, so pushes on the audio thread make no heap call; a full capture
// refuses further pushes, as a host's full queue would.
#pragma once

#include "frame/clap/ClapAbi.h"

#include <cstdint>
#include <vector>

class ClapEventCapture {
public:
    explicit ClapEventCapture(std::size_t capacity = 4096);
    ClapEventCapture(const ClapEventCapture&) = delete;
    ClapEventCapture& operator=(const ClapEventCapture&) = delete;

    const clap::OutputEvents* list() const { return &view; }
    void clear() { used = 0; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(used); }
    const clap::EventHeader* at(std::uint32_t index) const;
    // Pushes that the capture refused (full, or a record too large or too small).
    std::uint32_t refused() const { return refusedCount; }

    // The captured events of one type, in push order, as their full records.
    template <class Event>
    std::vector<Event> ofType(std::uint16_t type) const {
        std::vector<Event> events;
        for (std::uint32_t i = 0; i < size(); ++i) {
            const clap::EventHeader* h = at(i);
            if (h->spaceId == clap::kCoreEventSpace && h->type == type && h->size >= sizeof(Event))
                events.push_back(*reinterpret_cast<const Event*>(h));
        }
        return events;
    }

private:
    struct alignas(8) Slot {
        unsigned char bytes[64];
    };
    static bool CLAPCALL tryPush(const clap::OutputEvents* list, const clap::EventHeader* event);

    std::vector<Slot> slots;
    std::size_t used = 0;
    std::uint32_t refusedCount = 0;
    clap::OutputEvents view{};
};
