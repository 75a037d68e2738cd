// gui/platform/NativeMenuX11.h: popup menus on X11, which has none of its own: the menu is drawn
// in override-redirect windows and tracked in a modal loop on the editor's display connection.
#pragma once

#include <string>
#include <vector>

#include "gui/NativeMenu.h"

// Items show their title, a check mark when checked and an arrow when they open a submenu; an
// item titled "-" is drawn as a separator and cannot be chosen. While tracking, the editor window
// keeps repainting and its timer keeps running; the host's own windows wait. UI thread only.
class NativeMenuX11 : public NativeMenu {
public:
    static NativeMenu* create() { return new NativeMenuX11(); }

    void appendItem(int32_t id, const std::string& title, NativeMenu* submenu) override;
    bool setChecked(int32_t id, bool checked) override;
    // window: the editor's X11 Window id as its binding hands it out. Returns 0 when the window
    // is not an open editor, the pointer cannot be grabbed, or the user dismissed the menu.
    int32_t track(void* window, int32_t x, int32_t y) override;

    struct Item {
        int32_t id;
        std::string title;
        NativeMenuX11* submenu;  // not owned: the PopupMenu entries own their menus
        bool checked;

        bool isSeparator() const { return title == "-"; }
    };
    const std::vector<Item>& getItems() const { return items; }

private:
    std::vector<Item> items;
};
