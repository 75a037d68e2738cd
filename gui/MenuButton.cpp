// gui/MenuButton.cpp: opening the menu and turning the chosen id into an index.
#include "gui/MenuButton.h"

#include "base/IndexSource.h"
#include "gui/MenuCallback.h"
#include "gui/PopupMenu.h"
#include "gui/RootFrame.h"

namespace {
class SetIndexCallback : public MenuCallback {
public:
    explicit SetIndexCallback(MenuButton& button_) : button(button_) {}
    void onMenuResult(int32_t id) override {
        // Item ids count from 1 and indices from 0: choosing id 3 sets index 2.
        if (IndexSource* target = button.getTarget()) target->setIndex(id - 1);
    }

private:
    MenuButton& button;
};
}  // namespace

MenuButton::MenuButton(IndexSource* target_, PopupMenu* menu_, const Rect& area, int32_t popupX_, int32_t popupY_,
                       int32_t button_)
    : View(area, false),
      button(button_),
      target(target_),
      menu(menu_),
      popupX(popupX_),
      popupY(popupY_) {
    // The callback holds a reference to this button but is owned by the menu, which the destructor
    // deletes, so the callback does not outlive the button.
    if (menu) menu->setCallback(new SetIndexCallback(*this));
}

MenuButton::~MenuButton() {
    delete menu;
}

void MenuButton::leftDown(const MouseEvent& event) {
    press(event, kLeftButton);
}
void MenuButton::middleDown(const MouseEvent& event) {
    press(event, kMiddleButton);
}
void MenuButton::rightDown(const MouseEvent& event) {
    press(event, kRightButton);
}

void MenuButton::press(const MouseEvent& event, int32_t pressed) {
    // A press is accepted from the configured button only, or from any of the three when button is
    // kAnyButton.
    if (button != pressed && button != kAnyButton) return;
    if (!menu || !bounds.contains(event.x, event.y)) return;
    // Without a parent the menu is tracked with a null window.
    void* window = parent ? parent->nativeWindow() : nullptr;
    // usePopupPoint starts true, so by default the menu opens at the fixed point, not at the
    // pointer.
    if (usePopupPoint) menu->popup(window, popupX, popupY);
    else menu->popup(window, event.x, event.y);
}
