// gui/PopupMenu.cpp: building the native menu and dispatching the user's choice.
#include "gui/PopupMenu.h"

#include "gui/MenuCallback.h"
#include "gui/MenuItem.h"
#include "gui/NativeMenu.h"

PopupMenu::PopupMenu(const std::string& title_) : MenuEntry(kSubmenu, title_), native(NativeMenu::create()) {}

PopupMenu::~PopupMenu() {
    // The native menu goes first, then the entries (submenus with theirs) and the callback.
    native.reset();
    entries.clear();
    owned.clear();
    callback.reset();
}

void PopupMenu::addEntry(MenuEntry* entry) {
    if (!entry) return;
    owned.emplace_back(entry);
    entries[entry->id] = entry;
    entry->owner = this;
    NativeMenu* submenu = entry->kind == kSubmenu ? static_cast<PopupMenu*>(entry)->nativeMenu() : nullptr;
    if (native) native->appendItem(entry->id, entry->title, submenu);
}

void PopupMenu::setCallback(MenuCallback* callback_) {
    callback.reset(callback_);
}

void PopupMenu::popup(void* window, int32_t x, int32_t y) {
    if (!native) return;
    const int32_t id = native->track(window, x, y);
    if (id == 0) return;
    if (MenuEntry* chosen = entry(id)) chosen->onSelected();
    if (callback) callback->onMenuResult(id);
}

MenuEntry* PopupMenu::entry(int32_t id) const {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : it->second;
}

void PopupMenu::linkRadioGroup(const std::vector<MenuItem*>& items) {
    for (MenuItem* b : items) {
        if (b) b->group.reserve(b->group.size() + items.size() - 1);  // no slack: one per panel menu
        for (MenuItem* a : items)
            if (a && b && a != b) b->group.push_back(a);
    }
}
