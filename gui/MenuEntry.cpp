// gui/MenuEntry.cpp: automatic entry ids.
#include "gui/MenuEntry.h"

namespace {
// UI thread only, like all menus. Counts down from 0.
int32_t lastAutomaticId = 0;
}  // namespace

MenuEntry::MenuEntry(int32_t kind_, const std::string& title_)
    : kind(kind_), id(--lastAutomaticId), title(title_) {}
