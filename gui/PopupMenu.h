// gui/PopupMenu.h: a native popup menu with its entries, check marks and result callback.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "gui/MenuEntry.h"

class MenuCallback;
class MenuItem;
class NativeMenu;

// Built once (entries added in display order) and shown any number of times; check marks
// persist between showings and follow only the choices made in the menu. A PopupMenu added to
// another one becomes its submenu. UI thread only.
class PopupMenu : public MenuEntry {
public:
    explicit PopupMenu(const std::string& title = std::string());
    ~PopupMenu() override;

    // Takes ownership and appends the entry. Null is ignored.
    void addEntry(MenuEntry* entry);
    // Takes ownership; the previous callback is deleted.
    void setCallback(MenuCallback* callback);
    // Shows the menu modally at (x, y) in window's client coordinates and reports the choice:
    // the chosen entry's onSelected, then the callback. A dismissed menu reports nothing.
    void popup(void* window, int32_t x, int32_t y);
    // Makes every item of the list a member of every other item's radio group.
    static void linkRadioGroup(const std::vector<MenuItem*>& items);

    // The entry with this id, searched in this menu only; null when absent.
    MenuEntry* entry(int32_t id) const;
    NativeMenu* nativeMenu() const { return native.get(); }

private:
    std::unique_ptr<NativeMenu> native;
    std::unique_ptr<MenuCallback> callback;
    std::map<int32_t, MenuEntry*> entries;
    // Owns every entry added, in display order; the map above only finds them, and a repeated
    // id (which the map can hold once) must not leak the earlier entry.
    std::vector<std::unique_ptr<MenuEntry>> owned;
};
