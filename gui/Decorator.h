// gui/Decorator.h: a view that stands in the tree for another one and can add behaviour to it.
#pragma once

#include "gui/View.h"

// Owns the wrapped view and becomes its outer view, so a wrapped control that takes focus gives
// it to the decorator, which then receives the keys and passes them on. While enabled, every
// event, draw and tick goes through the on... handlers (which forward by default); while
// disabled they go straight to the wrapped view.
class Decorator : public View {
public:
    explicit Decorator(View* wrapped);
    ~Decorator() override;

    void setParent(RootFrame* frame) override;

    void draw(Surface& surface) override;
    void leftDown(const MouseEvent& event) override;
    void middleDown(const MouseEvent& event) override;
    void rightDown(const MouseEvent& event) override;
    void leftUp(const MouseEvent& event) override;
    void middleUp(const MouseEvent& event) override;
    void rightUp(const MouseEvent& event) override;
    void mouseMove(const MouseEvent& event) override;
    void wheel(WheelEvent& event) override;
    void keyDown(KeyEvent& event) override;
    void keyUp(KeyEvent& event) override;
    void tick() override;

    View& wrappedView() { return *wrapped; }

protected:
    virtual void onDraw(Surface& surface);
    virtual void onLeftDown(const MouseEvent& event);
    virtual void onMiddleDown(const MouseEvent& event);
    virtual void onRightDown(const MouseEvent& event);
    virtual void onLeftUp(const MouseEvent& event);
    virtual void onMiddleUp(const MouseEvent& event);
    virtual void onRightUp(const MouseEvent& event);
    virtual void onMouseMove(const MouseEvent& event);
    virtual void onWheel(WheelEvent& event);
    virtual void onKeyDown(KeyEvent& event);
    virtual void onKeyUp(KeyEvent& event);
    virtual void onTick();

    View* wrapped;
};
