// gui/NativeMenu.h: what a PopupMenu needs from the platform's popup menus.
#pragma once

#include <cstdint>
#include <string>

// One native popup menu. The platform implementation also keeps whatever hidden owner window
// its tracking needs. UI thread only.
class NativeMenu {
public:
    virtual ~NativeMenu() = default;
    // Appends a text item with a command id; submenu is the nested menu's native menu or null.
    virtual void appendItem(int32_t id, const std::string& title, NativeMenu* submenu) = 0;
    // Sets or removes the check mark of the item with this command id, searching nested menus
    // too; false when the platform reports failure.
    virtual bool setChecked(int32_t id, bool checked) = 0;
    // Shows the menu modally with its top-left corner at a point in the window's client
    // coordinates; either mouse button chooses. Returns the chosen command id, or 0 when the
    // menu was dismissed.
    virtual int32_t track(void* window, int32_t x, int32_t y) = 0;

    // The platform supplies its menus through this factory; until one is installed, menus are
    // headless (they track nothing and return 0). Passing null restores the headless default.
    using Factory = NativeMenu* (*)();
    static void setFactory(Factory factory);
    static NativeMenu* create();
};
