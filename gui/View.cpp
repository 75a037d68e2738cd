// gui/View.cpp: default view behaviour: flags, repaint requests, and handlers that ignore input.
#include "gui/View.h"

#include "gui/RootFrame.h"

// Views start enabled, visible, unfocused, unattached and as their own outer view; focusable only
// records the wish, as canFocus also needs visibility and enablement.
View::View(const Rect& bounds_, bool focusable_) : bounds(bounds_), focusable(focusable_) {}

void View::setParent(RootFrame* frame) {
    parent = frame;
}

void View::enable() {
    enabled = true;
}
void View::disable() {
    enabled = false;
}
bool View::isEnabled() const {
    return enabled;
}

void View::show(bool redraw) {
    // Showing a view that is already visible requests no repaint.
    if (visible) return;
    visible = true;
    // invalidate does nothing before a parent is set, so a view shown before attachment requests
    // no repaint.
    if (redraw) invalidate(bounds);
}

void View::hide(bool redraw) {
    if (!visible) return;
    visible = false;
    // The area the view covered is repainted once it is marked hidden.
    if (redraw) invalidate(bounds);
}

bool View::isVisible() const {
    return visible;
}

bool View::canFocus() const {
    return focusable && visible && enabled;
}
// Only records the flag; SliderBase asks the frame for focus through setFocus.
void View::setFocused() {
    focused = true;
}
void View::clearFocused() {
    focused = false;
}
bool View::isFocused() const {
    return focused;
}

// The default handlers do nothing, so a view overrides only the input it needs; an event left
// alone keeps handled false.
void View::draw(Surface&) {}
void View::leftDown(const MouseEvent&) {}
void View::middleDown(const MouseEvent&) {}
void View::rightDown(const MouseEvent&) {}
void View::leftUp(const MouseEvent&) {}
void View::middleUp(const MouseEvent&) {}
void View::rightUp(const MouseEvent&) {}
void View::mouseMove(const MouseEvent&) {}
void View::wheel(WheelEvent&) {}
void View::keyDown(KeyEvent&) {}
void View::keyUp(KeyEvent&) {}
void View::tick() {}

void View::invalidate(const Rect& r) {
    // Every repaint request goes straight to the frame, as views have no children to pass it
    // through.
    if (parent) parent->invalidate(r);
}
