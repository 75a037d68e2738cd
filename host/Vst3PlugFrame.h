// host/Vst3PlugFrame.h: the window frame an editor view sits in, and on Linux the host's run
// loop: the view registers its display connection's descriptor and its timers, and runFor()
// calls them back on this (the UI) thread, as a host's main loop would.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/vst3/Vst3Abi.h"

class Vst3PlugFrame : public vst3::IPlugFrame, public vst3::IRunLoop {
public:
    vst3::tresult VST3CALL queryInterface(const vst3::TUID interfaceId, void** obj) override;
    vst3::uint32 VST3CALL addRef() override { return ++references; }
    vst3::uint32 VST3CALL release() override { return --references; }

    vst3::tresult VST3CALL resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;

    vst3::tresult VST3CALL registerEventHandler(vst3::IEventHandler* handler, int fd) override;
    vst3::tresult VST3CALL unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult VST3CALL registerTimer(vst3::ITimerHandler* handler, vst3::uint64 milliseconds) override;
    vst3::tresult VST3CALL unregisterTimer(vst3::ITimerHandler* handler) override;

    // Runs the loop for about this long: descriptors that become readable and timers that fall
    // due are called back. Handlers may unregister themselves from inside their callback.
    void runFor(int milliseconds);

    int handlerCount() const { return static_cast<int>(handlers.size()); }
    int timerCount() const { return static_cast<int>(timers.size()); }
    int timerCalls() const { return timerCallCount; }
    int fdCalls() const { return fdCallCount; }
    int resizeCount() const { return resizes; }
    vst3::ViewRect lastResize() const { return lastSize; }
    int referenceCount() const { return static_cast<int>(references); }

private:
    struct Handler {
        vst3::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        vst3::ITimerHandler* handler;
        std::uint64_t periodMs;
        std::int64_t dueMs;
    };

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    vst3::uint32 references = 1;
    int timerCallCount = 0;
    int fdCallCount = 0;
    int resizes = 0;
    vst3::ViewRect lastSize{0, 0, 0, 0};
};
