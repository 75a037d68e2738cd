// gui/MenuEntry.cpp: automatic entry ids.
#include "gui/MenuEntry.h"

#include <atomic>

namespace {
// Counts down from 0. Menus live on their instance's UI thread, but instances are built on
// whichever thread the host creates them: the count is shared by all, so it is atomic.
std::atomic<int32_t> lastAutomaticId{0};
}  // namespace

MenuEntry::MenuEntry(int32_t kind_, const std::string& title_)
    : kind(kind_),
      id(lastAutomaticId.fetch_sub(1) - 1),
      title(title_) {}
