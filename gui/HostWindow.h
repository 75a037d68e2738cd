// gui/HostWindow.h: what the view tree needs from the editor window that hosts it.
#pragma once

#include "gui/Rect.h"

class RootFrame;
class RootProxy;
class Surface;

// The editor window derives from this. It owns the tree: the frame it feeds with paint, input
// and timer calls, and the proxy that client code builds the tree through. UI thread only.
class HostWindow {
public:
    HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    // Deletes the proxy, then the frame with all layers and views.
    virtual ~HostWindow();

    virtual RootProxy* rootProxy();
    // Schedules a repaint of a window rectangle; nothing while the window is closed.
    virtual void invalidate(const Rect& area) = 0;
    // Null while the window is closed.
    virtual void* nativeWindow() = 0;
    // Copies a finished tile (its getRect() pixels) to the same window position of the
    // platform's drawing target for the paint in progress.
    virtual void blit(void* nativeContext, Surface& tile) = 0;

    // The window's own way in: paint, input and ticks go straight to the frame.
    RootFrame& rootFrame() { return *frame; }

private:
    RootFrame* frame;
    RootProxy* proxy;
};
