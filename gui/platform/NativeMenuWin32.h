// gui/platform/NativeMenuWin32.h: popup menus on Windows: a native popup menu tracked with
// TrackPopupMenu, owned by a hidden window of class "xMenuClass".
#pragma once

#include <windows.h>

#include "gui/NativeMenu.h"

// The first live menu registers the owner class, the last one unregisters it. UI thread only.
class NativeMenuWin32 : public NativeMenu {
public:
    static NativeMenu* create() { return new NativeMenuWin32(); }

    NativeMenuWin32();
    ~NativeMenuWin32() override;

    void appendItem(int32_t id, const std::string& title, NativeMenu* submenu) override;
    bool setChecked(int32_t id, bool checked) override;
    // window: the editor's HWND; (x, y) in its client coordinates.
    int32_t track(void* window, int32_t x, int32_t y) override;

private:
    HMENU menu = nullptr;
    HWND owner = nullptr;
    // Set once this menu hangs under another: destroying that one destroys this one's handle.
    bool attached = false;
};
