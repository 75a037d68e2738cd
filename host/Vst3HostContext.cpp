// host/Vst3HostContext.cpp
#include "host/Vst3HostContext.h"

#include "host/Vst3PlugFrame.h"

using namespace vst3;

// IRunLoop is answered by the plug frame, so a plug-in asking its host context for a run loop gets
// the timers and event handlers that runFor drives.
tresult VST3CALL Vst3HostContext::queryInterface(const TUID interfaceId, void** obj) {
    if (obj && frame && sameUid(interfaceId, IRunLoop::iid)) return frame->queryInterface(interfaceId, obj);
    return Vst3HostObject<IHostApplication>::queryInterface(interfaceId, obj);
}

tresult VST3CALL Vst3HostContext::getName(String128 name) {
    if (!name) return kInvalidArgument;
    const char* text = "Quorvelan test host";
    int i = 0;
    // Each character is widened to char16, and the loop stops at 127 so the terminator still fits
    // in the 128-unit buffer.
    for (; text[i] && i < 127; ++i) name[i] = static_cast<char16>(text[i]);
    name[i] = 0;
    return kResultOk;
}

tresult VST3CALL Vst3HostContext::createInstance(TUID, TUID, void** obj) {
    if (obj) *obj = nullptr;
    return kNotImplemented;
}
