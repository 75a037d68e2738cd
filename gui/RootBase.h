// gui/RootBase.h: the interface shared by the frame that runs a view tree and the proxy that
// client code builds it through.
#pragma once

#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Rect.h"
#include "gui/WheelEvent.h"

class FocusPainter;
class Layer;
class View;

// UI thread only. The management group (addLayer .. markHandled) is what client code uses; the
// painting and input group is fed by the editor window.
class RootBase {
public:
    virtual ~RootBase() = default;

    // Takes ownership; the layer goes on top.
    virtual void addLayer(Layer* layer) = 0;
    // Unlinks and deletes the layer with its views; a layer not in the tree is just deleted.
    virtual void removeLayer(Layer* layer) = 0;
    // Schedules a repaint of a window rectangle.
    virtual void invalidate(const Rect& area) = 0;
    // The native window handle, null while the editor is closed.
    virtual void* nativeWindow() = 0;
    virtual void setFocus(View* view) = 0;
    virtual View* focus() = 0;
    // Takes ownership of painter; the previous one is deleted.
    virtual void setFocusPainter(FocusPainter* painter) = 0;
    // While set, the view receives every button-down, move, wheel and key event.
    virtual void setCapture(View* view) = 0;
    // Stops the dispatch of the event being delivered.
    virtual void markHandled() = 0;

    // nativeContext is the platform's drawing target for the paint in progress.
    virtual void paint(void* nativeContext, const Rect& area) = 0;
    virtual void leftDown(const MouseEvent& event) = 0;
    virtual void middleDown(const MouseEvent& event) = 0;
    virtual void rightDown(const MouseEvent& event) = 0;
    virtual void leftUp(const MouseEvent& event) = 0;
    virtual void middleUp(const MouseEvent& event) = 0;
    virtual void rightUp(const MouseEvent& event) = 0;
    virtual void mouseMove(const MouseEvent& event) = 0;
    virtual void wheel(WheelEvent& event) = 0;
    virtual void keyDown(KeyEvent& event) = 0;
    virtual void keyUp(KeyEvent& event) = 0;
    // Every 50 ms from the window's timer.
    virtual void tick() = 0;
    virtual void focusGained() = 0;
    virtual void focusLost() = 0;
};
