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
    // Told after the zoom changed (the window and host already resized): the client rebuilds
    // its view tree for the new level. Never called from inside the view tree's dispatch.
    using ZoomCallback = void (*)(void* context, int32_t zoom);

    // Takes ownership of platform. Null gives a binding without a window system: the view tree
    // works, open fails. The entry point passes createPlatformWindow().
    EditorBinding(int32_t width, int32_t height, PlatformWindow* platform = nullptr);
    ~EditorBinding() override;

    // ---- EditorPort ----
    // The rectangle of the binding's zoom level. Hosts keep the pointer, so it points at
    // storage that outlives every binding: one rectangle per level, shared by all bindings.
    // The first call settles a zoom not yet chosen: the desktop's scale.
    bool getRect(EditorRect** rect) override;
    bool setContentScale(double factor) override;
    void setEditorHost(EditorHost* host) override { editorHost = host; }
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

    // ---- Zoom (Zoom::kLevels) ----
    // 0 while no level has been chosen: the first getRect or open takes the desktop's.
    int32_t getZoom() const { return zoom; }
    // Changes the level (ignored unless it is one): the size, the open window, the host's window
    // (through the editor host) and the view tree (through the zoom callback). Asked from inside
    // a view's handler, the change waits until the handler has returned.
    void setZoom(int32_t level);
    // The level the desktop asks for (Zoom::kDefault when the window system does not say).
    int32_t desktopZoom();
    void setZoomCallback(ZoomCallback callback, void* context);
    // True once a host has sent its scale: the host's scale then wins over remembered levels.
    bool hasHostScale() const { return hostScaled; }
    // The window moved to a monitor of another scale: followed while the level is the desktop's
    // (no host scale, nothing chosen).
    void handleDesktopScaleChanged(double scale);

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
    // Counts the view tree's dispatches in progress; the last one out applies a pending zoom.
    class DispatchScope {
    public:
        explicit DispatchScope(EditorBinding& b) : binding(b) { ++binding.dispatchDepth; }
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        EditorBinding& binding;
    };
    void applyZoom(int32_t level);
    void settleZoom();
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
    int32_t baseWidth;  // at 100 %
    int32_t baseHeight;
    int32_t zoom = 0;
    int32_t pendingZoom = 0;
    int dispatchDepth = 0;
    bool hostScaled = false;
    bool fromDesktop = false;  // the level in effect was settled from the desktop's scale
    void* parentWindow = nullptr;
    EditorHost* editorHost = nullptr;
    ZoomCallback zoomCallback = nullptr;
    void* zoomContext = nullptr;
    bool leftDown = false;
    bool middleDown = false;  // never set: no middle-button input is handled
    bool rightDown = false;
};
