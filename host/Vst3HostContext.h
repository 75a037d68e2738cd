// host/Vst3HostContext.h: the context handed to initialize and setHostContext: the host's name
// and, on Linux, the run loop the editor's events and timers go through.
#pragma once

#include "host/Vst3HostObject.h"

class Vst3PlugFrame;

class Vst3HostContext : public Vst3HostObject<vst3::IHostApplication> {
public:
    explicit Vst3HostContext(Vst3PlugFrame* runLoopOwner = nullptr) : frame(runLoopOwner) {}

    vst3::tresult VST3CALL queryInterface(const vst3::TUID interfaceId, void** obj) override;
    vst3::tresult VST3CALL getName(vst3::String128 name) override;
    // We make no messages: the plug-ins we host keep processor and controller in one object.
    vst3::tresult VST3CALL createInstance(vst3::TUID classId, vst3::TUID interfaceId, void** obj) override;

private:
    Vst3PlugFrame* frame;
};
