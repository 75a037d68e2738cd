// gui/MenuButton.h: an invisible click area that opens a popup menu and sets an index from the
// chosen item (item ids count from 1, indices from 0).
#pragma once

#include <cstdint>

#include "gui/View.h"

class IndexSource;
class PopupMenu;

// Neither takes focus nor ends the click's dispatch.
class MenuButton : public View {
public:
    static constexpr int32_t kLeftButton = 1;
    static constexpr int32_t kMiddleButton = 2;
    static constexpr int32_t kRightButton = 3;
    static constexpr int32_t kAnyButton = 4;

    // Takes ownership of menu and installs its callback. The menu opens at (popupX, popupY) in
    // window coordinates, or at the pointer once setUsePopupPoint(false).
    MenuButton(IndexSource* target, PopupMenu* menu, const Rect& area, int32_t popupX, int32_t popupY, int32_t button);
    ~MenuButton() override;

    void leftDown(const MouseEvent& event) override;
    void middleDown(const MouseEvent& event) override;
    void rightDown(const MouseEvent& event) override;

    void setUsePopupPoint(bool use) { usePopupPoint = use; }
    PopupMenu& getMenu() { return *menu; }
    IndexSource* getTarget() const { return target; }

private:
    void press(const MouseEvent& event, int32_t pressed);

    int32_t button;
    IndexSource* target;
    PopupMenu* menu;
    bool usePopupPoint = true;
    int32_t popupX;
    int32_t popupY;
};
