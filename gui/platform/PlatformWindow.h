// gui/platform/PlatformWindow.h: what the editor binding needs from the window system.
#pragma once

#include <cstdint>

#include "gui/Rect.h"

class EditorBinding;
class Surface;

// One native child window per binding, created by open and destroyed by close. The
// implementation turns native messages into calls of the binding's handle* operations and keeps
// the binding's 50 ms timer running while the window exists. UI thread only.
class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    // Creates the child window at bounds inside parent (HWND on Windows, X11 Window id on Linux),
    // shows it and starts the timer. False, with nothing created, when that is not possible.
    virtual bool open(EditorBinding& binding, void* parent, const Rect& bounds) = 0;
    // Destroys the window if there is one (which stops the timer).
    virtual void close() = 0;
    // The native handle, null while closed.
    virtual void* handle() const = 0;
    // Schedules a repaint of a window rectangle, without erasing; nothing while closed.
    virtual void invalidate(const Rect& area) = 0;
    // Copies a finished tile to its window position; nativeContext is what the window passed to
    // EditorBinding::handlePaint.
    virtual void blit(void* nativeContext, Surface& tile) = 0;
    // The host's periodic idle call. Platforms whose windows have their own timer do nothing.
    virtual void idle() = 0;
    // Routes every pointer event to this window until released.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // Gives the open window a new size (the editor changed its zoom); nothing while closed.
    virtual void resize(int32_t width, int32_t height) {}
    // The desktop's scale for a window inside parent (may be null before the window exists):
    // 1.0 at 96 dots per inch. 0 when the window system does not say.
    virtual double desktopScale(void* parent) { return 0.0; }
};

// The window system this library was built for; it also installs the platform's popup menus.
// Defined once per platform (PlatformWindowX11.cpp, PlatformWindowWin32.cpp).
PlatformWindow* createPlatformWindow();
