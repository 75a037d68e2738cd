// gui/platform/PlatformWindowX11.h: the editor's child window on X11.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

#include "gui/platform/PlatformWindow.h"

// Opens its own display connection per open window and handles that window's events itself.
// X11 gives a window no timer, so the host's regular idle call pumps the events and runs the
// 50 ms timer. Painting collects invalidated areas and repaints their bounding rectangle once
// per pump. Mouse capture is X11's implicit grab, which holds while a button is down.
class PlatformWindowX11 : public PlatformWindow {
public:
    PlatformWindowX11() = default;
    ~PlatformWindowX11() override;

    bool open(EditorBinding& binding, void* parent, const Rect& bounds) override;
    void close() override;
    void* handle() const override;
    void invalidate(const Rect& area) override;
    void blit(void* nativeContext, Surface& tile) override;
    void idle() override;
    void captureMouse() override {}
    void releaseMouse() override {}
    void resize(int32_t width, int32_t height) override;
    // Xft.dpi from the display's resource database (96 is 1.0), else the GDK_SCALE variable.
    double desktopScale(void* parent) override;
    // The same reading of a resource-database text and a GDK_SCALE value; 0 when neither says.
    static double scaleFrom(const char* resources, const char* gdkScale);

    // Places an 8-bit colour component in a channel mask of any width (16-bit visuals and the like).
    static unsigned long toChannel(unsigned value, unsigned long mask);
    // The editor's zoom level (Zoom::kLevels): popup menus draw at the panel's size.
    int32_t getZoom() const;

    // The open editor window with this id, or null: popup menus find their display through it.
    static PlatformWindowX11* find(::Window window);
    Display* getDisplay() const { return display; }
    ::Window getWindow() const { return window; }
    // The window exists and the server has not destroyed it (with the host's parent) under us.
    bool isUsable() const { return window != 0 && !windowDestroyed; }
    // For a modal loop running inside one of this window's handlers (a popup menu): handles an
    // event of this window, keeping exposures and dropping input.
    void handleModalEvent(XEvent& event);
    // Also for modal loops: runs the timer when due and paints what is invalid.
    void serviceModal();
    // A modal loop swallowed button releases: once the handler that ran it has returned, the
    // view tree hears of the buttons it still believes held.
    void requestStaleButtonCheck() { staleButtonCheck = true; }

private:
    void dispatch(XEvent& event);
    void runTimerIfDue();
    void paintInvalid();
    void releaseStaleButtons();
    // Destroys the window and its GC, keeping the connection.
    void releaseWindow();
    // releaseWindow, then closes the connection.
    void destroyNativeWindow();

    EditorBinding* binding = nullptr;
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    bool directPixels = false;  // the visual takes our blue-green-red-alpha words as they are
    Rect invalid;
    bool hasInvalid = false;
    bool leftHeld = false;  // presses forwarded to the binding and not yet released
    bool rightHeld = false;
    int32_t width = 0;
    int32_t height = 0;
    int pumpDepth = 0;             // idle calls in progress (a handler may run a modal loop)
    bool closeRequested = false;   // close arrived during a pump
    bool windowDestroyed = false;  // the host destroyed our parent, and our window with it
    bool staleButtonCheck = false;
    std::chrono::steady_clock::time_point lastTick;
};
