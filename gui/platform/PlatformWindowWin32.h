// gui/platform/PlatformWindowWin32.h: the editor's child window on Windows.
#pragma once

#include <windows.h>

#include "gui/platform/PlatformWindow.h"

// A window of class "xVstPcBindingWndClass" with its own 50 ms timer (id 1). Keys, wheel turns
// and focus changes reach it through a message-retrieval hook on the host's GUI thread, because
// the host keeps the keyboard focus in its own windows. Tiles reach the screen through a 32-bit
// DIB section selected into a memory drawing context.
class PlatformWindowWin32 : public PlatformWindow {
public:
    // The first live window registers the class; the last one unregisters it and removes the hook.
    PlatformWindowWin32();
    ~PlatformWindowWin32() override;

    bool open(EditorBinding& binding, void* parent, const Rect& bounds) override;
    void close() override;
    void* handle() const override { return window; }
    void invalidate(const Rect& area) override;
    void blit(void* nativeContext, Surface& tile) override;
    void idle() override {}  // the window's own timer does the periodic work
    void captureMouse() override;
    void releaseMouse() override;
    void resize(int32_t width, int32_t height) override;
    // The monitor's DPI for parent (GetDpiForWindow where Windows has it, else the screen's).
    double desktopScale(void* parent) override;

private:
    static LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK keyboardHook(int code, WPARAM wParam, LPARAM lParam);
    static BOOL CALLBACK findBindingWindow(HWND hwnd, LPARAM found);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool createTileBuffer();
    // The pointer's position in client coordinates now.
    POINT cursorInWindow() const;

    EditorBinding* binding = nullptr;
    HWND window = nullptr;
    HDC tileContext = nullptr;
    HBITMAP tileBitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    void* tilePixels = nullptr;
    bool releasing = false;      // our own ReleaseCapture is running
    bool trackingLeave = false;  // a leave notification has been asked for
};
