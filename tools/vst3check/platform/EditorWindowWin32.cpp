// tools/vst3check/platform/EditorWindowWin32.cpp
#include "tools/vst3check/EditorWindow.h"

#include <windows.h>

void* openHostWindow(int width, int height) {
    static const char* kClass = "vst3check host";
    // The class is registered once per process, and later calls reuse it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c{};
        c.lpfnWndProc = &DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = kClass;
        RegisterClassA(&c);
        registered = true;
    }
    RECT frame{0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE;
    // Grows the rectangle by the caption and borders, so the client area holding the editor is
    // exactly width by height.
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowA(kClass, "vst3check", style, 0, 0, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

void closeHostWindow(void* window) {
    // A null handle, as from a failed create, is ignored.
    if (window) DestroyWindow(static_cast<HWND>(window));
}
