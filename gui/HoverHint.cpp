// gui/HoverHint.cpp: when the hint shows and hides.
#include "gui/HoverHint.h"

#include "gui/RootFrame.h"

namespace {
constexpr uint8_t kButtons = MouseEvent::kLeft | MouseEvent::kMiddle | MouseEvent::kRight;
}

HoverHint::HoverHint(View* wrapped_, View* hint_) : Decorator(wrapped_), hint(hint_) {
    if (hint) hint->hide(true);
}

bool HoverHint::insideWrapped(const MouseEvent& event) const {
    return wrapped->getBounds().contains(event.x, event.y);
}

void HoverHint::onLeftDown(const MouseEvent& event) {
    if (insideWrapped(event)) {
        pressed = true;
        if (hint) hint->show(true);
    }
    wrapped->leftDown(event);
}

void HoverHint::onLeftUp(const MouseEvent& event) {
    // Released inside, the hint stays up until the pointer leaves. A drag can end outside, even
    // outside the window, where no later move reaches this view: then the pointer has left.
    pressed = false;
    if (!insideWrapped(event)) {
        armed = false;
        tickCounter = 0;
        if (hint) hint->hide(true);
    }
    wrapped->leftUp(event);
}

void HoverHint::onMouseMove(const MouseEvent& event) {
    if (insideWrapped(event)) {
        if (pressed) {
            if (hint) hint->show(true);
        } else {
            // Passing over a control while another one is being dragged must not arm it.
            const View* focus = parent ? parent->focus() : nullptr;
            armed = focus == nullptr || focus == this || (event.flags & kButtons) == 0;
        }
    } else {
        armed = false;
        tickCounter = 0;
        if (!pressed && hint) hint->hide(true);
    }
    wrapped->mouseMove(event);
}

void HoverHint::onTick() {
    // The count stops at the delay: past it only "reached" matters, and it cannot overflow.
    if (tickCounter < delay) ++tickCounter;
    if (tickCounter >= delay && armed && hint) hint->show(true);
    wrapped->tick();
}
