// gui/platform/NativeMenuWin32.cpp: building and tracking a Windows popup menu.
#include "gui/platform/NativeMenuWin32.h"

#include <cstddef>

#include "gui/platform/ModuleInstanceWin32.h"

namespace {
const char kOwnerClass[] = "xMenuClass";
const char kOwnerTitle[] = "xMenuDummy";
// Return the command, send no notifications, let either mouse button choose.
constexpr UINT kTrackFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
static_assert(kTrackFlags == 0x182, "track flags");
// The item description without the later bitmap field: the original 44-byte layout on 32-bit.
constexpr UINT kItemInfoSize = offsetof(MENUITEMINFOA, hbmpItem);
constexpr UINT kItemMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
static_assert(kItemMask == 63, "item mask");

int liveMenus = 0;
}  // namespace

NativeMenuWin32::NativeMenuWin32() {
    if (liveMenus++ == 0) {
        WNDCLASSEXA ownerClass{};
        ownerClass.cbSize = sizeof(ownerClass);
        ownerClass.lpfnWndProc = &DefWindowProcA;
        ownerClass.hInstance = moduleInstance();
        ownerClass.lpszClassName = kOwnerClass;
        RegisterClassExA(&ownerClass);  // a failure shows later as a menu that tracks nothing
    }
    // TrackPopupMenu needs an owner window; this one has no WS_VISIBLE style, so it stays hidden,
    // and DefWindowProcA handles its messages.
    owner = CreateWindowExA(0, kOwnerClass, kOwnerTitle, 0, 0, 0, 0, 0, nullptr, nullptr, moduleInstance(), this);
    menu = CreatePopupMenu();
}

NativeMenuWin32::~NativeMenuWin32() {
    // A submenu inserted under another menu is destroyed along with that parent's handle, so only
    // a menu that was never attached destroys its own.
    if (menu && !attached) DestroyMenu(menu);
    if (owner) DestroyWindow(owner);
    // Only the last live menu unregisters the shared owner class.
    if (--liveMenus == 0) UnregisterClassA(kOwnerClass, moduleInstance());
}

void NativeMenuWin32::appendItem(int32_t id, const std::string& title, NativeMenu* submenu) {
    if (!menu) return;
    // A submenu of any other NativeMenu type casts to null and is appended as a plain item.
    auto* nested = dynamic_cast<NativeMenuWin32*>(submenu);
    MENUITEMINFOA item{};
    item.cbSize = kItemInfoSize;
    item.fMask = kItemMask;
    item.fType = MFT_STRING;
    item.fState = 0;
    item.wID = static_cast<UINT>(id);
    item.hSubMenu = nested ? nested->menu : nullptr;
    item.dwTypeData = const_cast<char*>(title.c_str());
    item.cch = static_cast<UINT>(title.size());
    // Inserting at position GetMenuItemCount puts the item at the end; the submenu counts as
    // attached only if the insert succeeded.
    if (InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &item) && nested)
        nested->attached = true;
}

bool NativeMenuWin32::setChecked(int32_t id, bool checked) {
    if (!menu) return false;
    // CheckMenuItem returns -1 when no item has this id, so that case reports false.
    return CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) !=
           static_cast<DWORD>(-1);
}

int32_t NativeMenuWin32::track(void* window, int32_t x, int32_t y) {
    if (!menu) return 0;
    POINT at{x, y};
    // TrackPopupMenu takes screen coordinates.
    ClientToScreen(static_cast<HWND>(window), &at);
    // With TPM_RETURNCMD the result is the chosen item's id, or 0 when the menu is dismissed.
    return static_cast<int32_t>(
        TrackPopupMenu(menu, kTrackFlags | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, owner, nullptr));
}
