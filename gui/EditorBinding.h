// gui/EditorBinding.h: the plug-in's editor: a native child window of the host's window that
// feeds the view tree with paint, timer ticks and input.
#pragma once

#include <cstdint>
#include <memory>

#include "base/EditorPort.h"
#include "gui/HostWindow.h"
#include "gui/MouseEvent.h"

class PlatformWindow;

// Built by the entry point (868 x 507 for this plug-in) and handed to the plug-in as its editor;
// client code builds the view tree through rootProxy() whether or not the window is open.
// UI thread only: the host's editor calls, the window's messages and its timer all arrive there.
class EditorBinding : public HostWindow, public EditorPort {
public:
    using IdleCallback = void (*)(void* context);

    // Takes ownership of platform. Null gives a binding without a window system: the view tree
    // works, open fails. The entry point passes createPlatformWindow().
    EditorBinding(int32_t width, int32_t height, PlatformWindow* platform = nullptr);
    ~EditorBinding() override;

    // ---- EditorPort ----
    // The same rectangle for every binding: taken from the first one asked, never recomputed.
    bool getRect(EditorRect** rect) override;
    // parent: HWND on Windows, X11 Window id on Linux. False when no window could be created.
    bool open(void* parent) override;
    void close() override;
    // Windows: nothing (the window has its own timer). X11 has no window timers, so there the
    // host's idle call pumps the window's events and runs the 50 ms timer.
    void idle() override;
    // Keys arrive through the window (or the Windows keyboard hook), never from the host.
    bool onKeyDown(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    bool onKeyUp(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    void update() {}
    // Repaints the whole window, when it exists.
    void postUpdate();
    std::int32_t setKnobMode(std::int32_t) { return 0; }
    bool onWheel(float) { return false; }

    // ---- HostWindow ----
    void invalidate(const Rect& area) override;
    void* nativeWindow() override;
    void blit(void* nativeContext, Surface& tile) override;

    // Called on every timer tick, before the view tree's tick. callback may be null.
    void setIdleCallback(IdleCallback callback, void* context);

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    // ---- Called by the platform window with native input already decoded ----
    // modifiers: KeyEvent bits (kShift, kControl, kAlt); x, y in window pixels.
    void handlePaint(void* nativeContext, const Rect& area);
    void handleTimer();
    void handleMouseMove(int32_t x, int32_t y, uint8_t modifiers);
    void handleLeftDown(int32_t x, int32_t y, uint8_t modifiers);
    void handleLeftUp(int32_t x, int32_t y, uint8_t modifiers);
    void handleRightDown(int32_t x, int32_t y, uint8_t modifiers);
    void handleRightUp(int32_t x, int32_t y, uint8_t modifiers);
    // The window system gave the mouse to another window while a button was held there: that
    // window gets the release, so the view tree hears it now (the capture is not ours to release).
    void handleCaptureLost(int32_t x, int32_t y, uint8_t modifiers);
    // keyCode: a Windows virtual-key code. Returns true when a view used the key.
    bool handleKeyDown(int32_t keyCode, uint8_t modifiers);
    bool handleKeyUp(int32_t keyCode, uint8_t modifiers);
    // delta: signed, 120 per ordinary notch. Returns true when a view used the turn.
    bool handleWheel(int32_t delta, uint8_t modifiers);
    void handleFocusGained();
    void handleFocusLost();

private:
    MouseEvent makeMouseEvent(int32_t x, int32_t y, uint8_t buttons, uint8_t modifiers) const;
    uint8_t heldButtons() const;
    void handleMiddleUp(int32_t x, int32_t y, uint8_t modifiers);

    void* idleContext = nullptr;
    IdleCallback idleCallback = nullptr;
    std::unique_ptr<PlatformWindow> platform;
    int32_t x = 0;  // window position inside the parent
    int32_t y = 0;
    int32_t width;
    int32_t height;
    bool leftDown = false;
    bool middleDown = false;  // never set: no middle-button input is handled
    bool rightDown = false;
};
