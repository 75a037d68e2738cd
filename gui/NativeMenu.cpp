// gui/NativeMenu.cpp: the factory that hands out the platform's menus (headless by default).
#include "gui/NativeMenu.h"

#include "gui/HeadlessMenu.h"

namespace {
NativeMenu* createHeadless() { return new HeadlessMenu(); }
NativeMenu::Factory menuFactory = &createHeadless;
}  // namespace

void NativeMenu::setFactory(Factory factory) { menuFactory = factory ? factory : &createHeadless; }

NativeMenu* NativeMenu::create() { return menuFactory(); }
