// gui/RootProxy.h: what client code holds to build and manage a view tree. Painting and input
// reach the frame only from the editor window, never through the proxy.
#pragma once

#include "gui/RootBase.h"

class RootFrame;

class RootProxy : public RootBase {
public:
    explicit RootProxy(RootFrame* frame);

    void addLayer(Layer* layer) override;
    void removeLayer(Layer* layer) override;
    void invalidate(const Rect& area) override;
    void* nativeWindow() override;
    void setFocus(View* view) override;
    View* focus() override;
    void setFocusPainter(FocusPainter* painter) override;
    void setCapture(View* view) override;
    void markHandled() override;

    void paint(void*, const Rect&) override {}
    void leftDown(const MouseEvent&) override {}
    void middleDown(const MouseEvent&) override {}
    void rightDown(const MouseEvent&) override {}
    void leftUp(const MouseEvent&) override {}
    void middleUp(const MouseEvent&) override {}
    void rightUp(const MouseEvent&) override {}
    void mouseMove(const MouseEvent&) override {}
    void wheel(WheelEvent&) override {}
    void keyDown(KeyEvent&) override {}
    void keyUp(KeyEvent&) override {}
    void tick() override {}
    void focusGained() override {}
    void focusLost() override {}

private:
    RootFrame* frame;
};
