// host/Vst3PlugFrame.cpp
#include "host/Vst3PlugFrame.h"

#include <algorithm>
#include <chrono>

#include "host/Vst3EventWait.h"

using namespace vst3;

namespace {
// The steady clock is used so that timer due times do not jump when the wall clock is changed.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// One object serves both IPlugFrame and IRunLoop and shares a single reference count between them.
// The host context forwards its IRunLoop requests here.
tresult VST3CALL Vst3PlugFrame::queryInterface(const TUID interfaceId, void** obj) {
    if (!obj) return kInvalidArgument;
    if (sameUid(interfaceId, FUnknown::iid) || sameUid(interfaceId, IPlugFrame::iid)) {
        *obj = static_cast<IPlugFrame*>(this);
    } else if (sameUid(interfaceId, IRunLoop::iid)) {
        *obj = static_cast<IRunLoop*>(this);
    } else {
        *obj = nullptr;
        return kNoInterface;
    }
    ++references;
    return kResultOk;
}

// Every request is counted and its size recorded. onSize is called only when the width or height
// differs from the view's current size, so a pure move is not passed on.
tresult VST3CALL Vst3PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (!view || !newSize) return kInvalidArgument;
    ++resizes;
    lastSize = *newSize;
    // A host resizes its window, then tells the view in the same call stack if the size changed.
    ViewRect current{};
    view->getSize(&current);
    if (current.right - current.left != newSize->right - newSize->left ||
        current.bottom - current.top != newSize->bottom - newSize->top)
        view->onSize(newSize);
    return kResultOk;
}

tresult VST3CALL Vst3PlugFrame::registerEventHandler(IEventHandler* handler, int fd) {
    if (!handler) return kInvalidArgument;
    handlers.push_back({handler, fd});
    return kResultOk;
}

tresult VST3CALL Vst3PlugFrame::unregisterEventHandler(IEventHandler* handler) {
    const auto end =
        std::remove_if(handlers.begin(), handlers.end(), [handler](const Handler& h) { return h.handler == handler; });
    // Every entry for the handler is removed. A handler that was never registered gives
    // kInvalidArgument.
    if (end == handlers.end()) return kInvalidArgument;
    handlers.erase(end, handlers.end());
    return kResultOk;
}

tresult VST3CALL Vst3PlugFrame::registerTimer(ITimerHandler* handler, uint64 milliseconds) {
    // A zero period is refused. A new timer first comes due one full period after it is
    // registered.
    if (!handler || milliseconds == 0) return kInvalidArgument;
    timers.push_back({handler, milliseconds, nowMs() + static_cast<std::int64_t>(milliseconds)});
    return kResultOk;
}

tresult VST3CALL Vst3PlugFrame::unregisterTimer(ITimerHandler* handler) {
    const auto end =
        std::remove_if(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (end == timers.end()) return kInvalidArgument;
    timers.erase(end, timers.end());
    return kResultOk;
}

// Each pass waits for a file descriptor or the earliest timer, then calls the ready fd handlers,
// then the due timers, until the time is up. runFor(0), or any negative value, returns without a
// single pass.
void Vst3PlugFrame::runFor(int milliseconds) {
    const std::int64_t end = nowMs() + milliseconds;
    for (;;) {
        const std::int64_t now = nowMs();
        if (now >= end) break;
        std::int64_t wake = end;
        for (const Timer& t : timers) wake = std::min(wake, t.dueMs);
        std::vector<int> fds;
        for (const Handler& h : handlers) fds.push_back(h.fd);
        // The timeout is the nearer of the end and the earliest due timer. For example, with the
        // end 100 ms away and a timer due in 30, it waits 30 ms, or 0 when a timer is already
        // overdue. ready matches fds by position, and fds follows handlers in order.
        std::vector<bool> ready = waitForEvents(fds, static_cast<int>(std::max<std::int64_t>(0, wake - now)));
        // Call back from copies: a handler may unregister itself or another.
        const std::vector<Handler> readyHandlers = [&] {
            std::vector<Handler> out;
            for (size_t i = 0; i < ready.size() && i < handlers.size(); ++i)
                if (ready[i]) out.push_back(handlers[i]);
            return out;
        }();
        for (const Handler& h : readyHandlers) {
            ++fdCallCount;
            h.handler->onFDIsSet(h.fd);
        }
        const std::int64_t after = nowMs();
        std::vector<ITimerHandler*> due;
        for (Timer& t : timers) {
            // A due timer is rescheduled from now, not from its old due time, so a late timer
            // fires once instead of catching up. A 50 ms timer checked 120 ms late fires once and
            // comes due again 50 ms later.
            if (t.dueMs <= after) {
                due.push_back(t.handler);
                t.dueMs = after + static_cast<std::int64_t>(t.periodMs);
            }
        }
        for (ITimerHandler* handler : due) {
            // An earlier onTimer in this pass may have unregistered this timer, so it is called
            // only if it is still in the list.
            const bool stillThere =
                std::any_of(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler == handler; });
            if (!stillThere) continue;
            ++timerCallCount;
            handler->onTimer();
        }
    }
}
