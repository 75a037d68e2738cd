// gui/FocusPainter.h: a hook that can decorate the focused view; the default draws nothing.
#pragma once

class RootFrame;
class Surface;
class View;

// Owned by the frame. draw is called for every tile after all layers, tick after every frame tick.
class FocusPainter {
public:
    virtual ~FocusPainter() = default;
    // Called whenever focus is set (view) or cleared (null).
    virtual void setFocusView(View* view) { focusView = view; }
    virtual void setRoot(RootFrame* frame) { root = frame; }
    virtual void draw(Surface& surface) {}
    virtual void tick() {}

protected:
    View* focusView = nullptr;
    RootFrame* root = nullptr;
};
