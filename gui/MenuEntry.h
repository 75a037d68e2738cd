// gui/MenuEntry.h: one entry of a popup menu: an item, or a nested menu.
#pragma once

#include <cstdint>
#include <string>

class PopupMenu;

class MenuEntry {
public:
    static constexpr int32_t kItem = 0;
    static constexpr int32_t kSubmenu = 1;

    // Every entry first takes the next automatic id (-1, -2, ...); an item then replaces it with
    // its client id, which is positive, so the two never meet.
    MenuEntry(int32_t kind, const std::string& title);
    MenuEntry(const MenuEntry&) = delete;
    MenuEntry& operator=(const MenuEntry&) = delete;
    virtual ~MenuEntry() = default;

    // Called after the user chose this entry, before the menu's callback.
    virtual void onSelected() {}

    PopupMenu* getOwner() const { return owner; }
    int32_t getKind() const { return kind; }
    int32_t getId() const { return id; }
    const std::string& getTitle() const { return title; }

protected:
    friend class PopupMenu;

    PopupMenu* owner = nullptr;  // set by addEntry
    int32_t kind;
    int32_t id;
    std::string title;
};
