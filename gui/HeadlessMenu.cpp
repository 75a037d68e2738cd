// gui/HeadlessMenu.cpp: the in-memory popup menu.
#include "gui/HeadlessMenu.h"

void HeadlessMenu::appendItem(int32_t id, const std::string& title, NativeMenu* submenu) {
    // Items always start unchecked. Duplicate ids are kept, and find returns the first match in
    // depth-first order.
    items.push_back(Item{id, title, submenu, false});
}

HeadlessMenu::Item* HeadlessMenu::find(int32_t id) {
    // Removes the const that the const overload adds, since the items belong to this non-const
    // menu.
    return const_cast<Item*>(static_cast<const HeadlessMenu*>(this)->find(id));
}

const HeadlessMenu::Item* HeadlessMenu::find(int32_t id) const {
    for (const Item& item : items) {
        if (item.id == id) return &item;
        // Like the platform's lookup by command id, nested menus are searched as well.
        if (const auto* nested = dynamic_cast<const HeadlessMenu*>(item.submenu))
            if (const Item* hit = nested->find(id)) return hit;
    }
    return nullptr;
}

bool HeadlessMenu::setChecked(int32_t id, bool checked) {
    Item* item = find(id);
    if (!item) return false;
    item->checked = checked;
    return true;
}

bool HeadlessMenu::isChecked(int32_t id) const {
    const Item* item = find(id);
    return item && item->checked;
}

int32_t HeadlessMenu::track(void* window, int32_t x, int32_t y) {
    ++trackCount;
    trackedWindow = window;
    trackedX = x;
    trackedY = y;
    const int32_t choice = nextChoice;
    // Reset so later calls return 0 unless a choice is set again.
    nextChoice = 0;
    return choice;
}
