// host/ClapEventList.cpp
#include "host/ClapEventList.h"

#include <cstring>

namespace {

// Builds a core-space header with no flags; callers pass the size of their whole record, so raw
// copies the full event and not just the header.
clap::EventHeader header(std::uint32_t size, std::uint32_t time, std::uint16_t type) {
    clap::EventHeader h{};
    h.size = size;
    h.time = time;
    h.spaceId = clap::kCoreEventSpace;
    h.type = type;
    h.flags = 0;
    return h;
}

// Port, channel and key are narrowed to int16 with no range check.
clap::EventNote note(std::uint16_t type, std::uint32_t time, int key, double velocity, int channel, int noteId,
                     int port) {
    clap::EventNote e{};
    e.header = header(sizeof e, time, type);
    e.noteId = noteId;
    e.portIndex = static_cast<std::int16_t>(port);
    e.channel = static_cast<std::int16_t>(channel);
    e.key = static_cast<std::int16_t>(key);
    e.velocity = velocity;
    return e;
}

}  // namespace

// ctx lets the static sizeOf and get callbacks find this object; copying is deleted so that
// pointer stays right.
ClapEventList::ClapEventList(std::size_t capacity) : slots(capacity) {
    view.ctx = this;
    view.size = &sizeOf;
    view.get = &get;
}

// Hands out the next reserved slot; once all capacity slots are taken it returns null and raw
// drops the event without a word.
void* ClapEventList::next() {
    if (used == slots.size()) return nullptr;  // full: a host would have reserved more
    return slots[used++].bytes;
}

void ClapEventList::raw(const clap::EventHeader& event) {
    // A record must at least hold its header and fit one 64-byte slot; otherwise it is dropped, as
    // a full list drops it.
    if (event.size > sizeof(Slot) || event.size < sizeof(clap::EventHeader)) return;
    if (void* slot = next()) std::memcpy(slot, &event, event.size);
}

void ClapEventList::noteOn(std::uint32_t time, int key, double velocity, int channel, int noteId, int port) {
    // raw copies header.size bytes starting at the header's address, taking in the rest of the
    // note record that follows it.
    raw(note(clap::kEventNoteOn, time, key, velocity, channel, noteId, port).header);
}

void ClapEventList::noteOff(std::uint32_t time, int key, double velocity, int channel, int noteId, int port) {
    raw(note(clap::kEventNoteOff, time, key, velocity, channel, noteId, port).header);
}

void ClapEventList::noteChoke(std::uint32_t time, int key, int channel, int noteId, int port) {
    // A choke carries no velocity, so 0 is passed.
    raw(note(clap::kEventNoteChoke, time, key, 0.0, channel, noteId, port).header);
}

void ClapEventList::midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int port) {
    clap::EventMidi e{};
    e.header = header(sizeof e, time, clap::kEventMidi);
    e.portIndex = static_cast<std::uint16_t>(port);
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    raw(e.header);
}

void ClapEventList::paramValue(std::uint32_t time, clap::Id id, double value, void* cookie) {
    clap::EventParamValue e{};
    e.header = header(sizeof e, time, clap::kEventParamValue);
    e.paramId = id;
    e.cookie = cookie;
    // -1 in noteId, port, channel and key makes the value a wildcard in CLAP terms, applying to
    // every note rather than one voice.
    e.noteId = -1;
    e.portIndex = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    raw(e.header);
}

void ClapEventList::gesture(std::uint32_t time, clap::Id id, bool begin) {
    clap::EventParamGesture e{};
    e.header = header(sizeof e, time, begin ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd);
    e.paramId = id;
    raw(e.header);
}

const clap::EventHeader* ClapEventList::at(std::uint32_t index) const {
    if (index >= used) return nullptr;
    return reinterpret_cast<const clap::EventHeader*>(slots[index].bytes);
}

// The plug-in calls these with the list it was given; ctx turns that list back into this object.
std::uint32_t CLAPCALL ClapEventList::sizeOf(const clap::InputEvents* list) {
    return static_cast<const ClapEventList*>(list->ctx)->size();
}

const clap::EventHeader* CLAPCALL ClapEventList::get(const clap::InputEvents* list, std::uint32_t index) {
    return static_cast<const ClapEventList*>(list->ctx)->at(index);
}
