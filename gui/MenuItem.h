// gui/MenuItem.h: a chosen-by-id menu item, optionally with a toggle or radio check mark.
#pragma once

#include <vector>

#include "gui/MenuEntry.h"

class MenuItem : public MenuEntry {
public:
    static constexpr int32_t kNoCheck = 0;
    static constexpr int32_t kToggle = 1;
    static constexpr int32_t kRadio = 2;

    // id > 0.
    MenuItem(const std::string& title, int32_t id, int32_t checkMode = kNoCheck);

    // Toggle: flips the mark. Radio: marks this item and unmarks the rest of its group.
    void onSelected() override;

    bool isChecked() const { return checked; }
    int32_t getCheckMode() const { return checkMode; }
    const std::vector<MenuItem*>& getGroup() const { return group; }

private:
    friend class PopupMenu;
    // Sets or removes the native mark in the owner's menu; false when that failed.
    bool mark(bool on);

    bool checked = false;
    int32_t checkMode;
    std::vector<MenuItem*> group;  // the other members of its radio group, not owned
};
