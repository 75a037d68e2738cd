// gui/HeadlessMenu.h: a popup menu without a window system: keeps its items and check marks in
// memory and answers track with a choice set in advance.
#pragma once

#include <vector>

#include "gui/NativeMenu.h"

class HeadlessMenu : public NativeMenu {
public:
    struct Item {
        int32_t id;
        std::string title;
        NativeMenu* submenu;
        bool checked;
    };

    void appendItem(int32_t id, const std::string& title, NativeMenu* submenu) override;
    bool setChecked(int32_t id, bool checked) override;
    // Returns nextChoice once (then 0 again) and records where the menu was shown.
    int32_t track(void* window, int32_t x, int32_t y) override;

    // Check mark of the item with this id, nested menus included; false when absent.
    bool isChecked(int32_t id) const;

    std::vector<Item> items;
    int32_t nextChoice = 0;  // what the next track returns, as if the user picked it
    int32_t trackCount = 0;
    void* trackedWindow = nullptr;
    int32_t trackedX = 0;
    int32_t trackedY = 0;

private:
    Item* find(int32_t id);
    const Item* find(int32_t id) const;
};
