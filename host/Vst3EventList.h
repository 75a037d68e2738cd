// host/Vst3EventList.h: the events of one block as the host hands them to process().
#pragma once

#include <vector>

#include "host/Vst3HostObject.h"

class Vst3EventList : public Vst3HostObject<vst3::IEventList> {
public:
    vst3::int32 VST3CALL getEventCount() override { return static_cast<vst3::int32>(events.size()); }
    vst3::tresult VST3CALL getEvent(vst3::int32 index, vst3::Event& e) override;
    vst3::tresult VST3CALL addEvent(vst3::Event& e) override;

    void clear() { events.clear(); }
    void addNote(int frameOffset, int channel, int pitch, float velocity, bool on);

private:
    std::vector<vst3::Event> events;
};
