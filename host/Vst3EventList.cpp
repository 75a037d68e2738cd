// host/Vst3EventList.cpp
#include "host/Vst3EventList.h"

#include <cstring>

using namespace vst3;

tresult VST3CALL Vst3EventList::getEvent(int32 index, Event& e) {
    // An index outside 0..count-1 returns kInvalidArgument and leaves e unchanged.
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult VST3CALL Vst3EventList::addEvent(Event& e) {
    // Appends in arrival order; getEvent reads the events back by that position.
    events.push_back(e);
    return kResultOk;
}

void Vst3EventList::addNote(int frameOffset, int channel, int pitch, float velocity, bool on) {
    Event e;
    // Zeroes the whole event first, so fields that the note-on or note-off branch does not set
    // read as zero.
    std::memset(&e, 0, sizeof e);
    e.sampleOffset = frameOffset;
    e.flags = Event::kIsLive;
    if (on) {
        e.type = Event::kNoteOnEvent;
        // Channel and pitch are narrowed to int16. Both branches set the live flag and a noteId of
        // -1.
        e.noteOn.channel = static_cast<int16>(channel);
        e.noteOn.pitch = static_cast<int16>(pitch);
        e.noteOn.velocity = velocity;
        e.noteOn.noteId = -1;
    } else {
        e.type = Event::kNoteOffEvent;
        e.noteOff.channel = static_cast<int16>(channel);
        e.noteOff.pitch = static_cast<int16>(pitch);
        e.noteOff.velocity = velocity;
        e.noteOff.noteId = -1;
    }
    events.push_back(e);
}
