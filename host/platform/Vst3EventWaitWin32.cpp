// host/platform/Vst3EventWaitWin32.cpp: Windows editors run on window messages and timers of
// their own; the loop dispatches the thread's messages until the time is up.
#include "host/Vst3EventWait.h"

#include <windows.h>

std::vector<bool> waitForEvents(const std::vector<int>& fds, int timeoutMs) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const DWORD now = GetTickCount();
        if (static_cast<int>(end - now) <= 0) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
    return std::vector<bool>(fds.size(), false);
}
