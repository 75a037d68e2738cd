// gui/MenuItem.cpp: keeping check marks in step with the user's choices.
#include "gui/MenuItem.h"

#include "gui/NativeMenu.h"
#include "gui/PopupMenu.h"

MenuItem::MenuItem(const std::string& title_, int32_t id_, int32_t checkMode_)
    : MenuEntry(kItem, title_),
      checkMode(checkMode_) {
    // The client id replaces the automatic negative id that MenuEntry assigned.
    id = id_;
}

bool MenuItem::mark(bool on) {
    // Without an owner or a native menu this is false.
    return owner && owner->nativeMenu() && owner->nativeMenu()->setChecked(id, on);
}

void MenuItem::onSelected() {
    if (checkMode == kToggle) {
        // The state flips only when the platform reports that the mark changed, so checked matches
        // what the menu shows.
        if (mark(!checked)) checked = !checked;
    } else if (checkMode == kRadio) {
        // Choosing an already checked radio item keeps it checked; then each other checked member
        // of the group is unmarked.
        if (!checked) {
            mark(true);
            checked = true;
        }
        for (MenuItem* other : group) {
            if (other == this || !other->checked) continue;
            other->mark(false);
            other->checked = false;
        }
    }
}
