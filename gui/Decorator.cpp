// gui/Decorator.cpp: routing between the decorator's handlers and the wrapped view.
#include "gui/Decorator.h"

// The wrapped view must not be null: it is dereferenced before anything else. The decorator copies
// its bounds and focus ability so it takes the wrapped view's place, and setOuter makes the
// wrapped view treat the decorator as its outer view.
Decorator::Decorator(View* wrapped_) : View(wrapped_->getBounds(), wrapped_->canFocus()), wrapped(wrapped_) {
    wrapped->setOuter(this);
}

Decorator::~Decorator() {
    // The decorator owns the wrapped view, so that view must not be deleted elsewhere or handed to
    // a second decorator.
    delete wrapped;
}

void Decorator::setParent(RootFrame* frame) {
    View::setParent(frame);
    // Forwarded so the wrapped view holds the same frame as the decorator standing in for it.
    wrapped->setParent(frame);
}

void Decorator::draw(Surface& s) {
    // With enabled false, the on... handlers are skipped, so a subclass's overrides have no
    // effect; every handler below makes the same choice.
    enabled ? onDraw(s) : wrapped->draw(s);
}
void Decorator::leftDown(const MouseEvent& e) {
    enabled ? onLeftDown(e) : wrapped->leftDown(e);
}
void Decorator::middleDown(const MouseEvent& e) {
    enabled ? onMiddleDown(e) : wrapped->middleDown(e);
}
void Decorator::rightDown(const MouseEvent& e) {
    enabled ? onRightDown(e) : wrapped->rightDown(e);
}
void Decorator::leftUp(const MouseEvent& e) {
    enabled ? onLeftUp(e) : wrapped->leftUp(e);
}
void Decorator::middleUp(const MouseEvent& e) {
    enabled ? onMiddleUp(e) : wrapped->middleUp(e);
}
void Decorator::rightUp(const MouseEvent& e) {
    enabled ? onRightUp(e) : wrapped->rightUp(e);
}
void Decorator::mouseMove(const MouseEvent& e) {
    enabled ? onMouseMove(e) : wrapped->mouseMove(e);
}
void Decorator::wheel(WheelEvent& e) {
    enabled ? onWheel(e) : wrapped->wheel(e);
}
void Decorator::keyDown(KeyEvent& e) {
    enabled ? onKeyDown(e) : wrapped->keyDown(e);
}
void Decorator::keyUp(KeyEvent& e) {
    enabled ? onKeyUp(e) : wrapped->keyUp(e);
}
void Decorator::tick() {
    enabled ? onTick() : wrapped->tick();
}

void Decorator::onDraw(Surface& s) {
    // The default on... handlers forward unchanged. A subclass override can call the base version
    // to pass the event on, or leave it out to swallow the event.
    wrapped->draw(s);
}
void Decorator::onLeftDown(const MouseEvent& e) {
    wrapped->leftDown(e);
}
void Decorator::onMiddleDown(const MouseEvent& e) {
    wrapped->middleDown(e);
}
void Decorator::onRightDown(const MouseEvent& e) {
    wrapped->rightDown(e);
}
void Decorator::onLeftUp(const MouseEvent& e) {
    wrapped->leftUp(e);
}
void Decorator::onMiddleUp(const MouseEvent& e) {
    wrapped->middleUp(e);
}
void Decorator::onRightUp(const MouseEvent& e) {
    wrapped->rightUp(e);
}
void Decorator::onMouseMove(const MouseEvent& e) {
    wrapped->mouseMove(e);
}
void Decorator::onWheel(WheelEvent& e) {
    wrapped->wheel(e);
}
void Decorator::onKeyDown(KeyEvent& e) {
    wrapped->keyDown(e);
}
void Decorator::onKeyUp(KeyEvent& e) {
    wrapped->keyUp(e);
}
void Decorator::onTick() {
    wrapped->tick();
}
